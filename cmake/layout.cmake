# Where an install puts each part, relative to the prefix.  The command finds
# the rest from its own location through these, never through the checkout,
# so a prefix can be staged (DESTDIR) or moved whole.
set(BRENVIK_INSTALL_BIN bin)
set(BRENVIK_INSTALL_PARTS lib/brenvik)          # brenvik-prep, brenvik-simdata, the engine's libraries
set(BRENVIK_INSTALL_RLIB lib/R/site-library)     # the R package; on R's own search path for /usr and /usr/local
set(BRENVIK_INSTALL_DATA share/brenvik)          # the workflow
set(BRENVIK_INSTALL_DOC share/doc/brenvik)
set(BRENVIK_INSTALL_MAN share/man/man1)
set(BRENVIK_INSTALL_COMPLETION share/bash-completion/completions)
