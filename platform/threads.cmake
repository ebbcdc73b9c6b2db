# The thread primitives, a library of their own that depends on nothing
# else of the project, so that UNZDLL.DLL and the program can both link it.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/leaf_library.cmake)
add_library(moltravik_threads STATIC ${CMAKE_CURRENT_LIST_DIR}/threads.cpp)
if(WIN32)
  target_sources(moltravik_threads PRIVATE ${CMAKE_CURRENT_LIST_DIR}/win32/win32_threads.cpp)
else()
  target_sources(moltravik_threads PRIVATE ${CMAKE_CURRENT_LIST_DIR}/posix/posix_threads.cpp)
  find_package(Threads REQUIRED)
  target_link_libraries(moltravik_threads PUBLIC Threads::Threads)
endif()
moltravik_leaf_library(moltravik_threads ${CMAKE_CURRENT_LIST_DIR})
