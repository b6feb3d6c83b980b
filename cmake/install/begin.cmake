# First step of the install: the shared directories it is about to make,
# noted before any file goes in.  A reinstall keeps what the earlier install
# made, from its manifest.
set(BRENVIK_ROOT "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(BRENVIK_MADE_DIRS "")
if(NOT IS_DIRECTORY "${BRENVIK_ROOT}")
  list(APPEND BRENVIK_MADE_DIRS ".")  # the prefix itself
endif()
foreach(dir ${BRENVIK_SHARED_DESTINATIONS})
  while(dir AND NOT dir STREQUAL ".")
    if(NOT IS_DIRECTORY "${BRENVIK_ROOT}/${dir}")
      list(APPEND BRENVIK_MADE_DIRS "${dir}")
    endif()
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()
if(EXISTS "${BRENVIK_ROOT}/${BRENVIK_MANIFEST}")
  file(STRINGS "${BRENVIK_ROOT}/${BRENVIK_MANIFEST}" earlier REGEX "^d\t")
  foreach(line ${earlier})
    string(SUBSTRING "${line}" 2 -1 dir)
    list(APPEND BRENVIK_MADE_DIRS "${dir}")
  endforeach()
endif()
