# Installation and packages. On Linux the install tree follows GNUInstallDirs (program, English
# and Russian manual pages, documents) and CPack makes a .deb of it. The Windows build installs
# the programs and their documents side by side, written for Notepad and a browser, and CPack
# makes a .zip of them and, with NSIS (makensis) at hand, an installer.
#
#   cmake --install BUILD [--prefix PREFIX]        honours DESTDIR as usual
#   cpack --config BUILD/CPackConfig.cmake         the .deb, or the .zip and the installer

include(GNUInstallDirs)

# The documents are made from their sources at build time by cmake/document.py. Without Python
# the packages carry the sources as they are, which man and any browser read all the same.
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(STATUS "Python 3 not found: the packages carry their documents uncompressed and with "
                 "LF line ends (Debian: python3)")
endif()
set(document_tool ${PROJECT_SOURCE_DIR}/cmake/document.py)
set(documents)

# Installs SOURCE as NAME (a path under the build's documents, its last part the installed name)
# in DESTINATION, made by document.py's KIND; gzip and manual add .gz to the name.
function(install_document kind source name destination)
  get_filename_component(installed_name ${name} NAME)
  if(NOT Python3_Interpreter_FOUND)
    install(FILES ${source} DESTINATION ${destination} RENAME ${installed_name})
    return()
  endif()
  if(NOT kind STREQUAL "windows")
    string(APPEND name .gz)
    string(APPEND installed_name .gz)
  endif()
  set(document ${CMAKE_CURRENT_BINARY_DIR}/documents/${name})
  get_filename_component(folder ${document} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  add_custom_command(
    OUTPUT ${document}
    COMMAND Python3::Interpreter ${document_tool} ${kind} ${PROJECT_SOURCE_DIR}/${source}
            ${document} ${ARGN}
    DEPENDS ${source} ${document_tool}
    COMMENT "Making the document ${name}"
    VERBATIM)
  set(documents ${documents} ${document} PARENT_SCOPE)
  install(FILES ${document} DESTINATION ${destination})
endfunction()

if(WIN32)
  # Unpacked anywhere and started where it lies: no tree of folders to look through.
  install(TARGETS workreg workreg_start RUNTIME DESTINATION .)
  # Each document as every Notepad and browser of Windows reads it. The guides are written for
  # whoever works at the console, task by task; the manual pages, which describe a Unix
  # program's every detail, stay with the .deb.
  install_document(windows doc/windows/readme.ru.txt "ПРОЧТИ.txt" .)
  install_document(windows doc/windows/readme.en.txt README.txt .)
  install_document(windows doc/windows/guide.ru.html "Руководство.html" .)
  install_document(windows doc/windows/guide.en.html Manual.html .)
  install_document(windows doc/windows/changes.ru.txt "Изменения.txt" .)
  install_document(windows doc/changelog changelog.txt .)
  # The licence asks that its notice go with every copy.
  install_document(windows LICENSE LICENSE.txt .)

  set(CPACK_GENERATOR ZIP)
  find_program(WORKREG_MAKENSIS makensis)
  if(WORKREG_MAKENSIS)
    list(APPEND CPACK_GENERATOR NSIS)
  else()
    message(STATUS "makensis not found: cpack makes the .zip alone (Debian: nsis)")
  endif()
else()
  install(TARGETS workreg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The English page is what man shows everywhere but under a Russian locale.
  install_document(manual doc/workreg.1 workreg.1 ${CMAKE_INSTALL_MANDIR}/man1 ${PROJECT_VERSION})
  install_document(manual doc/workreg.ru.1 ru/workreg.1 ${CMAKE_INSTALL_MANDIR}/ru/man1
                   ${PROJECT_VERSION})
  install_document(gzip doc/changelog changelog ${CMAKE_INSTALL_DOCDIR})
  install(FILES README.md doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB)
endif()
if(documents)
  add_custom_target(documents ALL DEPENDS ${documents})
endif()

set(CPACK_PACKAGE_VENDOR "${WORKREG_VENDOR}")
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
  set(CPACK_NSIS_PACKAGE_NAME "Реестр работ")
  set(CPACK_NSIS_DISPLAY_NAME "Реестр работ (workreg)")
  set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/app/windows/workreg.ico)
  set(CPACK_NSIS_MUI_UNIICON ${CPACK_NSIS_MUI_ICON})
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE CPACK_NSIS_WORKREG_COPYRIGHT REGEX "^Copyright "
       LIMIT_COUNT 1)
  # The licence page shows it with CR LF line ends, where the build made it so. A variable of
  # the template's own: CPack wants CPACK_RESOURCE_FILE_LICENSE before anything is built.
  set(CPACK_NSIS_WORKREG_LICENSE ${CPACK_RESOURCE_FILE_LICENSE})
  if(Python3_Interpreter_FOUND)
    set(CPACK_NSIS_WORKREG_LICENSE ${CMAKE_CURRENT_BINARY_DIR}/documents/LICENSE.txt)
  endif()
endif()

include(CPack)
