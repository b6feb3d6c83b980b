# `make install` / `cmake --install`: the command, the tools and libraries it
# and the R package run, the R package, the workflow, the docs, the manual
# pages and the bash completion, in the layout of cmake/layout.cmake.  The
# install writes its own manifest into the prefix, from which
# cmake/install/uninstall.cmake removes exactly what it put there.
set(BRENVIK_MANIFEST ${BRENVIK_INSTALL_PARTS}/install-manifest.txt)
# The shared directories the files go into (a prefix's bin, share/man/man1):
# removed on uninstall only when this install made them.
set(BRENVIK_SHARED_DESTINATIONS ${BRENVIK_INSTALL_BIN} ${BRENVIK_INSTALL_RLIB} ${BRENVIK_INSTALL_MAN}
    ${BRENVIK_INSTALL_COMPLETION} ${BRENVIK_INSTALL_PARTS} ${BRENVIK_INSTALL_DATA} ${BRENVIK_INSTALL_DOC})
# Directories wholly ours: every directory below them goes on uninstall once empty.
set(BRENVIK_OWN_TREES ${BRENVIK_INSTALL_PARTS} ${BRENVIK_INSTALL_DATA} ${BRENVIK_INSTALL_DOC}
    ${BRENVIK_INSTALL_RLIB}/brenvik)

install(CODE "set(BRENVIK_MANIFEST \"${BRENVIK_MANIFEST}\")
set(BRENVIK_SHARED_DESTINATIONS \"${BRENVIK_SHARED_DESTINATIONS}\")
include(\"${CMAKE_CURRENT_LIST_DIR}/begin.cmake\")")

install(TARGETS brenvik RUNTIME DESTINATION ${BRENVIK_INSTALL_BIN})
install(TARGETS brenvik-prep brenvik-simdata RUNTIME DESTINATION ${BRENVIK_INSTALL_PARTS})
install(TARGETS brenvik_core brenvik_main LIBRARY DESTINATION ${BRENVIK_INSTALL_PARTS})

# The package without a copy of the engine: it runs the installed command
# and the parts beside it.
install(CODE "set(BRENVIK_RPKG_INSTALL \"${PROJECT_SOURCE_DIR}/tools/rpkg-install.sh\")
set(BRENVIK_BUILD_DIR \"${PROJECT_BINARY_DIR}\")
set(BRENVIK_RPKG_LIBRARY \"${BRENVIK_INSTALL_RLIB}\")
include(\"${CMAKE_CURRENT_LIST_DIR}/rpkg.cmake\")")

install(DIRECTORY ${PROJECT_SOURCE_DIR}/workflow DESTINATION ${BRENVIK_INSTALL_DATA}
        PATTERN __pycache__ EXCLUDE PATTERN .snakemake EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/call.md DESTINATION ${BRENVIK_INSTALL_DOC})

# brenvik-call(1) and brenvik-prep(1) are made from the commands' --help, so
# they list every option each takes; brenvik(1) is written by hand.
set(COMMAND_MANPAGES)
function(command_manpage command summary)
  set(page ${CMAKE_BINARY_DIR}/man/brenvik-${command}.1)
  set(tail ${PROJECT_SOURCE_DIR}/docs/man/brenvik-${command}.1.tail)
  add_custom_command(OUTPUT ${page}
                     COMMAND ${PROJECT_SOURCE_DIR}/tools/manpage/command-manpage.sh $<TARGET_FILE:brenvik> ${command}
                             ${summary} ${tail} ${page}
                     DEPENDS brenvik ${PROJECT_SOURCE_DIR}/tools/manpage/command-manpage.sh ${tail}
                     COMMENT "brenvik-${command}(1) from brenvik ${command} --help" VERBATIM)
  set(COMMAND_MANPAGES ${COMMAND_MANPAGES} ${page} PARENT_SCOPE)
endfunction()
command_manpage(call "call the peaks of a ChIP sample against its control")
command_manpage(prep "turn the aligned reads of a ChIP sample and its control into a run directory")
add_custom_target(manpages ALL DEPENDS ${COMMAND_MANPAGES})
install(FILES ${PROJECT_SOURCE_DIR}/docs/man/brenvik.1 ${COMMAND_MANPAGES} DESTINATION ${BRENVIK_INSTALL_MAN})
install(FILES ${PROJECT_SOURCE_DIR}/tools/completion/brenvik.bash DESTINATION ${BRENVIK_INSTALL_COMPLETION}
        RENAME brenvik)

install(CODE "set(BRENVIK_OWN_TREES \"${BRENVIK_OWN_TREES}\")
include(\"${CMAKE_CURRENT_LIST_DIR}/end.cmake\")")
