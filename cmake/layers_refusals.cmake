# Shows the tree's layer check refusing each kind of include it must refuse, and passing the
# includes it must let through, on small trees made in a scratch folder.
#   cmake -DKEL_SCRATCH=<folder> -P layers_refusals.cmake
cmake_minimum_required(VERSION 3.25)

set(cases
    # file | included header | expected: refused or passed
    "platform/files.cpp|common/ini.h|refused"
    "platform/files_test.cpp|testing/temp_prefix.h|passed"
    "components/opos/control.cpp|pinpad/core/base/trace.h|refused"
    "components/opos/sig_display_control.cpp|pinpad/penware/ink/ink.h|passed"
    "common/assign.h|reports/report.h|refused"
    "reports/invoice.cpp|pinpad/core/card/card_store.h|refused"
    "recordengine/records/parts.h|pinpad/hhp/common/hhp_pad_data.h|refused"
    "reports/invoice.cpp|recordengine/open_files.h|passed"
    "programs/spooler/spooler.cpp|sim/pad.h|refused"
    "paymentcontrol/proxy/proxy.cpp|testing/temp_prefix.h|refused"
    "programs/spooler/spooler_test.cpp|sim/pad.h|passed"
    "pinpad/verifone/mx/mx_test_fixture.h|sim/verifone/pad.h|passed"
    "pinpad/keystrel/test_hosts/host.c|testing/temp_prefix.h|passed"
    "sim/hhp/pad.cpp|pinpad/hhp/common/hhp_pad_data.h|passed")

set(failures "")
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 header)
  list(GET fields 2 expected)
  set(root ${KEL_SCRATCH}/tree${index})
  math(EXPR index "${index} + 1")
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/${file} "#include \"${header}\"\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DKEL_TREE_ROOT=${root}
                          -P ${CMAKE_CURRENT_LIST_DIR}/layers.cmake
                  RESULT_VARIABLE result ERROR_VARIABLE output)
  if(result EQUAL 0)
    set(got passed)
  else()
    set(got refused)
    if(NOT output MATCHES "${file}")
      string(APPEND failures "\n  ${file} -> ${header}: refused without naming the file")
    endif()
  endif()
  if(NOT got STREQUAL expected)
    string(APPEND failures "\n  ${file} -> ${header}: ${got}, expected ${expected}")
  endif()
  file(REMOVE_RECURSE ${root})
endforeach()
if(failures)
  message(FATAL_ERROR "The layer check judged wrongly:${failures}")
endif()
