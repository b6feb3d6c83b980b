// brenvik-prep: `brenvik prep` under the name scripts and the R package run.
#include "prep_command.h"

int main(int argc, char** argv) { return prepCommand("brenvik-prep", argc, argv); }
