# Locates the R host's runtime library (libR.so) through R itself.
find_program(R_EXECUTABLE R REQUIRED)
execute_process(COMMAND ${R_EXECUTABLE} RHOME OUTPUT_VARIABLE R_HOME OUTPUT_STRIP_TRAILING_WHITESPACE)
find_library(R_LIBRARY R PATHS ${R_HOME}/lib NO_DEFAULT_PATH REQUIRED)
find_program(RSCRIPT_EXECUTABLE Rscript REQUIRED)
message(STATUS "R runtime: ${R_LIBRARY}")
