/*
 * Blocks the calling thread at a matching point until the gate file reaches its end or, when no
 * gate opens, until a signal ends the process.
 */
#include "test_hold.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

void holdIfAsked(const std::string& point)
{
    static const char* const hold = std::getenv("BRENVIK_TEST_HOLD");
    if (hold == nullptr || *hold == '\0' || point.rfind(hold, 0) != 0) return;
    std::fprintf(stderr, "held at %s\n", hold);
    std::fflush(stderr);
    const char* gate = std::getenv("BRENVIK_TEST_GATE");
    int fd = gate != nullptr ? ::open(gate, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0)
        for (;;) ::pause();  // the stop signal's watcher ends the process
    char byte;
    // The bytes are ignored; read returns 0 once the last writer has closed the FIFO.
    while (::read(fd, &byte, 1) > 0) {
    }
    ::close(fd);
}
