// Zero-crossing FM reception (8-bit) and the frequency-to-value tables.
#include "fixture.h"
#include "session/session.h"

#include <math.h>

// Checks the 8-bit receiver, which turns the spacing of zero crossings into a frequency and the
// frequency into a byte. The tests write a wave into the sample block, set the read position in
// the shared session, then ask for the frequency alone or for the value of a full demodulation
// step. The reading depends on the global realsamplerate, in tenths of a hertz, so tests that
// expect exact frequencies set it first. The last test runs the whole hook and looks at the values
// it delivers.
typedef Signal FmReception;

// n modulo m, also for the history's negative sample indices.
static int64_t mod(int64_t n, int64_t m)
{
    // In C++ the remainder keeps the sign of n: for n = -3, m = 20 it is -3, adding 20 gives 17.
    // The second remainder brings non-negative n back into range, 5 to 25 to 5.
    return ((n % m) + m) % m;
}

TEST_F(FmReception, FrequencyToValueTables)
{
    // Bands include their upper limit: 1050 still gives 3 in the second column, 1051 gives 2.
    // Above 1500 Hz the first column climbs 0.32 per hertz, truncated: 1513 gives 4.16, so 4.
    struct Case {
        int16_t f;
        uint8_t first, second;
    } cases[] = {
        {-500, 0, 3},     {0, 0, 3},        {1050, 0, 3},      {1051, 0, 2},
        {1150, 0, 2},     {1151, 0, 0},     {1250, 0, 0},      {1251, 0, 1},
        {1350, 0, 1},     {1351, 0, 3},     {1499, 0, 3},      {1500, 0, 3},
        {1501, 0, 3},     {1504, 1, 3},     {1513, 4, 7},      {1900, 128, 123},
        {2299, 255, 247}, {2300, 255, 255}, {10800, 255, 255},
    };
    for (const auto &c : cases) {
        session.rxmode = 1;
        EXPECT_EQ(getvalue(c.f, session.rxmode), c.first) << c.f;
        session.rxmode = -1;
        EXPECT_EQ(getvalue(c.f, session.rxmode), c.first) << c.f;
        // Values from 1500 Hz up have both low bits set in this mode (3, 7, 123, 247, 255), so
        // they can't be confused with the band codes 0, 1 and 2.
        session.rxmode = -2;
        EXPECT_EQ(getvalue(c.f, session.rxmode), c.second) << c.f;
    }
}

// Period 20 samples: ten of 200, ten of 56, starting `shift` samples into it.
static sig::Wave square(int shift)
{
    return [=](int64_t n) { return mod(n + shift, 20) < 10 ? 72.0 : -72.0; };
}

TEST_F(FmReception, SquareWaveCrossingsLieHalfwayBetweenSamples)
{
    realsamplerate = 432000;
    for (int shift = 0; shift < 20; shift++) {
        sig::fill8(0, 0, square(shift));
        // Steps of 7 share no factor with the period of 20, so the read position meets every phase
        // of the wave.
        for (int16_t at = 0; at < 1500; at += 7) {
            session.currentloc = at;
            ASSERT_EQ(fm8_frequency(session, sig::current8()), 2160)
                << shift << " at " << at;
            // 43200 / 20 = 2160 Hz lies 660 Hz above 1500, and 660 * 0.32 = 211.2 truncates to
            // 211.
            session.rxmode = 0;
            demodsample_fm8(session, sig::current8());
            ASSERT_EQ(session.currentvalue, 211);
            session.rxmode = -2;
            demodsample_fm8(session, sig::current8());
            ASSERT_EQ(session.currentvalue, 203);
        }
    }
}

TEST_F(FmReception, NoFrequencyWithoutTwoCrossings)
{
    realsamplerate = 432000;
    struct Case {
        const char *what;
        sig::Wave w;
    } cases[] = {
        {"silence", sig::level(0)},
        {"a level above the line", sig::level(50)},
        {"a level below the line", sig::level(-90)},
        {"one crossing", [](int64_t n) { return n < 1000 ? -50.0 : 50.0; }},
        {"a square between the line and below it",
         [](int64_t n) { return mod(n, 20) < 10 ? 0.0 : -72.0; }},
        {"short excursions across the line",
         [](int64_t n) {
             // Five high samples separate dips of one and two samples; runs that short must not
             // count as crossings.
             int64_t m = mod(n, 13);
             return m == 0 || (m == 6 || m == 7) ? -60.0 : 60.0;
         }},
    };
    for (const auto &c : cases) {
        sig::fill8(0, 0, c.w);
        session.currentloc = 1020;
        EXPECT_EQ(fm8_frequency(session, sig::current8()), 0) << c.what;
        session.rxmode = 0;
        demodsample_fm8(session, sig::current8());
        EXPECT_EQ(session.currentvalue, 0) << c.what;
        // A frequency of 0 falls into the lowest band, which this mode codes as 3 instead of 0.
        session.rxmode = -2;
        demodsample_fm8(session, sig::current8());
        EXPECT_EQ(session.currentvalue, 3) << c.what;
    }
}

TEST_F(FmReception, ShortExcursionsDoNotDisturbTheReading)
{
    realsamplerate = 432000;
    // The square wave with a two-sample dip in every high half and a
    // two-sample spike in every low half.
    auto dipped = [](int64_t n) {
        // Counting each change of sign would find six crossings a period instead of two.
        int64_t m = mod(n, 20);
        if (m == 4 || m == 5)
            return -72.0;
        if (m == 14 || m == 15)
            return 72.0;
        return m < 10 ? 72.0 : -72.0;
    };
    sig::fill8(0, 0, dipped);
    for (int16_t at = 100; at < 1500; at += 11) {
        session.currentloc = at;
        ASSERT_EQ(fm8_frequency(session, sig::current8()), 2160) << at;
    }
}

// Clean sine tones of amplitude 100 about 128 read within 3 Hz at any phase
// and read position (the block clock matches realsamplerate).
TEST_F(FmReception, SineTonesReadWithinThreeHertz)
{
    realsamplerate = 432000;
    for (double hz :
         {1100.0, 1200.0, 1300.0, 1500.0, 1700.0, 1900.0, 2100.0, 2300.0}) {
        // Keeps the largest error over 16 phases and 1500 positions, so a failure reports the
        // worst case of the tone.
        int worst = 0;
        for (int p = 0; p < 16; p++) {
            sig::fill8(0, 0, sig::tone(hz, 100, p * M_PI / 8));
            for (int16_t at = 0; at < 1500; at++) {
                session.currentloc = at;
                int err =
                    abs(fm8_frequency(session, sig::current8()) - (int)hz);
                if (err > worst)
                    worst = err;
            }
        }
        EXPECT_LE(worst, 3) << hz << " Hz";
    }
}

TEST_F(FmReception, ReadingScalesWithTheCalibratedRate)
{
    // The same samples read as taken at 44000 Hz instead of 43200 Hz.
    sig::fill8(0, 0, square(3));
    session.currentloc = 800;
    realsamplerate = 432000;
    EXPECT_EQ(fm8_frequency(session, sig::current8()), 2160);
    // The block is not refilled: the rate is applied when reading, and 44000 / 20 = 2200.
    realsamplerate = 440000;
    EXPECT_EQ(fm8_frequency(session, sig::current8()), 2200);
}

TEST_F(FmReception, HookPutsOneValuePerStepIntoTheQueue)
{
    // 1200 values per second: four blocks of 1500 samples last about 0.139 s and give some 166
    // values.
    session.datarate10 = 12000;
    std::vector<uint8_t> values =
        sig::receive8(demodfm8, 4, sig::tone(1900, 100));
    ASSERT_GT(values.size(), 160u);
    // 1900 Hz at 43200 samples read as taken at 43210.4: value 128 or 129.
    for (uint8_t v : values)
        ASSERT_NEAR(v, 128, 1);
}
