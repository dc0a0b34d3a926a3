# Compiler settings shared by every target of our own code.
function(mivo_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# One GoogleTest executable from every *_test.cpp in the calling folder.
#   mivo_add_test_dir(<name> LIBS <libraries...> [PREFIX <text>])
# PREFIX goes in front of every test name, so one folder can build its tests twice (against two
# variants of a library) without two tests of the same name.
function(mivo_add_test_dir name)
  cmake_parse_arguments(ARG "" "PREFIX" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  mivo_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${ARG_PREFIX}")
endfunction()

# In sanitized builds, also trap float-to-integer conversions that overflow: GCC leaves them out of
# -fsanitize=undefined. For code that converts values handed in from outside (hosts, presets).
function(mivo_check_float_casts target)
  if(MIVO_SANITIZE)
    target_compile_options(${target} PRIVATE
      -fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow)
  endif()
endfunction()
