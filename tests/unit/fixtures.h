// Small fixtures shared by the unit tests: input streams built from text and a
// configuration block set to a known state.
#ifndef BRENVIK_TEST_FIXTURES_H
#define BRENVIK_TEST_FIXTURES_H

#include <cstdio>
#include <string>

#include "brenvik.h"

// A real temporary stream holding `content`, positioned at its start.
FILE* streamOf(const std::string& content);

// Everything left in `in` from its current position.
std::string restOf(FILE* in);

// Sets every configuration variable to a small, valid run (thresholds 1..5,
// chromosomes 1..25, 10 windows of 1000 bases, START 1, STOP -1) and derives
// the dependent values; tests then change what they need.
void setTestConfig();

// Recomputes N_THRESHES, N_CHRS and N_BINS after a test changed the block.
void deriveConfig();

#endif
