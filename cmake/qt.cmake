# The Linux dialog: moltravik on Qt 6 Widgets, its install layout and its
# tests on the offscreen platform.
include(GNUInstallDirs)

# The Qt side of the window seam.
add_library(moltravik_qt STATIC
  platform/qt/dialog_font.cpp
  platform/qt/dialog_units.cpp
  platform/qt/qt_dialog_window.cpp
  platform/qt/qt_translation.cpp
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

# The English of the Qt side through Qt's translator. The catalogues are
# the texts' one home: write_ts writes the .ts from them (the target
# update_translations rewrites the repository's copy), lrelease makes the
# .qm from the repository's copy into "translations" beside the program,
# where the program looks for it and where it is installed.
find_program(MOLTRAVIK_LRELEASE NAMES lrelease lrelease-qt6 HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS}
             /usr/lib/qt6/bin REQUIRED)
add_executable(moltravik_write_ts tools/write_ts.cpp app/resources.cpp)
target_include_directories(moltravik_write_ts PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(moltravik_write_ts PRIVATE moltravik_platform Qt6::Core)
set_target_properties(moltravik_write_ts PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(translation_source ${PROJECT_SOURCE_DIR}/app/translations/moltravik_en.ts)
add_custom_target(update_translations
  COMMAND moltravik_write_ts ${translation_source}
  COMMENT "Writing app/translations/moltravik_en.ts from the catalogues"
  VERBATIM)
set(english_qm ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations/moltravik_en.qm)
add_custom_command(OUTPUT ${english_qm}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations
  COMMAND ${MOLTRAVIK_LRELEASE} -silent ${translation_source} -qm ${english_qm}
  DEPENDS ${translation_source}
  VERBATIM)
add_custom_target(moltravik_translations ALL DEPENDS ${english_qm})

add_executable(moltravik app/qt_main.cpp)
target_link_libraries(moltravik PRIVATE moltravik_core moltravik_qt)
add_dependencies(moltravik unzdll moltravik_translations)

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

install(FILES packaging/moltravik.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

if(MOLTRAVIK_TESTS)
  add_executable(moltravik_qt_tests
    tests/qt/dialog_driver.cpp
    tests/qt/qt_dialog_test.cpp)
  target_link_libraries(moltravik_qt_tests PRIVATE moltravik_core moltravik_qt moltravik_test_support Qt6::Test)
  target_compile_definitions(moltravik_qt_tests PRIVATE MOLTRAVIK_ARTIFACTS_DIR="${CMAKE_BINARY_DIR}/artifacts")
  add_dependencies(moltravik_qt_tests moltravik_translations)
  add_test(NAME moltravik_qt_tests COMMAND moltravik_qt_tests)

  # A text added to a catalogue without rewriting the .ts fails here.
  add_test(NAME translation_source_current COMMAND moltravik_write_ts --check ${translation_source})

  add_executable(moltravik_dialog_units_tests tests/qt/dialog_units_test.cpp)
  target_link_libraries(moltravik_dialog_units_tests PRIVATE moltravik_qt Qt6::Test)
  add_test(NAME moltravik_dialog_units_tests COMMAND moltravik_dialog_units_tests)

  set_target_properties(moltravik_qt_tests moltravik_dialog_units_tests PROPERTIES AUTOMOC ON)
  set_tests_properties(moltravik_qt_tests moltravik_dialog_units_tests PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
