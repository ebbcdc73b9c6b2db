# The tests of the cross-compiled Windows build. GoogleTest is built from the
# sources of Debian's googletest package with the same compiler, and every
# test program is registered with ctest to run under Wine.

set(MOLTRAVIK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
  "GoogleTest's sources, as Debian's googletest package installs them")
if(NOT EXISTS ${MOLTRAVIK_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${MOLTRAVIK_GOOGLETEST_SOURCE}: install the googletest package")
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${MOLTRAVIK_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest is compiled with its own warning options, not this project's.
set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")
# The win32 thread model has no std::mutex, on which GoogleTest builds its
# thread-start signal; a Win32 event stands in, the same class in GoogleTest
# and in every test.
target_sources(gtest PRIVATE ${PROJECT_SOURCE_DIR}/tests/win32/gtest/notification.cpp)
target_include_directories(gtest PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(gtest PUBLIC "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/win32/gtest/notification.h")

set(MOLTRAVIK_WINE wine CACHE STRING "What runs a Windows test program on this machine")
set(MOLTRAVIK_WINE_TEST_TIMEOUT 600 CACHE STRING "Seconds a test program may run under Wine")

# Stands in for GoogleTest's discovery, which would have to run each program
# at build time: a program is one ctest test, run whole under Wine. Each runs
# with no run-time DLL beside it, as the shipped programs do.
#
# jadgen_tests and serve_tests drive the jadgen they are given as a command:
# the Linux build's copies drive jadgen.exe under Wine (jadgen/CMakeLists.txt
# builds no Windows copy).
#
# Cases whose fixture Windows cannot hold are left out, by program: links
# made with std::filesystem (mingw's run time makes none, and a Windows
# program under Wine 8 can make neither a symbolic link nor a junction), and
# names that differ only in case or hold CR LF.
set(MOLTRAVIK_WINE_LEFT_OUT_cod_tests FolderScan.OrderAndWhatCounts)
set(MOLTRAVIK_WINE_LEFT_OUT_jad_tests LoneCod.ALinkInTheSubfoldersPlaceLeadsNowhere)
function(gtest_discover_tests target)
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  set(filter)
  if(DEFINED MOLTRAVIK_WINE_LEFT_OUT_${target})
    list(JOIN MOLTRAVIK_WINE_LEFT_OUT_${target} ":" left_out)
    set(filter --gtest_filter=-${left_out})
  endif()
  add_test(NAME ${target} COMMAND ${MOLTRAVIK_WINE} $<TARGET_FILE:${target}> ${filter})
  set_tests_properties(${target} PROPERTIES TIMEOUT ${MOLTRAVIK_WINE_TEST_TIMEOUT})
endfunction()
