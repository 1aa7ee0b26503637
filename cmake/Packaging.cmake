# Installation and packages. On Linux the install tree follows GNUInstallDirs (program, English
# and Russian manual pages, documents) and CPack makes a .deb of it; the Windows build installs
# the program, the README and the licence side by side and CPack makes a .zip of them.
#
#   cmake --install BUILD [--prefix PREFIX]        honours DESTDIR as usual
#   cpack --config BUILD/CPackConfig.cmake         the .deb, or the .zip in a Windows build

include(GNUInstallDirs)

if(WIN32)
  # Unpacked anywhere and started where it lies: no tree of folders to look through.
  install(TARGETS workreg RUNTIME DESTINATION .)
  # The licence asks that its notice go with every copy.
  install(FILES README.md LICENSE DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  install(TARGETS workreg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # The pages carry the project's version, which lives in project() alone. The Russian one is
  # what man shows under a Russian locale, the English one everywhere else. Every document is
  # copied into the build, so that a change to one configures again.
  configure_file(doc/workreg.1.in workreg.1 @ONLY)
  configure_file(doc/workreg.ru.1.in ru/workreg.1 @ONLY)
  configure_file(doc/changelog changelog COPYONLY)
  set(manual_page ${CMAKE_CURRENT_BINARY_DIR}/workreg.1)
  set(manual_page_ru ${CMAKE_CURRENT_BINARY_DIR}/ru/workreg.1)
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

include(CPack)
