# Compiler settings shared by every target of our own code.
function(mivo_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# The link option that makes a shared library name every symbol it needs at link time. A clang
# sanitizer build (MIVO_FUZZ) leaves the sanitizer runtime's symbols in a shared library to the
# executable that loads it, so there the option is left out.
if(MIVO_FUZZ)
  set(MIVO_NO_UNDEFINED_SYMBOLS "")
else()
  set(MIVO_NO_UNDEFINED_SYMBOLS -Wl,--no-undefined)
endif()

# The measurement's and the correction's sample loops run under nearly every test of the plug-in
# and its hosts: every instance fills its histories, every pass runs the filters and the true-peak
# interpolation. Unoptimised, with every access checked, they took the largest share of the
# sanitized suite's CPU time. A sanitized Debug build compiles them at -O1, as the sanitizers'
# documentation advises; every check stays in, and without FMA or fast-math the results are the
# same to the bit.
function(mivo_optimised_when_sanitized target)
  if(MIVO_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

# The same for single test sources whose own arithmetic is the bulk of their cost (references
# computed in the test: long reconstructions, FFTs).
function(mivo_optimised_sources_when_sanitized)
  if(MIVO_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES COMPILE_OPTIONS -O1)
  endif()
endfunction()

# What every test process gets in its environment before its folder's own ENVIRONMENT: settings of
# its own build instead of the user's, so no test reads the user's registry file (and its collect
# endpoint) or settings, or writes into the user's folders. An empty registry file, and an empty
# configuration folder and home folder, made once per build folder.
function(mivo_sealed_test_environment out)
  set(seal ${PROJECT_BINARY_DIR}/test-seal)
  file(MAKE_DIRECTORY ${seal}/config ${seal}/home)
  if(NOT EXISTS ${seal}/registry.reg)
    file(WRITE ${seal}/registry.reg "")
  endif()
  set(${out} "MIVO_REGISTRY_FILE=${seal}/registry.reg" "XDG_CONFIG_HOME=${seal}/config"
             "MIVOHOST_HOME=${seal}/home" PARENT_SCOPE)
endfunction()

# One GoogleTest executable from every *_test.cpp in the calling folder.
#   mivo_add_test_dir(<name> LIBS <libraries...> [PREFIX <text>] [ENVIRONMENT <VAR=value...>]
#                     [LAUNCHER <script>] [LABELS <labels...>] [TIMEOUT <seconds>]
#                     [THREADED <files...>] [EXCLUDE <files...>])
# PREFIX goes in front of every test name, so one folder can build its tests twice (against two
# variants of a library) without two tests of the same name. ENVIRONMENT is set for every test run.
# Every test process is sealed from the user's settings (mivo_sealed_test_environment); ENVIRONMENT
# entries come after the seal and win over it. LAUNCHER runs each test process (the executable and
# its arguments follow it), for tests that need something around them such as an X server; such
# tests are always registered in shards, each shard one launcher run. LABELS and TIMEOUT become the
# CTest properties of every entry. THREADED names the folder's test files whose tests run threads
# against each other: a ThreadSanitizer build (MIVO_SANITIZE=thread) builds the executable from
# those alone, as it runs no other test of the folder and the rest would only cost build time.
# EXCLUDE names test files of the folder that the executable does not compile (they come compiled
# in one of LIBS).
function(mivo_add_test_dir name)
  cmake_parse_arguments(ARG "" "PREFIX;LAUNCHER;TIMEOUT" "LIBS;ENVIRONMENT;LABELS;THREADED;EXCLUDE" ${ARGN})
  if(ARG_THREADED AND MIVO_SANITIZE STREQUAL "thread")
    list(TRANSFORM ARG_THREADED PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  endif()
  if(ARG_EXCLUDE)
    list(TRANSFORM ARG_EXCLUDE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    list(REMOVE_ITEM sources ${ARG_EXCLUDE})
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  mivo_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  mivo_sealed_test_environment(seal)
  if(MIVO_TEST_PER_CASE AND NOT ARG_LAUNCHER)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${ARG_PREFIX}" TEST_LIST ${name}_TESTS)
    # The discovered tests get their environment from a CTest script run after discovery's own:
    # discovery's PROPERTIES cannot carry a list of several variables.
    set(environment ${seal} ${ARG_ENVIRONMENT})
    set(environment_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
    file(CONFIGURE OUTPUT ${environment_script} @ONLY CONTENT
         "if(DEFINED @name@_TESTS)\n  set_tests_properties(\${@name@_TESTS} PROPERTIES ENVIRONMENT [==[@environment@]==])\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_script})
  else()
    # A few CTest entries per executable, each running one shard of its cases in one process:
    # starting a sanitized executable once per case would cost more than most cases take.
    foreach(shard RANGE 1 ${MIVO_TEST_SHARDS})
      math(EXPR index "${shard} - 1")
      set(test_name "${ARG_PREFIX}${name}:${shard}/${MIVO_TEST_SHARDS}")
      if(ARG_LAUNCHER)
        add_test(NAME ${test_name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}> --gtest_brief=1)
      else()
        add_test(NAME ${test_name} COMMAND ${name} --gtest_brief=1)
      endif()
      set(environment ${seal} "GTEST_TOTAL_SHARDS=${MIVO_TEST_SHARDS}" "GTEST_SHARD_INDEX=${index}"
                      ${ARG_ENVIRONMENT})
      set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${environment}")
      if(ARG_LABELS)
        set_tests_properties(${test_name} PROPERTIES LABELS "${ARG_LABELS}")
      endif()
      if(ARG_TIMEOUT)
        set_tests_properties(${test_name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
      endif()
    endforeach()
  endif()
endfunction()

# The fuzz build compiles every library again with clang, and most of that compile time went into
# parsing the same headers again in every source file. There the libraries share one precompiled
# header of the standard library and Boost headers instead (one for those that hide their symbols
# and one for the others, as the compiler takes a precompiled header only with the visibility it
# was built with), and each library is compiled as a few unity sources, so that its own headers
# are parsed once a batch as well. Two libraries stay one source a file: their sources each define
# file-local names of their own (kClassId in every block of the loudness algorithm, isDigit and
# chunkHeaderBytes in the file handler), which one unity source cannot hold twice. Called once
# every library is defined. The other builds keep each source file's own includes honest and use
# neither.
function(mivo_speed_up_fuzz_build)
  set(headers <algorithm> <atomic> <charconv> <chrono> <cmath> <filesystem> <functional> <map>
              <memory> <mutex> <optional> <span> <string> <thread> <vector>
              <boost/property_tree/ptree.hpp>)
  set(source ${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzHeaders.cpp)
  add_library(mivo-shared-headers OBJECT ${source})
  add_library(mivo-shared-headers-hidden OBJECT ${source})
  set_target_properties(mivo-shared-headers-hidden PROPERTIES CXX_VISIBILITY_PRESET hidden
                        VISIBILITY_INLINES_HIDDEN ON)
  foreach(shared mivo-shared-headers mivo-shared-headers-hidden)
    target_precompile_headers(${shared} PRIVATE ${headers})
  endforeach()

  set(directories ${PROJECT_SOURCE_DIR})
  while(directories)
    list(POP_FRONT directories directory)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirectories})
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$" OR target MATCHES "^mivo-shared-headers")
        continue()
      endif()
      get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
      if(visibility STREQUAL "hidden")
        target_precompile_headers(${target} REUSE_FROM mivo-shared-headers-hidden)
      else()
        target_precompile_headers(${target} REUSE_FROM mivo-shared-headers)
      endif()
      if(NOT target MATCHES "^(loudness-algorithm|metadata)$")
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
      endif()
    endforeach()
  endwhile()
endfunction()
