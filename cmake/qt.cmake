# The Linux dialog: moltravik on Qt 6 Widgets, its install layout and its
# tests on the offscreen platform.
include(GNUInstallDirs)

# The Qt side of the window seam.
add_library(moltravik_qt STATIC
  platform/qt/dialog_font.cpp
  platform/qt/dialog_units.cpp
  platform/qt/qt_dialog_window.cpp
  platform/qt/qt_window_system.cpp)
target_include_directories(moltravik_qt PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(moltravik_qt PUBLIC moltravik_platform Qt6::Widgets)

# Each icon of the resource script becomes ":/icons/<its numeric id>", the
# id read from resource.h, so that the one script stays the only list.
file(STRINGS app/resource_script.h icon_items REGEX "^ICON_ITEM\\(")
file(STRINGS app/resource.h resource_ids REGEX "^#define ")
set(icon_files)
foreach(item IN LISTS icon_items)
  if(NOT item MATCHES "^ICON_ITEM\\(([A-Za-z0-9_]+), *\"([^\"]+)\"\\)")
    message(FATAL_ERROR "cannot read the icon item: ${item}")
  endif()
  set(icon_name ${CMAKE_MATCH_1})
  set(icon_file ${PROJECT_SOURCE_DIR}/app/${CMAKE_MATCH_2})
  if(NOT resource_ids MATCHES "#define ${icon_name} ([0-9]+)")
    message(FATAL_ERROR "app/resource.h does not define ${icon_name}")
  endif()
  set(icon_id ${CMAKE_MATCH_1})
  set_source_files_properties(${icon_file} PROPERTIES QT_RESOURCE_ALIAS ${icon_id})
  list(APPEND icon_files ${icon_file})
  set(icon_file_${icon_name} ${icon_file})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS app/resource_script.h app/resource.h)
qt_add_resources(moltravik_qt moltravik_icons PREFIX /icons FILES ${icon_files})

add_executable(moltravik app/qt_main.cpp)
target_link_libraries(moltravik PRIVATE moltravik_core moltravik_qt)
add_dependencies(moltravik unzdll)

# The program's icon for the desktop's theme, as PNG images of the icon's own sizes.
add_executable(moltravik_ico_to_png packaging/ico_to_png.cpp)
target_link_libraries(moltravik_ico_to_png PRIVATE Qt6::Gui)
set_target_properties(moltravik_ico_to_png PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
set(theme_pngs)
foreach(size 16 32)
  set(png ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}/moltravik.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}
    COMMAND moltravik_ico_to_png ${icon_file_IDI_MAIN} ${size} ${png}
    DEPENDS moltravik_ico_to_png ${icon_file_IDI_MAIN}
    VERBATIM)
  list(APPEND theme_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(moltravik_theme_icons ALL DEPENDS ${theme_pngs})

# The program and UNZDLL.DLL side by side in a folder of their own, where
# the program looks for the library; a link puts the program on the PATH.
set(MOLTRAVIK_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/moltravik)
install(TARGETS moltravik RUNTIME DESTINATION ${MOLTRAVIK_INSTALL_PROGRAM_DIR})
install(TARGETS unzdll LIBRARY DESTINATION ${MOLTRAVIK_INSTALL_PROGRAM_DIR})
cmake_path(RELATIVE_PATH MOLTRAVIK_INSTALL_PROGRAM_DIR BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR}
           OUTPUT_VARIABLE program_dir_from_bin)
install(CODE "
  set(bin_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bin_dir}\")
  message(STATUS \"Installing: \${bin_dir}/moltravik -> ${program_dir_from_bin}/moltravik\")
  file(CREATE_LINK \"${program_dir_from_bin}/moltravik\" \"\${bin_dir}/moltravik\" SYMBOLIC)")
install(FILES packaging/moltravik.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

if(MOLTRAVIK_TESTS)
  add_executable(moltravik_qt_tests
    tests/qt/dialog_driver.cpp
    tests/qt/qt_dialog_test.cpp)
  target_link_libraries(moltravik_qt_tests PRIVATE moltravik_core moltravik_qt moltravik_test_support Qt6::Test)
  target_compile_definitions(moltravik_qt_tests PRIVATE MOLTRAVIK_ARTIFACTS_DIR="${CMAKE_BINARY_DIR}/artifacts")
  add_test(NAME moltravik_qt_tests COMMAND moltravik_qt_tests)

  add_executable(moltravik_dialog_units_tests tests/qt/dialog_units_test.cpp)
  target_link_libraries(moltravik_dialog_units_tests PRIVATE moltravik_qt Qt6::Test)
  add_test(NAME moltravik_dialog_units_tests COMMAND moltravik_dialog_units_tests)

  set_target_properties(moltravik_qt_tests moltravik_dialog_units_tests PROPERTIES AUTOMOC ON)
  set_tests_properties(moltravik_qt_tests moltravik_dialog_units_tests PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
