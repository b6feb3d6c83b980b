// The fatal error, the system's only way of giving up, and allocation that
// never hands a null block to its caller.
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <string>

#include "beside.h"
#include "brenvik.h"

void fatal(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    if (beside::holding()) { // reading ahead: the pipeline ends the run when it gets there
        va_list again;
        va_copy(again, args);
        std::string message((size_t)std::max(0, vsnprintf(NULL, 0, format, args)), '\0');
        vsnprintf(&message[0], message.size() + 1, format, again);
        va_end(again);
        va_end(args);
        beside::park(message);
    }
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
    exit(1); // the normal exit path flushes the output files and a redirected stdout
}

void* safe_malloc(size_t size)
{
    void* block = malloc(size);
    if (block == NULL) fatal("safe_malloc: Out of memory");
    return block;
}

void* safe_realloc(void* ptr, size_t size)
{
    void* block = realloc(ptr, size);
    if (block == NULL) fatal("safe_realloc: Out of memory");
    return block;
}
