# The bash completion of workreg's commands, options and field names, where bash-completion looks
# for a program's own: share/bash-completion/completions/<program>. Windows has no bash to use it.
if(NOT WIN32)
  include(GNUInstallDirs)
  install(FILES completion/workreg.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME workreg)
endif()
