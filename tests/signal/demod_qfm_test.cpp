// Quadrature FM reception (16-bit): clean tones at 43200 samples per second.
#include "fixture.h"
#include "session/session.h"
#include "tests/signal/reference_hooks.h"

#include <math.h>

#include <algorithm>

typedef Signal QfmReception;

struct Range {
    int lo = 1 << 30, hi = -(1 << 30);
    void add(int f)
    {
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
};

// Readings of a tone over phases and read positions; `edges` collects the
// positions whose average takes entries at the ends of the arrays.
static Range reading(double hz, double amplitude, Range *edges = nullptr)
{
    Range mid;
    for (int p = 0; p < 8; p++) {
        sig::fill16(0, 0, sig::tone(hz, amplitude, p * M_PI / 4));
        processqfm16(sig::current16());
        for (int16_t at = 0; at < 1500; at++) {
            session.currentloc = at;
            int f = qfm16_frequency(session);
            if (edges && (at < 2 || at > 1496))
                edges->add(f);
            else
                mid.add(f);
        }
    }
    return mid;
}

TEST_F(QfmReception, ReadsTwoToFourPercentHighAtUsualLevels)
{
    for (double a : {5000.0, 30000.0}) {
        for (double hz :
             {1000.0, 1200.0, 1500.0, 1700.0, 1900.0, 2100.0, 2300.0, 2500.0}) {
            Range r = reading(hz, a);
            EXPECT_GE(r.lo, hz * 1.02) << a << " " << hz;
            EXPECT_LE(r.hi, hz * 1.05) << a << " " << hz;
        }
        Range r1500 = reading(1500, a);
        EXPECT_GE(r1500.lo, 1535) << a;
        EXPECT_LE(r1500.hi, 1570) << a;
        Range r2300 = reading(2300, a);
        EXPECT_GE(r2300.lo, 2365) << a;
        EXPECT_LE(r2300.hi, 2395) << a;
    }
}

TEST_F(QfmReception, ReadsWithinAboutOnePercentAtAmplitude1000)
{
    for (double hz : {1000.0, 1200.0, 1500.0, 1900.0, 2300.0}) {
        Range r = reading(hz, 1000);
        EXPECT_GE(r.lo, hz * 0.985) << hz;
        EXPECT_LE(r.hi, hz * 1.015) << hz;
    }
    Range r1500 = reading(1500, 1000);
    EXPECT_GE(r1500.lo, 1490);
    EXPECT_LE(r1500.hi, 1525);
}

// Small products shifted right become -1 rather than 0, which pulls weak
// tones down to a few hundred hertz whatever their frequency.
TEST_F(QfmReception, WeakTonesNoLongerFollowTheFrequency)
{
    for (double a : {50.0, 100.0}) {
        for (double hz : {1100.0, 1500.0, 1900.0, 2300.0}) {
            Range r = reading(hz, a);
            EXPECT_GE(r.lo, 300) << a << " " << hz;
            EXPECT_LE(r.hi, 410) << a << " " << hz;
        }
    }
    for (double hz : {1100.0, 1500.0, 1900.0, 2300.0})
        EXPECT_LT(reading(hz, 200).hi, hz * 0.75) << hz;
}

// Near 1550 Hz the quadrature channel's gain is 1.08: louder than about
// 30400 it wraps in 16 bits.  At 2300 Hz the gain is below 1 and even full
// scale still fits.
TEST_F(QfmReception, OverloadBreaksTheReadingWhereTheGainPeaks)
{
    Range loud = reading(1500, 30500);
    EXPECT_LT(loud.hi, 1460);
    EXPECT_LT(loud.lo, 1300);
    EXPECT_LT(reading(1500, 32767).hi, 1000);
    Range full = reading(2300, 32767);
    EXPECT_GE(full.lo, 2365);
    EXPECT_LE(full.hi, 2395);
}

// The three entries at each end of the arrays lack neighbours for the
// derivative; the readings that use them stay with the rest.
TEST_F(QfmReception, ReadingsAtTheBlockEdgesAgreeWithTheMiddle)
{
    for (double hz : {1000.0, 1500.0, 1900.0, 2300.0, 2500.0}) {
        Range edges;
        Range mid = reading(hz, 5000, &edges);
        EXPECT_GE(edges.lo, mid.lo - hz * 0.01) << hz;
        EXPECT_LE(edges.hi, mid.hi + hz * 0.01) << hz;
    }
}

// The plain per-position form of the preparation (all six arrays in
// ref::, its walk idle without a data rate) over the block just filled.
static void plain_arrays()
{
    int32_t rate10 = session.datarate10;
    session.datarate10 = 0;
    ref::demodqfm16(session, (void *)sig::current16());
    session.datarate10 = rate10;
}

TEST_F(QfmReception, AveragesTheFiftyPositionsUpToTheReadPosition)
{
    // Entry j is position j - 50: at read position loc the reading averages
    // entries loc + 1 ... loc + 50, and (S * 700 / 50) >> 10 scales the sum,
    // rounding down.  A step in frequency and noise make every sum differ.
    struct {
        const char *name;
        sig::Wave w;
    } cases[] = {
        {"step",
         [](int64_t n) {
             return 9000 *
                    sin(2 * M_PI * (n < 700 ? 1200.0 : 2200.0) * n / 43200);
         }},
        {"noise",
         [](int64_t n) { return (double)(int16_t)(n * 2654435761u >> 16); }},
    };
    for (const auto &c : cases) {
        sig::fill16(0, 0, c.w);
        processqfm16(sig::current16());
        plain_arrays();
        for (int16_t at = -1; at < 1500; at++) {
            int32_t sum = 0;
            for (int i = 1; i <= 50; i++)
                sum += ref::freq[at + i];
            session.currentloc = at;
            ASSERT_EQ(qfm16_frequency(session),
                      (int16_t)floor(sum * 700.0 / 50 / 1024))
                << c.name << " " << at;
        }
    }
}

TEST_F(QfmReception, SilenceReadsZero)
{
    sig::fill16(0, 0, sig::level(0));
    processqfm16(sig::current16());
    for (int16_t at = -1; at < 1500; at++) {
        session.currentloc = at;
        ASSERT_EQ(qfm16_frequency(session), 0) << at;
    }
    session.currentloc = 700;
    session.rxmode = 1;
    demodsample_qfm16(session);
    EXPECT_EQ(session.currentvalue, 0);
    session.rxmode = -2;
    demodsample_qfm16(session);
    EXPECT_EQ(session.currentvalue, 3);
}

TEST_F(QfmReception, BothChannelsAtTheirMostNegativeStillDivide)
{
    // At position 700 the centre sample is -32768 and the filter's output
    // just reaches -32768: the sum of squares wraps to -2^31, and the
    // divisor becomes -32767 rather than 0.
    sig::fill16(0, 0, sig::level(0));
    int16_t *x = sig::block16(0);
    const int m = 700 - 13;
    x[m] = -32768;
    x[m + 1] = -32768;
    x[m - 1] = 32767;
    x[m + 3] = 27921;
    plain_arrays();
    const int j = 700 + 50;
    EXPECT_EQ(ref::ich[j], -32768);
    EXPECT_EQ(ref::qch[j], -32768);
    EXPECT_EQ(ref::ampl[j], -32768);
    int32_t d = (((int32_t)ref::qch[j] * ref::ichdt[j]) >> 13) -
                (((int32_t)ref::ich[j] * ref::qchdt[j]) >> 13);
    EXPECT_EQ(ref::freq[j], (int16_t)((d * 512) / -32767));
    // The driver reads that entry's frequency in the windows that hold it.
    processqfm16(sig::current16());
    for (int16_t at = 700 - 50; at < 700; at++) {
        int32_t sum = 0;
        for (int i = 1; i <= 50; i++)
            sum += ref::freq[at + i];
        session.currentloc = at;
        ASSERT_EQ(qfm16_frequency(session), (sum * 14) >> 10) << at;
    }
}

TEST_F(QfmReception, HookMapsTheToneThroughTheValueTable)
{
    session.datarate10 = 12000;
    // 1900 Hz at amplitude 5000 reads 1960 ... 1972 Hz: values 147 ... 151.
    std::vector<uint8_t> values =
        sig::receive16(demodqfm16, 4, sig::tone(1900, 5000));
    ASSERT_GT(values.size(), 160u);
    for (uint8_t v : values) {
        ASSERT_GE(v, 147);
        ASSERT_LE(v, 151);
    }
}
