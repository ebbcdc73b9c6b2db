# Installed like other software: the programs, UNZDLL.DLL, the manual
# pages, the bash completion and the AppStream metainfo, and the Debian
# package that carries them (cpack -G DEB).
include(GNUInstallDirs)

find_program(GZIP_PROGRAM gzip REQUIRED)

# Each program and UNZDLL.DLL side by side in a folder of their own, as a
# program looks for the library in the folder of its own executable (the
# link's target, not the link); a link puts the program on the PATH.
set(MOLTRAVIK_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/moltravik)
cmake_path(RELATIVE_PATH MOLTRAVIK_INSTALL_PROGRAM_DIR BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR}
           OUTPUT_VARIABLE program_dir_from_bin)
install(TARGETS unzdll LIBRARY DESTINATION ${MOLTRAVIK_INSTALL_PROGRAM_DIR})

set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
set(manual_pages)

# The page source with the version filled in, compressed without a name or
# a time stamp so that the same source gives the same bytes.
function(moltravik_manual_page name)
  set(page ${packaging_out}/${name}.1)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${name}.1.in ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${GZIP_PROGRAM} -9 -n -k -f ${page}
    DEPENDS ${page}
    VERBATIM)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set(manual_pages ${manual_pages} ${page}.gz PARENT_SCOPE)
endfunction()

function(moltravik_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${MOLTRAVIK_INSTALL_PROGRAM_DIR})
  set(link ${packaging_out}/bin/${target})
  file(MAKE_DIRECTORY ${packaging_out}/bin)
  file(CREATE_LINK ${program_dir_from_bin}/${target} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR})
  moltravik_manual_page(${target})
  set(manual_pages ${manual_pages} PARENT_SCOPE)
endfunction()

moltravik_install_program(jadgen)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/jadgen.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME jadgen)

set(MOLTRAVIK_APPSTREAM_ID io.github.moltravik.Moltravik)
if(TARGET moltravik)
  moltravik_install_program(moltravik)
  install(FILES ${english_qm} DESTINATION ${MOLTRAVIK_INSTALL_PROGRAM_DIR}/translations)
  set(metainfo ${packaging_out}/${MOLTRAVIK_APPSTREAM_ID}.metainfo.xml)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${MOLTRAVIK_APPSTREAM_ID}.metainfo.xml.in ${metainfo} @ONLY)
  install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
add_custom_target(moltravik_manual_pages ALL DEPENDS ${manual_pages})

# The Debian package, moltravik_VERSION_ARCH.deb, with its dependencies
# found by dpkg-shlibdeps from the binaries it carries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME moltravik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Moltravik <moltravik@example.org>" CACHE STRING
    "The package's maintainer, as Debian writes it: name <address>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "JAD descriptors for folders of BlackBerry .cod files")
# The summary comes first on its own line, then this text.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Moltravik writes the JAD descriptor that lets a folder of BlackBerry .cod
application files be installed on a handheld running the Java BlackBerry
OS: a dialog (moltravik) and a command line (jadgen) that also checks a
folder, serves it to the handheld's browser and works through whole
collections.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
if(TARGET moltravik)
  # The dialog's Chinese texts are drawn with this font where SimSun is missing.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wqy-zenhei)
endif()
include(CPack)
