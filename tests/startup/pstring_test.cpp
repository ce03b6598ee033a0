// Length-prefixed strings: the driver's name goes to the host in this form
// and comes back from a resident copy through the far conversion.
#include <gtest/gtest.h>

#include <string.h>

#include "startup/pstring.h"
#include "platform/sim/sim.h"

TEST(Pstring, CtopPrefixesTheLengthAndKeepsTheTerminator)
{
    char p[17];
    memset(p, 0x55, sizeof p);
    strctop(p, "KAVIX");
    EXPECT_EQ(0, memcmp(p, "\x05KAVIX\0", 7));
    EXPECT_EQ(p[7], 0x55);  // nothing written past the terminator

    char big[300];
    char src[300];
    memset(src, 'x', 259);
    src[259] = 0;
    strctop(big, src);
    EXPECT_EQ((uint8_t)big[0], 259 & 0xFF);  // the length's low 8 bits
}

TEST(Pstring, PtocWritesExactlyTheLengthInBytes)
{
    char zeros[16] = {0};
    strptoc(zeros, "\x05KAVIX");
    EXPECT_STREQ(zeros, "KAVIX");  // the terminator is the buffer's own

    char filled[16];
    memset(filled, '#', sizeof filled);
    strptoc(filled, "\x05KAVIX");
    EXPECT_EQ(0, memcmp(filled, "KAVIX#", 6));  // no terminator written

    // A zero inside the length: zero bytes up to the full length.
    memset(filled, '#', sizeof filled);
    strptoc(filled, "\x06"
                    "AB\0CDE");
    EXPECT_EQ(0, memcmp(filled, "AB\0\0\0\0#", 7));

    memset(filled, '#', sizeof filled);
    strptoc(filled, "\x00KAVIX");
    EXPECT_EQ(filled[0], '#');  // length 0 writes nothing
}

TEST(Pstring, FarVersionsMatchTheNearOnesAnywhereInMemory)
{
    sim::power_on();
    farptr src = make_far(0x7000, 0x0010);
    farptr dst = make_far(0x7100, 0x0FFF);
    sim::poke_bytes(far_linear(src), "RADIOFAX", 9);
    _fstrctop(dst, src);
    EXPECT_EQ(sim::peekb(far_linear(dst)), 8);
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(sim::peekb(far_linear(dst) + 1 + k), (uint8_t) "RADIOFAX"[k]);
    EXPECT_EQ(sim::peekb(far_linear(dst) + 9), 0);

    farptr out = make_far(0x7200, 0x0000);
    for (int k = 0; k < 12; k++)
        sim::pokeb(far_linear(out) + k, '#');
    sim::poke_bytes(far_linear(src),
                    "\x06"
                    "AB\0CDE",
                    7);
    _fstrptoc(out, src);
    const uint8_t want[] = {'A', 'B', 0, 0, 0, 0, '#'};
    for (int k = 0; k < 7; k++)
        EXPECT_EQ(sim::peekb(far_linear(out) + k), want[k]) << k;
}
