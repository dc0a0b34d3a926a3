# Compiler settings shared by every target of our own code.
function(mivo_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# One GoogleTest executable from every *_test.cpp in the calling folder.
#   mivo_add_test_dir(<name> LIBS <libraries...>)
function(mivo_add_test_dir name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  mivo_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
