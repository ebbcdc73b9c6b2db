# The Windows program: Moltravik.exe with its resources, jadgen.exe as a
# console program, the dialog tests that run under Wine, and the zip a
# user unpacks.

option(MOLTRAVIK_WIN32_TESTS "Build the Windows dialog tests (run under Wine)" ON)

# Each program runs with no run-time DLL beside it.
function(moltravik_static_runtime target)
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
endfunction()

# What the package carries is stripped as well.
function(moltravik_shipped_program target)
  moltravik_static_runtime(${target})
  target_link_options(${target} PRIVATE -s)
endfunction()

# The version and the manifests carry the project's version.
set(MOLTRAVIK_GENERATED ${CMAKE_BINARY_DIR}/generated)
configure_file(app/version.h.in ${MOLTRAVIK_GENERATED}/version.h @ONLY)
configure_file(app/moltravik.manifest.in ${MOLTRAVIK_GENERATED}/moltravik.manifest @ONLY)
configure_file(app/jadgen.manifest.in ${MOLTRAVIK_GENERATED}/jadgen.manifest @ONLY)

# Compiles a resource script into an object to link. windres is run by hand
# so that none of the compilers' warning options reach it, and without line
# markers (see app/resources.rc).
function(moltravik_resource_object output script)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${output})
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} -c 65001 --preprocessor-arg=-P
            -I ${MOLTRAVIK_GENERATED} -I ${PROJECT_SOURCE_DIR}/app -I ${PROJECT_SOURCE_DIR}
            -i ${PROJECT_SOURCE_DIR}/app/${script} -O coff -o ${object}
    DEPENDS ${PROJECT_SOURCE_DIR}/app/${script} ${ARGN}
    COMMENT "Compiling resources ${script}"
    VERBATIM)
endfunction()

moltravik_resource_object(moltravik_resources.o resources.rc
  ${PROJECT_SOURCE_DIR}/app/resource_script.h
  ${PROJECT_SOURCE_DIR}/app/resource.h
  ${PROJECT_SOURCE_DIR}/app/moltravik.ico
  ${MOLTRAVIK_GENERATED}/version.h
  ${MOLTRAVIK_GENERATED}/moltravik.manifest)
moltravik_resource_object(jadgen_resources.o jadgen.rc
  ${MOLTRAVIK_GENERATED}/jadgen.manifest)

# The Win32 side of the framework layer.
add_library(moltravik_win32 STATIC platform/win32/win32_window_system.cpp)
target_link_libraries(moltravik_win32 PUBLIC moltravik_platform user32 gdi32 shell32 ole32)

add_executable(Moltravik WIN32 app/win32_main.cpp ${CMAKE_CURRENT_BINARY_DIR}/moltravik_resources.o)
target_link_libraries(Moltravik PRIVATE moltravik_core moltravik_win32)
moltravik_shipped_program(Moltravik)
add_dependencies(Moltravik unzdll)

# jadgen is defined in its own directory, which does not see the command
# that makes its resource object.
add_custom_target(jadgen_resources DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/jadgen_resources.o)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/jadgen_resources.o TARGET_DIRECTORY jadgen
  PROPERTIES GENERATED TRUE EXTERNAL_OBJECT TRUE)
target_sources(jadgen PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/jadgen_resources.o)
add_dependencies(jadgen jadgen_resources)
moltravik_shipped_program(jadgen)


# The package: the programs, the library and a README.txt at the top of
# the archive; the README with a Windows editor's line ends.
set(MOLTRAVIK_PACKAGE ${CMAKE_BINARY_DIR}/Moltravik-${PROJECT_VERSION}-win32.zip)
configure_file(packaging/README.txt.in ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/README.txt @ONLY NEWLINE_STYLE CRLF)
add_custom_command(
  OUTPUT ${MOLTRAVIK_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${MOLTRAVIK_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${MOLTRAVIK_PACKAGE} --format=zip
          $<TARGET_FILE_NAME:Moltravik> $<TARGET_FILE_NAME:jadgen> $<TARGET_FILE_NAME:unzdll> README.txt
  WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  DEPENDS Moltravik jadgen unzdll ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/README.txt
  COMMENT "Packing ${MOLTRAVIK_PACKAGE}"
  VERBATIM)
add_custom_target(package_win32 ALL DEPENDS ${MOLTRAVIK_PACKAGE})

if(MOLTRAVIK_WIN32_TESTS)
  # The dialog tests: the program's own dialogs and resources with a driver
  # in the user's place. Built as Moltravik.exe in a folder of its own, so
  # that message boxes carry the program's caption, with UNZDLL.DLL beside it.
  set(ZLIB_USE_STATIC_LIBS ON)
  find_package(ZLIB REQUIRED)
  add_executable(moltravik_dialog_test
    tests/win32/check.cpp
    tests/win32/dialog_test.cpp
    tests/win32/ui_driver.cpp
    tests/support/zip_writer.cpp
    ${CMAKE_CURRENT_BINARY_DIR}/moltravik_resources.o)
  target_link_libraries(moltravik_dialog_test PRIVATE moltravik_core moltravik_win32 ZLIB::ZLIB version)
  target_include_directories(moltravik_dialog_test PRIVATE ${MOLTRAVIK_GENERATED})
  set_target_properties(moltravik_dialog_test PROPERTIES
    OUTPUT_NAME Moltravik
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/dialog-test)
  moltravik_static_runtime(moltravik_dialog_test)
  add_dependencies(moltravik_dialog_test unzdll)
  add_custom_command(TARGET moltravik_dialog_test POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:unzdll> $<TARGET_FILE_DIR:moltravik_dialog_test>
    VERBATIM)
endif()
