# Shows scripts/check-doc-paths.sh refusing a doc that names a path the tree lacks, and passing
# the paths it has, on a small tree made in a scratch folder.
#   cmake -DKEL_SCRATCH=<folder> -DKEL_SOURCE=<repository> -P doc_paths_refusals.cmake
cmake_minimum_required(VERSION 3.25)
set(root ${KEL_SCRATCH}/tree)
file(REMOVE_RECURSE ${root})
file(WRITE ${root}/platform/real.h "")
file(WRITE ${root}/platform/module.cpp "")
file(WRITE ${root}/docs/ARCHITECTURE.md
     "Start with `platform/real.h`, the module platform/module and platform/*.h.\n")
file(WRITE ${root}/platform/README.md "See platform/gone.h, and platform/real.h.\n")
execute_process(COMMAND ${KEL_SOURCE}/scripts/check-doc-paths.sh --root ${root}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 1)
  message(FATAL_ERROR "A missing path was not refused (exit ${result}):\n${output}")
endif()
if(NOT output MATCHES "platform/README.md:1: platform/gone.h does not exist")
  message(FATAL_ERROR "The missing path was not named with its place:\n${output}")
endif()
if(output MATCHES "real|module|\\*")
  message(FATAL_ERROR "A path that exists was refused:\n${output}")
endif()
file(REMOVE_RECURSE ${KEL_SCRATCH})
