// The blank masks of every implementation against the byte classes, byte
// value by byte value and lane by lane: the build uses one implementation,
// so the other is checked here or nowhere.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "blanks.h"
#include "blanks_portable.h"

namespace {

using blanks::Blank;

// Asks the predicate about all 256 byte values, so an extra member shows up as clearly as a
// missing one.
std::set<int> membersOf(bool (*is)(unsigned char))
{
    std::set<int> members;
    for (int c = 0; c < 256; c++)
        if (is(static_cast<unsigned char>(c))) members.insert(c);
    return members;
}

TEST(Blanks, TheClassesHoldExactlyTheirBytes)
{
    EXPECT_EQ(membersOf(blanks::isBlank<Blank::WHITE>), (std::set<int>{'\t', '\n', '\v', '\f', '\r', ' '}));
    EXPECT_EQ(membersOf(blanks::isBlank<Blank::FIELD_BREAK>), (std::set<int>{'\t', '\r', ' '}));
}

// One row of function pointers per implementation. Each function looks at 16 bytes and returns a
// mask in which bit k stands for byte k.
struct Implementation {
    const char* name;
    unsigned (*white)(const unsigned char*);
    unsigned (*field)(const unsigned char*);
    unsigned (*byte)(const unsigned char*, unsigned char);
};

// The second row exists only where the compiler targets SSE2; elsewhere the loops below run over
// the portable row alone.
const Implementation IMPLEMENTATIONS[] = {
    {"portable", blanks::portable::blankBits16<Blank::WHITE>, blanks::portable::blankBits16<Blank::FIELD_BREAK>,
     blanks::portable::byteBits16},
#if defined(__SSE2__)
    {"sse2", blanks::sse2::blankBits16<Blank::WHITE>, blanks::sse2::blankBits16<Blank::FIELD_BREAK>,
     blanks::sse2::byteBits16},
#endif
};

TEST(Blanks, EveryByteInEveryLane)
{
    for (const Implementation& impl : IMPLEMENTATIONS) {
        SCOPED_TRACE(impl.name);
        for (int c = 0; c < 256; c++) {
            const unsigned char u = static_cast<unsigned char>(c);
            for (unsigned k = 0; k < 16; k++) {
                unsigned char bytes[16];
                // The filler 'x' is in neither blank class, so only lane k can set a bit in the
                // two class masks.
                std::memset(bytes, 'x', sizeof bytes);
                bytes[k] = u;
                // The bool widens to 0 or 1 and moves to lane k: a space in lane 3 must give
                // exactly 8, any non-blank 0.
                ASSERT_EQ(impl.white(bytes), unsigned{blanks::isBlank<Blank::WHITE>(u)} << k) << c << " at " << k;
                ASSERT_EQ(impl.field(bytes), unsigned{blanks::isBlank<Blank::FIELD_BREAK>(u)} << k) << c << " at " << k;
                ASSERT_EQ(impl.byte(bytes, '\n'), unsigned{u == '\n'} << k) << c << " at " << k;
                // Here the byte sought is the one planted, so the filler matches too when u is 'x'
                // and all 16 bits are expected.
                ASSERT_EQ(impl.byte(bytes, u), (1u << k) | (u == 'x' ? 0xFFFFu : 0)) << c << " at " << k;
            }
        }
    }
}

TEST(Blanks, SixtyFourBytesInOneMask)
{
    std::mt19937 random(9);
    // The last two characters have their high bit set, which checks that bytes above 127 are not
    // taken for blanks. The modulus below uses the size less one to leave out the terminating nul.
    const char alphabet[] = "\t\n\v\f\r ab09\x80\xff";
    for (int round = 0; round < 50; round++) {
        unsigned char bytes[64];
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(alphabet[random() % (sizeof alphabet - 1)]);
        uint64_t white = 0, field = 0;
        for (int k = 0; k < 64; k++) {
            // Widened to 64 bits before the shift, since k runs to 63 and would exceed a 32-bit
            // operand.
            white |= uint64_t{blanks::isBlank<Blank::WHITE>(bytes[k])} << k;
            field |= uint64_t{blanks::isBlank<Blank::FIELD_BREAK>(bytes[k])} << k;
        }
        ASSERT_EQ(blanks::blankBits64<Blank::WHITE>(bytes), white);
        ASSERT_EQ(blanks::blankBits64<Blank::FIELD_BREAK>(bytes), field);
    }
}

} // namespace
