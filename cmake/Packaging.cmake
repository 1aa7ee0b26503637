# Installation and packages. On Linux the install tree follows GNUInstallDirs (program, manual
# page, documents) and CPack makes a .deb of it; the Windows build installs the program and the
# README side by side and CPack makes a .zip of them.
#
#   cmake --install BUILD [--prefix PREFIX]        honours DESTDIR as usual
#   cpack --config BUILD/CPackConfig.cmake         the .deb, or the .zip in a Windows build

include(GNUInstallDirs)

if(WIN32)
  # Unpacked anywhere and started where it lies: no tree of folders to look through.
  install(TARGETS workreg RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  install(TARGETS workreg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # The page carries the project's version, which lives in project() alone.
  configure_file(doc/workreg.1.in workreg.1 @ONLY)

  # Debian wants manual pages and changelogs compressed, at maximum compression and without a
  # time stamp so that the package is reproducible. gzip is on every system that has dpkg.
  find_program(WORKREG_GZIP gzip)
  set(manual_page ${CMAKE_CURRENT_BINARY_DIR}/workreg.1)
  set(changelog ${PROJECT_SOURCE_DIR}/doc/changelog)
  if(WORKREG_GZIP)
    foreach(document manual_page changelog)
      get_filename_component(name ${${document}} NAME)
      execute_process(COMMAND ${WORKREG_GZIP} -9nc ${${document}}
                      OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz COMMAND_ERROR_IS_FATAL ANY)
      set(${document} ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
    endforeach()
    # Compressed at configure time: make a change to the changelog configure again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS doc/changelog)
  endif()
  install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md doc/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGE_VENDOR "workreg developers")
if(NOT CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "workreg developers <workreg@example.org>")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "workreg keeps a register of up to 99 works carried out under contracts:
for each work the contract sum, the material, the kind of work, the
customer and the responsible person. A Russian-language numbered menu
adds, edits, deletes and lists the records, and saves the register to a
list file of fixed 220-byte records or loads it back.

Texts and data are CP866. At a terminal they are converted to the
terminal's charset; pipes carry raw CP866 bytes, so that sessions can be
scripted.")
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
