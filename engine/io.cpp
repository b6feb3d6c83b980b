// Chromosome numbering (1..22, 23 = chrX, 24 = chrY, 25 = chrM) and the line
// skipper shared by every input reader.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "brenvik.h"

enum { CNAME_BYTES = 6 }; // "chr", at most two characters, the terminator

String toString(int num)
{
    if (num < 1 || num > 22) return NULL;
    String digits = (String)safe_malloc(3);
    memset(digits, 0, 3);
    if (num < 10) {
        digits[0] = (char)('0' + num);
    } else {
        digits[0] = (char)('0' + num / 10);
        digits[1] = (char)('0' + num % 10);
    }
    return digits;
}

String getCname(int cnum)
{
    if (cnum <= 0) return NULL;
    String name = (String)safe_malloc(CNAME_BYTES);
    strcpy(name, "chr");
    if (cnum <= 22) {
        String digits = toString(cnum);
        strcat(name, digits);
        free(digits);
    } else if (cnum == 23) {
        strcat(name, "X");
    } else if (cnum == 24) {
        strcat(name, "Y");
    } else if (cnum == 25) {
        strcat(name, "M");
    } else {
        free(name);
        return NULL;
    }
    return name;
}

static int inRunRange(int cnum)
{
    return cnum >= MIN_CNUM && cnum <= MAX_CNUM ? cnum : -1;
}

int getCnum(String cname)
{
    char chr[3];
    if (sscanf(cname, "chr%2[^.]", chr) != 1) return -1;
    int number;
    if (sscanf(chr, "%d", &number) == 1) return inRunRange(number);
    char ch;
    if (sscanf(chr, "%c", &ch) != 1) return -1;
    switch (ch) {
    case 'X': return inRunRange(23);
    case 'Y': return inRunRange(24);
    case 'M': return inRunRange(25);
    default: return -1;
    }
}

void getNewline(FILE* in)
{
    // Same effect as scanning "%39[^\n]" until it fails and then taking one
    // character: everything up to and including the next newline goes, and at
    // the end of the input nothing is consumed.
    int ch;
    do {
        ch = getc_unlocked(in);
    } while (ch != EOF && ch != '\n');
}
