# Folder conventions: every folder is one static library made of its *.cpp files; the *_test.cpp
# files beside them make one test binary for the folder; a program's main.cpp stays out of the
# library so its tests reach everything but the entry point. *_fuzz.cpp files are fuzz targets
# (kel_fuzz_target) and stay out of the library too.

# kel_module(<target> [DEPS libs...] [TEST_DEPS libs...] [SERIAL_TESTS] [TEST_LOCK name])
# SERIAL_TESTS: the folder's tests run alone, for tests that own outside resources a test running
# beside them could take (loopback ports handed to programs they start).
# TEST_LOCK: the folder's tests run one at a time with every other test holding the same lock,
# and beside the rest.
function(kel_module target)
  cmake_parse_arguments(K "SERIAL_TESTS" "TEST_LOCK" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "(_test|_bench|_fuzz|/main)\\.cpp$")
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${K_DEPS})
  else()  # headers only, so far
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${K_DEPS})
  endif()
  set(serial)
  if(K_SERIAL_TESTS)
    set(serial SERIAL)
  endif()
  set(lock)
  if(K_TEST_LOCK)
    set(lock LOCK ${K_TEST_LOCK})
  endif()
  kel_tests(${target} ${serial} ${lock} DEPS ${target} ${K_TEST_DEPS})
endfunction()

# kel_tests(<name> [SERIAL] [LOCK name] [HEAVY seconds] DEPS libs...): one gtest binary from
# the folder's *_test.cpp files (SERIAL and LOCK as kel_module's SERIAL_TESTS and TEST_LOCK).
# HEAVY: tests that work for minutes at full size; they get that time limit instead of 600 s and
# the label "heavy" (`ctest -LE heavy` leaves them out, `ctest -L heavy` runs only them).
function(kel_tests name)
  cmake_parse_arguments(K "SERIAL" "LOCK;HEAVY" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  add_executable(${name}_tests ${tests})
  set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name}_tests PRIVATE ${K_DEPS} kel_testing)
  # The tests' own code at -Og in gcc's optimised builds: optimising gtest's expanded assertions
  # took a third of the build and tests nothing of the product, which stays as it ships.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name}_tests PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-Og>)
  endif()
  # One variable only: gtest_discover_tests passes its properties on a command line that splits
  # a list value, so a second variable would never reach the tests. Paths of the build and the
  # source reach a test as compile definitions instead.
  set(lock)
  if(K_LOCK)
    set(lock RESOURCE_LOCK ${K_LOCK})
  endif()
  set(limit TIMEOUT 600)
  if(K_HEAVY)
    set(limit TIMEOUT ${K_HEAVY} LABELS heavy)
  endif()
  gtest_discover_tests(${name}_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ${limit} RUN_SERIAL ${K_SERIAL} ${lock})
endfunction()

# kel_program(<name> DEPS libs...): the folder's library plus an executable from main.cpp.
function(kel_program name)
  cmake_parse_arguments(K "" "" "DEPS;TEST_DEPS" ${ARGN})
  string(TOLOWER "${name}" lower)
  kel_module(${lower}_app DEPS ${K_DEPS} TEST_DEPS ${K_TEST_DEPS})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(${name} PRIVATE ${lower}_app)
  if(TARGET ${lower}_app_tests)
    add_dependencies(${lower}_app_tests ${name})
  endif()
endfunction()

# kel_com_server(<target> [EXPORTS names...]): makes <target> (a SHARED or MODULE library) an
# in-process COM server: it links the COM runtime and exports only the four COM entry points,
# the runtime's KelComAttach and the extern "C" names listed. Everything else stays inside
# the library, so its copies of the static libraries never bind to another module's, and
# dlclose really unloads it.
function(kel_com_server target)
  cmake_parse_arguments(K "" "" "EXPORTS" ${ARGN})
  target_link_libraries(${target} PRIVATE kel_com)
  kel_exports_only(${target} DllGetClassObject DllCanUnloadNow DllRegisterServer
                   DllUnregisterServer KelComAttach ${K_EXPORTS})
endfunction()

# kel_exports_only(<target> names...): a SHARED or MODULE library that exports only the
# extern "C" names listed and resolves every other symbol inside itself, so its copies of the
# static libraries never bind to those of the program that loads it.
function(kel_exports_only target)
  list(JOIN ARGN ";\n    " lines)
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}_exports.map)
  # Written only when it changes, so a configure that changes nothing relinks nothing.
  file(CONFIGURE OUTPUT ${map} CONTENT "{\n  global:\n    ${lines};\n  local:\n    *;\n};\n")
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  # Every symbol resolved inside the library. Not under clang's sanitizers, whose runtime lives
  # in the program that loads the library (gcc's builds check it, sanitized or not).
  if(NOT (KEL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

# kel_fuzz_target(<name> SOURCE <file> DEPS libs... [CORPUS <folder>]): a fuzz target, one
# function LLVMFuzzerTestOneInput over bytes, with a few seed inputs (default: fuzz/<name>/
# beside the source). ctest replays the seeds as fuzz_replay.<name>: through <name>_replay
# (testing/fuzz/replay_main.cpp) in a normal build; with KEL_FUZZ=ON (clang) through the
# libFuzzer binary <name>_fuzzer itself (-runs=0: every seed once, then stop), which that build
# makes into build/fuzz/ instead, so the source is compiled and linked once. Every target is
# listed, "<name>|<corpus>" a line, in build/fuzz/targets.txt, which scripts/fuzz.sh reads to
# build and run them all.
function(kel_fuzz_target name)
  cmake_parse_arguments(K "" "SOURCE;CORPUS" "DEPS" ${ARGN})
  if(NOT K_CORPUS)
    set(K_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name})
  endif()
  file(GLOB_RECURSE seeds ${K_CORPUS}/*)
  if(NOT seeds)
    message(FATAL_ERROR "fuzz target ${name}: no seed inputs in ${K_CORPUS}")
  endif()
  if(KEL_FUZZ)
    add_executable(${name}_fuzzer ${K_SOURCE})
    target_link_libraries(${name}_fuzzer PRIVATE ${K_DEPS})
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name}_fuzzer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_test(NAME fuzz_replay.${name} COMMAND ${name}_fuzzer -runs=0 ${K_CORPUS})
  else()
    add_executable(${name}_replay ${K_SOURCE})
    target_link_libraries(${name}_replay PRIVATE ${K_DEPS} kel_fuzz_replay_main)
    set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_test(NAME fuzz_replay.${name} COMMAND ${name}_replay ${K_CORPUS})
  endif()
  set_tests_properties(fuzz_replay.${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
  set_property(GLOBAL APPEND PROPERTY KEL_FUZZ_TARGETS "${name}|${K_CORPUS}")
endfunction()

# Writes build/fuzz/targets.txt once every folder has registered its targets.
function(kel_write_fuzz_targets)
  get_property(targets GLOBAL PROPERTY KEL_FUZZ_TARGETS)
  list(JOIN targets "\n" text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/fuzz/targets.txt CONTENT "${text}\n" @ONLY)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kel_write_fuzz_targets)

# kel_version_resource(<target> VERSION a.b.c.d [PRODUCT_VERSION a.b.c.d] [COMPANY_NAME text]
#   [FILE_DESCRIPTION text] [PRODUCT_NAME text] [INTERNAL_NAME text] [ORIGINAL_FILENAME text]
#   [LEGAL_COPYRIGHT text] [COMMENTS text]): embeds a version record (platform/version_resource.h)
# in <target>: the fixed record with the file and product versions, and the string table with
# FileVersion, ProductVersion and the texts given.
function(kel_version_resource target)
  set(texts COMPANY_NAME CompanyName FILE_DESCRIPTION FileDescription PRODUCT_NAME ProductName
            INTERNAL_NAME InternalName ORIGINAL_FILENAME OriginalFilename
            LEGAL_COPYRIGHT LegalCopyright COMMENTS Comments)
  set(keywords)
  foreach(i RANGE 0 12 2)
    list(GET texts ${i} kw)
    list(APPEND keywords ${kw})
  endforeach()
  cmake_parse_arguments(K "" "VERSION;PRODUCT_VERSION;${keywords}" "" ${ARGN})
  if(NOT K_VERSION)
    message(FATAL_ERROR "kel_version_resource(${target}): VERSION is required")
  endif()
  if(NOT K_PRODUCT_VERSION)
    set(K_PRODUCT_VERSION ${K_VERSION})
  endif()
  get_target_property(type ${target} TYPE)
  set(kind app)
  if(type MATCHES "SHARED_LIBRARY|MODULE_LIBRARY")
    set(kind lib)
  endif()
  set(strings)
  foreach(i RANGE 0 12 2)
    math(EXPR j "${i} + 1")
    list(GET texts ${i} kw)
    list(GET texts ${j} key)
    if(DEFINED K_${kw})
      list(APPEND strings "${key}=${K_${kw}}")
    endif()
  endforeach()
  list(APPEND strings "FileVersion=${K_VERSION}" "ProductVersion=${K_PRODUCT_VERSION}")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_record.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND kel_version_record ${out} ${kind} ${K_VERSION} ${K_PRODUCT_VERSION} ${strings}
    DEPENDS kel_version_record VERBATIM
    COMMENT "Version record of ${target}")
  target_sources(${target} PRIVATE ${out})
endfunction()

# Turns automoc off for every target that has nothing for moc: no source, and no header named
# like a source beside it, holds a Qt meta-object macro or includes a .moc file. Each such
# target would otherwise run moc's scan and compile an empty file at every build. A target
# whose sources are generated or listed elsewhere keeps automoc. A class left without its meta
# object fails the link, never silently.
function(kel_prune_automoc dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(srcs ${target} SOURCES)
    get_target_property(srcdir ${target} SOURCE_DIR)
    if(NOT automoc OR NOT srcs)
      continue()
    endif()
    set(needed FALSE)
    foreach(src IN LISTS srcs)
      if(NOT IS_ABSOLUTE ${src})
        set(src ${srcdir}/${src})
      endif()
      get_filename_component(stem ${src} NAME_WE)
      get_filename_component(folder ${src} DIRECTORY)
      foreach(file ${src} ${folder}/${stem}.h)
        if(NOT EXISTS ${file})
          if(file STREQUAL src)
            set(needed TRUE)  # generated: leave it to automoc
          endif()
          continue()
        endif()
        file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#include [\"<][^\">]*\\.moc[\">]" LIMIT_COUNT 1)
        if(hits)
          set(needed TRUE)
          break()
        endif()
      endforeach()
      if(needed)
        break()
      endif()
    endforeach()
    if(NOT needed)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    kel_prune_automoc(${sub})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kel_prune_automoc ${PROJECT_SOURCE_DIR})
