# The layer order of the device library's core and its check. Included by CMakeLists.txt, or
# run as a script (cmake -DKEL_PINPAD_CORE=<folder> -P layers.cmake) by the test.
cmake_minimum_required(VERSION 3.25)

# Each folder with the folders it may include from (besides itself).
set(KEL_PINPAD_LAYER_base "")
set(KEL_PINPAD_LAYER_card "base")
set(KEL_PINPAD_LAYER_settings "base")
set(KEL_PINPAD_LAYER_device "base;card;settings")
set(KEL_PINPAD_LAYER_link "base;card;settings;device")
set(KEL_PINPAD_LAYER_drivers "base;card;settings;device;link")
set(KEL_PINPAD_LAYER_windows "base;card;settings;device;link;drivers")
set(KEL_PINPAD_LAYER_exports "base;card;settings;device;link;drivers;windows")
set(KEL_PINPAD_LAYER_com "base;card;settings;device;link;drivers;windows;exports")
set(KEL_PINPAD_LAYERS base card settings device link drivers windows exports com)

# Fails with every include of core that goes against the order, and every include of the
# device library outside core (the families and the deliverable).
function(kel_pinpad_check_layers core_dir)
  set(errors "")
  foreach(layer IN LISTS KEL_PINPAD_LAYERS)
    file(GLOB_RECURSE files ${core_dir}/${layer}/*.h ${core_dir}/${layer}/*.cpp)
    foreach(file IN LISTS files)
      file(STRINGS ${file} includes REGEX "^#include \"pinpad/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"pinpad/([^/\"]+)/?([^/\"]*)/.*" "\\1;\\2" parts "${line}")
        list(GET parts 0 top)
        list(GET parts 1 folder)
        if(NOT top STREQUAL "core")
          string(APPEND errors "\n  ${file}: ${line} (core includes nothing outside core)")
        elseif(NOT folder STREQUAL layer AND NOT folder STREQUAL "test_helpers"
               AND NOT folder IN_LIST KEL_PINPAD_LAYER_${layer})
          string(APPEND errors "\n  ${file}: ${line} (${layer} comes before ${folder})")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(errors)
    message(FATAL_ERROR "The device library's core breaks its layer order:${errors}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND KEL_PINPAD_CORE)
  kel_pinpad_check_layers(${KEL_PINPAD_CORE})
endif()
