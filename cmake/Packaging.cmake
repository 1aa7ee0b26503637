# Installation and packages. On Linux the install tree follows GNUInstallDirs (program, English
# and Russian manual pages, documents) and CPack makes a .deb of it. The Windows build installs
# the programs and their documents side by side, written for Notepad and a browser, and CPack
# makes a .zip of them and, with NSIS (makensis) at hand, an installer.
#
#   cmake --install BUILD [--prefix PREFIX]        honours DESTDIR as usual
#   cpack --config BUILD/CPackConfig.cmake         the .deb, or the .zip and the installer

include(GNUInstallDirs)

# The pages carry the project's version, which lives in project() alone. The Russian one is what
# man shows under a Russian locale, the English one everywhere else; Windows gets the HTML of
# each. Every document is copied into the build, so that a change to one configures again.
configure_file(doc/workreg.1.in workreg.1 @ONLY)
configure_file(doc/workreg.ru.1.in ru/workreg.1 @ONLY)
set(manual_page ${CMAKE_CURRENT_BINARY_DIR}/workreg.1)
set(manual_page_ru ${CMAKE_CURRENT_BINARY_DIR}/ru/workreg.1)

if(WIN32)
  # Unpacked anywhere and started where it lies: no tree of folders to look through.
  install(TARGETS workreg workreg_start RUNTIME DESTINATION .)

  # Each document as every Notepad and browser of Windows reads it (UTF-8 with a byte-order
  # mark, CR LF), made when the build is configured, like the compressed ones of the .deb.
  include(cmake/WindowsDocument.cmake)
  function(install_windows_document source name)
    set(document ${CMAKE_CURRENT_BINARY_DIR}/windows/${name})
    windows_document(${source} ${document} ${ARGN})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    install(FILES ${document} DESTINATION .)
  endfunction()
  install_windows_document(doc/windows/readme.ru.txt "ПРОЧТИ.txt")
  install_windows_document(doc/windows/readme.en.txt README.txt)
  # The licence asks that its notice go with every copy.
  install_windows_document(LICENSE LICENSE.txt)
  install_windows_document(doc/changelog changelog.txt)
  # Windows has no man: the pages come as HTML, rendered by groff (Debian: groff).
  find_program(WORKREG_GROFF groff)
  if(WORKREG_GROFF)
    install_windows_document(${manual_page} Manual.html GROFF ${WORKREG_GROFF})
    install_windows_document(${manual_page_ru} "Руководство.html" GROFF ${WORKREG_GROFF})
  else()
    message(STATUS "groff not found: the Windows packages go without the manual in HTML")
  endif()

  set(CPACK_GENERATOR ZIP)
  find_program(WORKREG_MAKENSIS makensis)
  if(WORKREG_MAKENSIS)
    list(APPEND CPACK_GENERATOR NSIS)
  else()
    message(STATUS "makensis not found: cpack makes the .zip alone (Debian: nsis)")
  endif()
else()
  install(TARGETS workreg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  configure_file(doc/changelog changelog COPYONLY)
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog)
  # Debian wants manual pages and changelogs compressed, at maximum compression and without a
  # time stamp so that the package is reproducible. gzip is on every system that has dpkg.
  find_program(WORKREG_GZIP gzip)
  if(WORKREG_GZIP)
    foreach(document manual_page manual_page_ru changelog)
      execute_process(COMMAND ${WORKREG_GZIP} -9nc ${${document}} OUTPUT_FILE ${${document}}.gz
                      COMMAND_ERROR_IS_FATAL ANY)
      set(${document} ${${document}}.gz)
    endforeach()
  endif()
  install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${manual_page_ru} DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1)
  install(FILES README.md doc/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGE_VENDOR "workreg developers")
# Whoever builds the package for others names themselves here; the placeholder's domain is
# reserved for examples, and scripts/check reminds the packager of it.
set(CPACK_PACKAGE_CONTACT "workreg developers <workreg@example.org>"
    CACHE STRING "The package's maintainer, \"Name <address>\" (Debian's Maintainer field)")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "workreg keeps a register of up to 99 works carried out under contracts:
for each work the contract sum, the material, the kind of work, the
customer and the responsible person. A Russian-language numbered menu
adds, edits, deletes and lists the records, and saves the register to a
list file of fixed 220-byte records or loads it back.

Texts and data are CP866. At a terminal they are converted to the
terminal's charset; pipes carry raw CP866 bytes, so that sessions can be
scripted.

workreg is free software under the MIT licence.")
set(CPACK_STRIP_FILES ON)
# Whatever the umask of the user who packs, the folders of the package are 0755.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# "make package_source": the tracked tree, without builds or the repository itself.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES /[.]git/ /build/ /out/)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

if(WIN32)
  # The installer, made from cmake/NSIS.template.in: one folder and one entry in Programs and
  # Features whatever the version, so that a new one takes the place of the old.
  list(APPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${PROJECT_NAME})
  set(CPACK_NSIS_PACKAGE_NAME ${PROJECT_NAME})
  set(CPACK_NSIS_DISPLAY_NAME "workreg — реестр работ")
  set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/app/windows/workreg.ico)
  set(CPACK_NSIS_MUI_UNIICON ${CPACK_NSIS_MUI_ICON})
  # The licence page shows it with CR LF line ends.
  set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_BINARY_DIR}/windows/LICENSE.txt)
endif()

include(CPack)
