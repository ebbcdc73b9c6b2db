# The Windows program: Moltravik.exe with its resources, jadgen.exe as a
# console program, the dialog tests that run under Wine, and the zip a
# user unpacks.

option(MOLTRAVIK_WIN32_TESTS "Build the Windows dialog tests (run under Wine)" ON)

# Each program travels with no run-time DLL beside it, stripped.
function(moltravik_windows_program target)
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -s)
endfunction()

# Compiles a resource script into an object to link. windres is run by hand
# so that none of the compilers' warning options reach it, and without line
# markers (see app/resources.rc).
function(moltravik_resource_object output script)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${output})
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} -c 65001 --preprocessor-arg=-P
            -I ${PROJECT_SOURCE_DIR}/app -I ${PROJECT_SOURCE_DIR}
            -i ${PROJECT_SOURCE_DIR}/app/${script} -O coff -o ${object}
    DEPENDS ${PROJECT_SOURCE_DIR}/app/${script} ${ARGN}
    COMMENT "Compiling resources ${script}"
    VERBATIM)
endfunction()

moltravik_resource_object(moltravik_resources.o resources.rc
  ${PROJECT_SOURCE_DIR}/app/resource_script.h
  ${PROJECT_SOURCE_DIR}/app/resource.h
  ${PROJECT_SOURCE_DIR}/app/moltravik.ico
  ${PROJECT_SOURCE_DIR}/app/moltravik.manifest)
moltravik_resource_object(jadgen_resources.o jadgen.rc
  ${PROJECT_SOURCE_DIR}/app/jadgen.manifest)

# The Win32 side of the framework layer.
add_library(moltravik_win32 STATIC platform/win32/win32_window_system.cpp)
target_link_libraries(moltravik_win32 PUBLIC moltravik_platform user32 gdi32 shell32 ole32)

add_executable(Moltravik WIN32 app/win32_main.cpp ${CMAKE_CURRENT_BINARY_DIR}/moltravik_resources.o)
target_link_libraries(Moltravik PRIVATE moltravik_core moltravik_win32)
moltravik_windows_program(Moltravik)
add_dependencies(Moltravik unzdll)

# jadgen is defined in its own directory, which does not see the command
# that makes its resource object.
add_custom_target(jadgen_resources DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/jadgen_resources.o)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/jadgen_resources.o TARGET_DIRECTORY jadgen
  PROPERTIES GENERATED TRUE EXTERNAL_OBJECT TRUE)
target_sources(jadgen PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/jadgen_resources.o)
add_dependencies(jadgen jadgen_resources)
moltravik_windows_program(jadgen)


# The package: the three files at the top of the archive.
set(MOLTRAVIK_PACKAGE ${CMAKE_BINARY_DIR}/Moltravik-${PROJECT_VERSION}-win32.zip)
add_custom_command(
  OUTPUT ${MOLTRAVIK_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${MOLTRAVIK_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${MOLTRAVIK_PACKAGE} --format=zip
          $<TARGET_FILE_NAME:Moltravik> $<TARGET_FILE_NAME:jadgen> $<TARGET_FILE_NAME:unzdll>
  WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  DEPENDS Moltravik jadgen unzdll
  COMMENT "Packing ${MOLTRAVIK_PACKAGE}"
  VERBATIM)
add_custom_target(package_win32 ALL DEPENDS ${MOLTRAVIK_PACKAGE})
