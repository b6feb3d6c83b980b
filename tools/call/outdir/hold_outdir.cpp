/*
 * Lets another process claim, hold and commit an output directory, steering it through standard
 * input and output.
 */
#include "hold_outdir.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "failure.h"
#include "interrupt.h"
#include "outdir.h"

int holdOutdir(int argc, char** argv)
{
    try {
        if (argc < 4) throw CallError("usage: brenvik hold-outdir DIR PARENT_PID NAME...");
        watchParent(std::atol(argv[2]));
        std::vector<std::string> names(argv + 3, argv + argc);
        // Lives inside the try block, so every way out destroys it before the process returns its
        // status.
        OutputDir out(argv[1], names, {}, "outdir");
        std::printf("ready\n");
        // Piped output is buffered; unflushed, the other program would wait for "ready" while this
        // one waits for its line.
        std::fflush(stdout);
        std::string line;
        if (!std::getline(std::cin, line) || line != "commit") return 1;  // given up: the destructor cleans up
        out.commit(names);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brenvik hold-outdir: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
