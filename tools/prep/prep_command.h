// `brenvik prep` (also run as brenvik-prep): aligned reads of a ChIP sample
// and its control in, a run directory for the engine out.
#ifndef BRENVIK_PREP_PREP_COMMAND_H
#define BRENVIK_PREP_PREP_COMMAND_H

// `program` names the command in its messages; argv[0] is the command's
// name.  Returns the exit status.
int prepCommand(const char* program, int argc, char** argv);

#endif
