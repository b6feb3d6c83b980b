# Installs the R package, its vignette built with this build's engine, into
# the prefix's R library without an engine of its own (it runs the installed
# command), and lists its files in the install's manifest.
set(library "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${BRENVIK_RPKG_LIBRARY}")
file(MAKE_DIRECTORY "${library}")
message(STATUS "Installing the R package: ${library}/brenvik")
execute_process(COMMAND "${BRENVIK_RPKG_INSTALL}" "${BRENVIK_BUILD_DIR}" "${library}" --no-engine
                RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "installing the R package failed:\n${said}")
endif()
file(GLOB_RECURSE files "${library}/brenvik/*")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES ${files})
