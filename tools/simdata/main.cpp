// brenvik-simdata: `brenvik simulate` under the name the R package runs.
#include "simulate_command.h"

int main(int argc, char** argv) { return simulateCommand("brenvik-simdata", argc, argv); }
