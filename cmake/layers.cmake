# The layer rule of the whole tree, checked on the sources' include lines. Included by the top
# CMakeLists.txt (a breach fails the configuration), or run as a script by the tests:
#   cmake -DKEL_TREE_ROOT=<folder> -P layers.cmake
# The rules:
#   - platform/ includes nothing above it;
#   - components/ (stand-ins for outside components) and common/ sit on the platform only;
#   - reports/ and recordengine/ know no pad;
#   - no product code includes sim/ or testing/: only tests, fuzz targets, benchmarks and test
#     support may.
# The device core's own order inside pinpad/core is checked by pinpad/core/layers.cmake.
cmake_minimum_required(VERSION 3.25)

# Top folders a folder may include from, besides itself and platform/ (which every folder may
# use). "*" means the folder is not limited here.
set(KEL_TREE_LAYER_platform "")
set(KEL_TREE_LAYER_components "")
set(KEL_TREE_LAYER_common "")
set(KEL_TREE_LAYER_reports "common;components;recordengine")
set(KEL_TREE_LAYER_recordengine "common;components")
set(KEL_TREE_CHECKED platform components common reports recordengine paymentcontrol pinpad
    programs sigcontrol sim testing)

# Includes allowed against the rule, each with its reason: "<file>|<included folder>".
# The signature display control draws the pad's ink with the ink code it shares with the pads.
set(KEL_TREE_EXCEPTIONS "components/opos/sig_display_control.cpp|pinpad")

# Test code by its name or folder: tests, fuzz targets, benchmarks, fixtures and test support.
set(KEL_TREE_TEST_CODE
    "(_test|_tests|_fuzz|_bench|_fixture|_test_fixture|_harness|test_support)\\.(cpp|h|c)$|_test_support\\.h$|(^|/)(test_helpers|test_hosts|fuzz|bench)/")

function(kel_check_tree_layers root)
  set(errors "")
  foreach(top IN LISTS KEL_TREE_CHECKED)
    file(GLOB_RECURSE files RELATIVE ${root} ${root}/${top}/*.h ${root}/${top}/*.cpp
         ${root}/${top}/*.c)
    foreach(file IN LISTS files)
      set(test_code FALSE)
      if(file MATCHES "${KEL_TREE_TEST_CODE}" OR top STREQUAL "sim" OR top STREQUAL "testing")
        set(test_code TRUE)
      endif()
      file(STRINGS ${root}/${file} includes REGEX "^#include \"[a-z0-9_]+/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([a-z0-9_]+)/.*" "\\1" used "${line}")
        if(used STREQUAL top OR "${file}|${used}" IN_LIST KEL_TREE_EXCEPTIONS)
          continue()
        endif()
        if(used STREQUAL "sim" OR used STREQUAL "testing")
          if(NOT test_code)
            string(APPEND errors "\n  ${file}: ${line} (only test code uses ${used}/)")
          endif()
          continue()
        endif()
        if(used STREQUAL "platform")
          continue()
        endif()
        if(DEFINED KEL_TREE_LAYER_${top} AND NOT used IN_LIST KEL_TREE_LAYER_${top})
          string(APPEND errors "\n  ${file}: ${line} (${top}/ does not use ${used}/)")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(errors)
    message(FATAL_ERROR "Includes against the tree's layers:${errors}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND KEL_TREE_ROOT)
  kel_check_tree_layers(${KEL_TREE_ROOT})
endif()
