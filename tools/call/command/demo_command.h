// brenvik demo: the R package's demo (simulated reads with planted regions,
// the call, recall and precision, the plots), run from the shell.
#pragma once

// argv[0] is "demo"; returns the exit status (the demo's own when it ran).
int runDemoCommand(int argc, char** argv);
