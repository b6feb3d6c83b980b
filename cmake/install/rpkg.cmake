# Installs the R package from a copy of its sources (the checkout's rpkg/
# stays untouched) into the prefix's R library, without an engine of its
# own, and lists its files in the install's manifest.
set(library "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${BRENVIK_RPKG_LIBRARY}")
string(RANDOM LENGTH 8 tag)
set(stage "${CMAKE_CURRENT_BINARY_DIR}/rpkg-install-${tag}")
file(MAKE_DIRECTORY "${stage}" "${library}")
file(COPY "${BRENVIK_RPKG_SOURCE}/" DESTINATION "${stage}/brenvik"
     PATTERN native EXCLUDE PATTERN engine EXCLUDE)
message(STATUS "Installing the R package: ${library}/brenvik")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=BRENVIK_BUILD BRENVIK_ENGINE=none
                        ${BRENVIK_R} CMD INSTALL --no-multiarch -l "${library}" "${stage}/brenvik"
                RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
file(REMOVE_RECURSE "${stage}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "R CMD INSTALL of the R package failed:\n${said}")
endif()
file(GLOB_RECURSE files "${library}/brenvik/*")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES ${files})
