# Each library folder holds its sources flat; new files are picked up without editing CMake.
function(orvane_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*/*.h)
  if(srcs)
    add_library(${name} STATIC ${srcs} ${hdrs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# One GoogleTest executable per test folder: tests/<area>/*.cpp.
function(orvane_test_folder area)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(exe ${area}_tests)
  add_executable(${exe} ${srcs})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${exe} PRIVATE ${ARG_LINKS} orvane_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  # Integration tests start the stand-in service as a real program.
  foreach(program orvane-standin)
    if(TARGET ${program})
      add_dependencies(${exe} ${program})
    endif()
  endforeach()
  # A test's ctest name is its GoogleTest name: a parameterised test is named by its row (each
  # INSTANTIATE_TEST_SUITE_P gives a name generator), never by the row's printed value, which
  # for a row without a printer is its raw bytes.
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "ORVANE_BIN_DIR=${PROJECT_BINARY_DIR};ORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
