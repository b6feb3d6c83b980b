// `brenvik describe`: the names and values the R package and the workflow
// must agree with, one `key<TAB>value` line each, read from their one home
// in this code; their tests compare them with their own.
#ifndef BRENVIK_CALL_DESCRIBE_H
#define BRENVIK_CALL_DESCRIBE_H

#include <cstdio>

void describe(FILE* out);

#endif
