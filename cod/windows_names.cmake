# The Windows file-name rules, a library of their own that depends on
# nothing else of the project, so that UNZDLL.DLL and the rules of the
# program can both link it.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/leaf_library.cmake)
add_library(moltravik_windows_names STATIC ${CMAKE_CURRENT_LIST_DIR}/windows_names.cpp)
moltravik_leaf_library(moltravik_windows_names ${CMAKE_CURRENT_LIST_DIR})

if(MOLTRAVIK_TESTS)
  add_executable(windows_names_tests ${CMAKE_CURRENT_LIST_DIR}/windows_names_test.cpp)
  target_link_libraries(windows_names_tests PRIVATE moltravik_windows_names GTest::gtest_main)
  gtest_discover_tests(windows_names_tests)
endif()
