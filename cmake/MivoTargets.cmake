# Compiler settings shared by every target of our own code.
# Clang's -Wmissing-braces asks for the inner braces of every std::array initialiser; GCC's -Wall
# left it out for that reason.
function(mivo_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Wno-missing-braces)
  endif()
endfunction()

# The link option that makes a shared library name every symbol it needs at link time. Clang links
# a sanitizer's runtime into the executable alone and leaves its symbols in a shared library to the
# executable that loads it, so in a clang sanitizer build (MIVO_FUZZ or MIVO_SANITIZE) the option
# is left out.
if(MIVO_FUZZ OR (MIVO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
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

# Where our code starts threads (the program's, the plug-in's and the test helpers'), each source
# with the names a test reaches its threads by: a CMake regular expression matched against every
# line of a test file. AppCore starts its processing and watch-folder threads (and the block
# pipeline's reader and writer) in start(); the desktop helper a thread that waits for a program it
# started; the statistics timer its ticking thread; the fake AAX host a render thread; the test
# HTTPS server its serving thread. The timer also starts inside every product plug-in instance and
# every AppEditor: there it touches only its client's queue, under the client's lock, and it runs
# under ThreadSanitizer beside them in every threaded test of the plug-in, its editors and
# AppEditor; a test that reaches it only that way is not named here, or nearly every test would
# run twice.
set(MIVO_THREAD_STARTERS
    HostApp/AppCore.cpp "(^|[^A-Za-z])AppCore([^A-Za-z]|$)|startCore\\("
    HostApp/BlockPipeline.cpp "BlockPipeline"
    platform/desktop/DesktopPrograms.cpp "startDetached|revealInFileManager"
    srv-core/statistics/TheExtraTimer.cpp "TheExtraTimer|startTimer\\("
    tests/aax/ContextRecord.cpp "renderOnThread"
    tests/common/https-server/TestHttpsServer.cpp "TestHttpsServer"
    tests/HostApp/OtherUser.h "runAsOtherUser")

# A source line that starts a thread: a thread object made with its function, std::async,
# pthread_create.
set(MIVO_STARTS_A_THREAD "(std|boost)::j?thread([ \t]+[A-Za-z_][A-Za-z0-9_]*)?[({]|std::async|pthread_create")

# In a ThreadSanitizer tree, every source of ours outside the test files that starts a thread must
# be named in MIVO_THREAD_STARTERS, so that the tests reaching its threads are found; a new one
# stops the configuration, naming it. Called once.
function(mivo_check_thread_starters)
  set(named "")
  set(starters ${MIVO_THREAD_STARTERS})
  while(starters)
    list(POP_FRONT starters source names)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${source})
      message(SEND_ERROR "MIVO_THREAD_STARTERS names ${source}, which does not exist")
    endif()
    list(APPEND named ${source})
  endwhile()
  # The benchmarks are not run by the tests, the fuzz targets run on one thread, and build trees
  # hold generated code (and are not walked at all).
  file(GLOB folders LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/*)
  list(FILTER folders EXCLUDE REGEX "^(build.*|bench|\\..*)$")
  set(sources "")
  foreach(folder ${folders})
    if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${folder})
      file(GLOB_RECURSE found RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.cpp
           ${PROJECT_SOURCE_DIR}/${folder}/*.h)
      list(APPEND sources ${found})
    endif()
  endforeach()
  list(FILTER sources EXCLUDE REGEX "^tests/fuzz/|_test\\.cpp$")
  foreach(source ${sources})
    if(source IN_LIST named)
      continue()
    endif()
    file(STRINGS ${PROJECT_SOURCE_DIR}/${source} starts REGEX "${MIVO_STARTS_A_THREAD}")
    if(starts)
      message(SEND_ERROR "${source} starts a thread but is not named in MIVO_THREAD_STARTERS "
                         "(cmake/MivoTargets.cmake): the tests that reach its thread would never run under "
                         "ThreadSanitizer")
    endif()
  endforeach()
endfunction()

# A test file is threaded when it starts a thread of its own (std::thread, std::jthread,
# std::async, pthread_create) or names a way into a thread of our code (MIVO_THREAD_STARTERS). A
# threaded file runs under ThreadSanitizer, so it must be named in THREADED of its folder; in a
# ThreadSanitizer tree a file that is missing stops the configuration.
function(mivo_check_threaded_listed sources threaded)
  set(pattern "std::(thread|jthread)([^:]|$)|std::async|pthread_create")
  set(starters ${MIVO_THREAD_STARTERS})
  while(starters)
    list(POP_FRONT starters source names)
    string(APPEND pattern "|${names}")
  endwhile()
  foreach(source ${sources})
    get_filename_component(file ${source} NAME)
    if(file IN_LIST threaded)
      continue()
    endif()
    file(STRINGS ${source} starts REGEX "${pattern}")
    if(starts)
      list(GET starts 0 line)
      string(STRIP "${line}" line)
      message(SEND_ERROR "${source} starts a thread or reaches one of our code (\"${line}\") but is not in "
                         "THREADED of its mivo_add_test_dir: ThreadSanitizer would never run it")
    endif()
  endforeach()
endfunction()

# One GoogleTest executable from every *_test.cpp in the calling folder.
#   mivo_add_test_dir(<name> LIBS <libraries...> [PREFIX <text>] [ENVIRONMENT <VAR=value...>]
#                     [LAUNCHER <script>] [LABELS <labels...>] [TIMEOUT <seconds>]
#                     [THREADED <files...>] [EXCLUDE <files...>] [TABLES <files...>])
# PREFIX goes in front of every test name, so one folder can build its tests twice (against two
# variants of a library) without two tests of the same name. ENVIRONMENT is set for every test run.
# Every test process is sealed from the user's settings (mivo_sealed_test_environment); ENVIRONMENT
# entries come after the seal and win over it. LAUNCHER runs each test process (the executable and
# its arguments follow it), for tests that need something around them such as an X server; such
# tests are always registered in shards, each shard one launcher run. LABELS and TIMEOUT become the
# CTest properties of every entry. THREADED names the folder's test files whose tests start
# threads: a ThreadSanitizer build (MIVO_SANITIZE=thread) builds the executable from those alone,
# labels its entries `threaded`, and adds it to the target `threaded-tests`; it runs no other test
# of the folder, and the rest would only cost build time.
# EXCLUDE names test files of the folder that the executable does not compile (they come compiled
# in one of LIBS). TABLES names the folder's test files that hold the correction's accuracy tables:
# a build for the tables step (MIVO_ACCURACY_TABLES) compiles the executable from those alone, as
# the step runs nothing else of it.
function(mivo_add_test_dir name)
  cmake_parse_arguments(ARG "" "PREFIX;LAUNCHER;TIMEOUT" "LIBS;ENVIRONMENT;LABELS;THREADED;EXCLUDE;TABLES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(ARG_EXCLUDE)
    list(TRANSFORM ARG_EXCLUDE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    list(REMOVE_ITEM sources ${ARG_EXCLUDE})
  endif()
  if(MIVO_ACCURACY_TABLES)
    list(TRANSFORM ARG_TABLES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  endif()
  if(MIVO_SANITIZE STREQUAL "thread")
    mivo_check_threaded_listed("${sources}" "${ARG_THREADED}")
    if(ARG_THREADED)
      list(TRANSFORM ARG_THREADED PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
      set_property(GLOBAL APPEND PROPERTY MIVO_THREADED_TEST_TARGETS ${name})
      list(APPEND ARG_LABELS threaded)
    endif()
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

# Most of a build's compile time went into parsing the same headers again in every source file:
# the standard library, Boost and, in the tests, GoogleTest and GoogleMock. Every target shares a
# precompiled header of them instead: one for libraries that hide their symbols, one for the other
# libraries, one for test executables and one for other programs (the compiler takes a
# precompiled header only with the visibility, the position-independence and the GoogleTest
# settings it was built with). A target compiled with other optimisation
# (mivo_optimised_when_sanitized) builds its own, and a source with options of its own
# (mivo_optimised_sources_when_sanitized) is compiled without one. Each library and program is
# also compiled as a few unity sources, so that our own headers are parsed once a batch as well,
# and the inline functions of every header are compiled once a batch, not once a file. A source
# that defines a file-local name another source of its target defines too cannot share a unity
# source with it: such a target stays one source a file (MIVO_SEPARATE_TARGETS), or the source is
# compiled on its own (mivo_separate_sources). Targets of test files stay one source a file: most
# test files define helpers and constants of their own under the same names (kRate, kNaN, a
# fixture) in their anonymous namespaces. Called once every target is defined.
#   kClassId in every block of the loudness algorithm; require (with a message of its own) in both
#   sources of the test HTTPS server.
# A static library whose programs take only some of its members stays one source a file as well:
# one unity object would bring every member's needs into each of them (the window tests' helper
# programs link the GUI test support without GoogleTest, which only its window fixture needs).
set(MIVO_SEPARATE_TARGETS loudness-algorithm https-test-server gui-test-support)

# Sources of the calling folder compiled on their own, outside the unity sources: they define a
# file-local name that another source of their target defines too.
function(mivo_separate_sources)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

function(mivo_speed_up_build)
  set(std_headers <algorithm> <array> <atomic> <charconv> <chrono> <cmath> <cstdint> <cstring> <deque>
                  <filesystem> <functional> <map> <memory> <mutex> <optional> <set> <span> <sstream>
                  <string> <string_view> <thread> <unordered_map> <utility> <vector>)
  set(headers ${std_headers} <boost/property_tree/ptree.hpp>)
  set(source ${PROJECT_SOURCE_DIR}/cmake/SharedHeaders.cpp)
  add_library(mivo-shared-headers OBJECT ${source})
  add_library(mivo-shared-headers-hidden OBJECT ${source})
  set_target_properties(mivo-shared-headers-hidden PROPERTIES CXX_VISIBILITY_PRESET hidden
                        VISIBILITY_INLINES_HIDDEN ON)
  # Executables are compiled position-independent (-fPIE), libraries -fPIC.
  set(donors mivo-shared-headers mivo-shared-headers-hidden)
  # The executables of a tree with tests (the fuzz targets are one source each): the test
  # executables with GoogleTest and GoogleMock, the programs without.
  set(test_headers ${headers} <gtest/gtest.h> <gmock/gmock.h>)
  if(MIVO_BUILD_TESTS)
    foreach(donor mivo-shared-headers-program mivo-shared-headers-test)
      add_library(${donor} OBJECT ${source})
      set_target_properties(${donor} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(${donor} PRIVATE -fPIE)
      list(APPEND donors ${donor})
    endforeach()
    target_link_libraries(mivo-shared-headers-test PRIVATE GTest::gtest GTest::gmock)
  endif()
  foreach(donor ${donors})
    mivo_target_defaults(${donor})
    if(donor STREQUAL "mivo-shared-headers-test")
      target_precompile_headers(${donor} PRIVATE ${test_headers})
    elseif(donor STREQUAL "mivo-shared-headers-hidden")
      # Without Boost: its classes that keep their type information visible (boost::any's
      # placeholder) would be exported from every library that hides its symbols.
      target_precompile_headers(${donor} PRIVATE ${std_headers})
    else()
      target_precompile_headers(${donor} PRIVATE ${headers})
    endif()
  endforeach()

  set(directories ${PROJECT_SOURCE_DIR})
  while(directories)
    list(POP_FRONT directories directory)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirectories})
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
         OR target IN_LIST donors)
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      list(FILTER sources INCLUDE REGEX "\\.(cpp|cc)$")
      if(NOT sources)
        continue()
      endif()
      # Sources with options of their own take no shared header, and stay out of the unity sources.
      get_target_property(source_dir ${target} SOURCE_DIR)
      foreach(file ${sources})
        get_source_file_property(options ${file} DIRECTORY ${source_dir} COMPILE_OPTIONS)
        if(options)
          set_source_files_properties(${file} DIRECTORY ${source_dir} TARGET_DIRECTORY ${target}
                                      PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endforeach()
      get_target_property(options ${target} COMPILE_OPTIONS)
      get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
      get_target_property(links ${target} LINK_LIBRARIES)
      if(options MATCHES "(^|;)-O" AND visibility STREQUAL "hidden")
        target_precompile_headers(${target} PRIVATE ${std_headers})
      elseif(options MATCHES "(^|;)-O")
        target_precompile_headers(${target} PRIVATE ${headers})
      elseif(type STREQUAL "EXECUTABLE")
        if(NOT MIVO_BUILD_TESTS)
          continue()
        elseif("GTest::gtest" IN_LIST links)
          target_precompile_headers(${target} REUSE_FROM mivo-shared-headers-test)
        else()
          target_precompile_headers(${target} REUSE_FROM mivo-shared-headers-program)
        endif()
      elseif(visibility STREQUAL "hidden")
        target_precompile_headers(${target} REUSE_FROM mivo-shared-headers-hidden)
      else()
        target_precompile_headers(${target} REUSE_FROM mivo-shared-headers)
      endif()
      set(test_files ${sources})
      list(FILTER test_files INCLUDE REGEX "_test\\.cpp$")
      if(NOT target IN_LIST MIVO_SEPARATE_TARGETS AND NOT test_files)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
      endif()
    endforeach()
  endwhile()
endfunction()
