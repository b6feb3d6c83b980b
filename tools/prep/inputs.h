// Every input file is opened here, through htslib, with its failures named.
// A path that is no regular file (a pipe, a process substitution, /dev/stdin)
// can be read only once, yet its format and an alignment header are looked
// at before its records are read: such a stream stays open from its first
// opening to the end of its reading, and every opening in between gets the
// same handle, with nothing consumed but what was handed out.
#ifndef BRENVIK_PREP_INPUTS_H
#define BRENVIK_PREP_INPUTS_H

#include <string>

#include <htslib/hts.h>
#include <htslib/sam.h>

// Throws naming the file when it cannot be opened, is binary data of no
// format htslib reads, or is a stream whose reading has ended already.
htsFile* openInput(const std::string& path);

// Done with `fp`.  `read_through`: its records were read, so a stream is
// closed for good; otherwise a stream is kept for its next opening.
void closeInput(htsFile* fp, bool read_through);

// The alignment header, the caller's to destroy: a stream's header is read
// once and a copy handed to every caller.  Null when it cannot be read.
sam_hdr_t* readInputHeader(htsFile* fp);

#endif
