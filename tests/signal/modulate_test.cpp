// The transmit hooks: AM on the 2400 Hz carrier and FM tones.
#include "fixture.h"
#include "session/session.h"

#include <algorithm>

typedef Signal Modulation;

// The carrier entry of the j-th sample after a transmit start.
static int16_t carrier(int32_t step, int j)
{
    int64_t phase = -(int64_t)step * (j + 1);
    phase = ((phase % 3600000) + 3600000) % 3600000;
    return outsignal[phase / 10000];
}

static void queue_values(int n, uint8_t v)
{
    for (int i = 0; i < n; i++)
        enqueueb(session.queue, v);
}

static std::vector<double> around_zero(const std::vector<uint8_t> &s)
{
    std::vector<double> out;
    for (uint8_t x : s)
        out.push_back(x - 128.0);
    return out;
}

static std::vector<double> as_double(const std::vector<int16_t> &s)
{
    return std::vector<double>(s.begin(), s.end());
}

// What a transmission plays, from a start of the pacing on, whatever the
// blocks: value k lasts up to sample ((k + 1) realsamplerate - 1) / pace
// (its share of realsamplerate / pace samples, one more where the carried
// fraction says so), each sample on the carrier moved on by the value's
// phase step.  `sample` forms a sample from the value and the carrier's
// table entry.
template <typename Sample, typename StepOf, typename SampleOf>
static std::vector<Sample> paced(const std::vector<uint8_t> &values,
                                 size_t samples, int32_t pace, StepOf step_of,
                                 SampleOf sample, int64_t phase = 0)
{
    std::vector<Sample> out;
    size_t k = 0;
    while (out.size() < samples) {
        int64_t end = ((int64_t)(k + 1) * realsamplerate - 1) / pace;
        while ((int64_t)out.size() < end && out.size() < samples) {
            phase =
                ((phase - step_of(values[k])) % 3600000 + 3600000) % 3600000;
            out.push_back(sample(values[k], outsignal[phase / 10000]));
        }
        k++;
    }
    return out;
}

static int32_t fm_tone_step(uint8_t v)
{
    return ((46800 * v + 5400000) / samplerate) * 1000;
}

// Every value lasts its share across every block boundary, at every rate:
// the value in progress when a block ends goes on in the next block for the
// samples it is still owed.  Tones (or amplitudes) change with every value,
// so a value cut short or lengthened shows in the samples.
TEST_F(Modulation, EveryValueLastsItsShareAcrossTheBlocks)
{
    struct Case {
        const char *name;
        hookptr hook;
        bool sixteen, fm;
        int32_t rate10;
    } cases[] = {
        {"modfm16", modfm16, true, true, 20},
        {"modfm16", modfm16, true, true, 100},
        {"modfm16", modfm16, true, true, 300},
        {"modfm16", modfm16, true, true, 1000},
        {"modfm16", modfm16, true, true, 12000},
        {"modfm16", modfm16, true, true, 48000},
        {"modfm8", modfm8, false, true, 48000},
        {"modam16", modam16, true, false, 48000},
        {"modam8", modam8, false, false, 48000},
    };
    for (const Case &c : cases) {
        calibrated(c.sixteen ? 1 : 0, 0);
        session.datarate10 = c.rate10;
        // Enough blocks for three values at the slowest rate.
        const int blocks = 45;
        std::vector<uint8_t> values;
        for (int k = 0; values.size() < (size_t)blocks * 1500; k++)
            values.push_back((uint8_t)(c.fm ? k * 23 % 64 : 10 + k % 5 * 10));
        size_t queued = 0;
        auto refill = [&] {
            while (queue_items(session.queue) < 599)
                enqueueb(session.queue, values[queued++]);
        };
        size_t n = (size_t)blocks * 1500;
        std::string what = std::string(c.name) + " at " +
                           std::to_string(c.rate10 / 10) + " values/s";
        if (c.sixteen) {
            std::vector<int16_t> got = sig::transmit16(c.hook, blocks, refill);
            std::vector<int16_t> want =
                c.fm ? paced<int16_t>(
                           values, n, c.rate10, fm_tone_step,
                           [](uint8_t, int16_t w) { return (int16_t)(w * 10); })
                     : paced<int16_t>(
                           values, n, 48000, [](uint8_t) { return AddPhase; },
                           [](uint8_t v, int16_t w) {
                               return (int16_t)(v * w / 7);
                           });
            for (size_t j = 0; j < n; j++)
                ASSERT_EQ(got[j], want[j])
                    << what << ", block " << j / 1500 << " sample " << j % 1500;
        } else {
            std::vector<uint8_t> got = sig::transmit8(c.hook, blocks, refill);
            std::vector<uint8_t> want =
                c.fm ? paced<uint8_t>(values, n, 48000, fm_tone_step,
                                      [](uint8_t, int16_t w) {
                                          return (uint8_t)(w / 25 + 128);
                                      })
                     : paced<uint8_t>(
                           values, n, 48000, [](uint8_t) { return AddPhase; },
                           [](uint8_t v, int16_t w) {
                               return (uint8_t)(v * w / 1792 + 128);
                           });
            for (size_t j = 0; j < n; j++)
                ASSERT_EQ(got[j], want[j])
                    << what << ", block " << j / 1500 << " sample " << j % 1500;
        }
    }
}

// After AM's silent block (300 values or fewer queued) the value the block
// before cut off is dropped: the next block starts afresh with the next
// value, paced as at a transmit start, on the carrier where it was.
TEST_F(Modulation, AmStartsAfreshAfterItsSilentBlock)
{
    std::vector<uint8_t> values;
    for (int k = 0; k < 599; k++)
        values.push_back((uint8_t)(10 + k % 5 * 10));
    sig::enqueue_all(values);
    modam16(session, sig::block16(0));
    ASSERT_GT(session.txphase1, 48000) << "the 167th value is owed samples";
    int32_t phase = session.txphase;
    reset_queue(session.queue);
    queue_values(300, 40);
    card.ch16.curblock = 1;
    modam16(session, sig::block16(1));
    EXPECT_EQ(session.txphase, phase);
    std::vector<uint8_t> next(values.begin() + 200, values.end());
    reset_queue(session.queue);
    sig::enqueue_all(next);
    card.ch16.curblock = 0;
    modam16(session, sig::block16(0));
    std::vector<int16_t> want = paced<int16_t>(
        next, 1500, 48000, [](uint8_t) { return AddPhase; },
        [](uint8_t v, int16_t w) { return (int16_t)(v * w / 7); }, phase);
    EXPECT_EQ(std::vector<int16_t>(sig::block16(0), sig::block16(0) + 1500),
              want);
}

TEST_F(Modulation, AmWaitsForMoreThan300Values)
{
    // A block takes 1500 / (realsamplerate / 48000) values, rounded up.
    struct Case {
        hookptr hook;
        bool sixteen;
        int takes;
    } hooks[] = {{modam16, true, 167}, {modam8, false, 166}};
    for (const auto &h : hooks) {
        calibrated(h.sixteen ? 1 : 0, 0);
        std::fill(sig::block16(0), sig::block16(0) + 1500, (int16_t)1234);
        std::fill(sig::block8(0), sig::block8(0) + 1500, (uint8_t)77);
        queue_values(300, 40);
        card.ch16.curblock = card.ch8.curblock = 0;
        h.hook(session,
               h.sixteen ? (void *)sig::block16(0) : (void *)sig::block8(0));
        for (int j = 0; j < 1500; j++) {
            if (h.sixteen)
                ASSERT_EQ(sig::block16(0)[j], 0) << j;
            else
                ASSERT_EQ(sig::block8(0)[j], 128) << j;
        }
        EXPECT_EQ(queue_items(session.queue), 300);
        EXPECT_EQ(session.txphase, 0);
        EXPECT_EQ(session.txphase1, 0);

        enqueueb(session.queue, 40);
        h.hook(session,
               h.sixteen ? (void *)sig::block16(0) : (void *)sig::block8(0));
        EXPECT_EQ(queue_items(session.queue), 301 - h.takes) << h.sixteen;
        EXPECT_NE(session.txphase1, 0);
    }
}

TEST_F(Modulation, AmValueZeroIsSilence)
{
    queue_values(400, 0);
    modam16(session, sig::block16(card.ch16.curblock));
    EXPECT_TRUE(std::all_of(sig::block16(0), sig::block16(0) + 1500,
                            [](int16_t s) { return s == 0; }));
    calibrated(0, 0);
    queue_values(400, 0);
    modam8(session, sig::block8(card.ch8.curblock));
    EXPECT_TRUE(std::all_of(sig::block8(0), sig::block8(0) + 1500,
                            [](uint8_t s) { return s == 128; }));
}

// The carrier reaches the table's +-3000 only when its step hits 90
// degrees: with 16 samples a period (22.5 degrees), not with the default 18
// (20 degrees, whose nearest entries are 80 and 100 degrees).
TEST_F(Modulation, AmPeaksAndTheWrapAboveValue76)
{
    struct Case {
        int16_t correction;
        uint8_t value;
        int16_t max16, min16;
    } cases[] = {
        {-24105, 63, 27000, -27000},
        {-24105, 76, 32571, -32571},
        {-24105, 77, 32536, -32536},  // +-33000 wrapped
        {0, 63, 26586, -26586},
    };
    for (const auto &c : cases) {
        calibrated(1, c.correction);
        queue_values(400, c.value);
        modam16(session, sig::block16(card.ch16.curblock));
        const int16_t *x = sig::block16(0);
        EXPECT_EQ(*std::max_element(x, x + 1500), c.max16) << (int)c.value;
        EXPECT_EQ(*std::min_element(x, x + 1500), c.min16) << (int)c.value;
    }
    // Value 77 at 22.5 degrees: both peaks wrap to 0 in 8 bits; up to 76
    // the samples stay within 1 ... 255.
    calibrated(0, -25883);
    ASSERT_EQ(AddPhase, 225000);
    queue_values(400, 77);
    modam8(session, sig::block8(card.ch8.curblock));
    std::vector<uint8_t> peaks;
    for (int j = 0; j < 1500; j++) {
        int16_t s = carrier(225000, j);
        if (s == 3000 || s == -3000)
            peaks.push_back(sig::block8(0)[j]);
    }
    ASSERT_FALSE(peaks.empty());
    EXPECT_TRUE(std::all_of(peaks.begin(), peaks.end(),
                            [](uint8_t s) { return s == 0; }));
    calibrated(0, -25883);
    queue_values(400, 76);
    modam8(session, sig::block8(card.ch8.curblock));
    EXPECT_EQ(*std::min_element(sig::block8(0), sig::block8(0) + 1500), 1);
    EXPECT_EQ(*std::max_element(sig::block8(0), sig::block8(0) + 1500), 255);
}

TEST_F(Modulation, Fm16WithAnEmptyQueueLeavesTheBlockAsItWas)
{
    session.datarate10 = 12000;
    int16_t *x = sig::block16(1);
    for (int j = 0; j < 1500; j++)
        x[j] = (int16_t)(j * 7 - 5000);
    std::vector<int16_t> before(x, x + 1500);
    card.ch16.curblock = 1;
    modfm16(session, sig::block16(card.ch16.curblock));
    EXPECT_EQ(std::vector<int16_t>(x, x + 1500), before);
    EXPECT_EQ(session.txphase, 0);
    EXPECT_EQ(session.txphase1, 0);
}

TEST_F(Modulation, Fm8WithAnEmptyQueueSendsA2316HzTone)
{
    std::vector<uint8_t> s = sig::transmit8(modfm8, 10);
    EXPECT_NEAR(sig::measure_hz(around_zero(s)), 2316, 1);
    EXPECT_EQ(*std::min_element(s.begin(), s.end()), 8);
    EXPECT_EQ(*std::max_element(s.begin(), s.end()), 248);
}

// Tone per value at 43200 samples per second: 12 Hz per 1000 of phase step.
TEST_F(Modulation, FmToneOfEachValue)
{
    struct Case {
        uint8_t value;
        double hz;
    } cases[] = {
        {0, 1500},   {1, 1512},   {31, 1896},  {32, 1908},
        {62, 2304},  {63, 2316},  {64, 4992},  {113, 96},
        {120, 600},  {126, 1200}, {129, 1500}, {132, 1800},
        {133, 1896}, {137, 2292}, {138, 2400}, {255, 14100},
    };
    for (const auto &c : cases) {
        calibrated(1, 0);
        session.datarate10 = 48000;
        auto refill = [&] { queue_values(599, c.value); };
        std::vector<int16_t> s16 = sig::transmit16(modfm16, 12, refill);
        EXPECT_NEAR(sig::measure_hz(as_double(s16)), c.hz, c.hz * 0.002)
            << (int)c.value;
        calibrated(0, 0);
        std::vector<uint8_t> s8 = sig::transmit8(modfm8, 12, refill);
        EXPECT_NEAR(sig::measure_hz(around_zero(s8)), c.hz, c.hz * 0.002)
            << (int)c.value;
    }
}

TEST_F(Modulation, FmAmplitudeIsTheSameForEveryValue)
{
    for (uint8_t v : {0, 40, 63, 200}) {
        calibrated(1, 0);
        session.datarate10 = 48000;
        auto refill = [&] { queue_values(599, v); };
        std::vector<int16_t> s = sig::transmit16(modfm16, 4, refill);
        EXPECT_LE(*std::max_element(s.begin(), s.end()), 30000) << (int)v;
        EXPECT_GE(*std::max_element(s.begin(), s.end()), 29900) << (int)v;
        EXPECT_GE(*std::min_element(s.begin(), s.end()), -30000) << (int)v;
        EXPECT_LE(*std::min_element(s.begin(), s.end()), -29900) << (int)v;
        calibrated(0, 0);
        std::vector<uint8_t> s8 = sig::transmit8(modfm8, 4, refill);
        EXPECT_GE(*std::min_element(s8.begin(), s8.end()), 8) << (int)v;
        EXPECT_LE(*std::min_element(s8.begin(), s8.end()), 9) << (int)v;
        EXPECT_LE(*std::max_element(s8.begin(), s8.end()), 248) << (int)v;
        EXPECT_GE(*std::max_element(s8.begin(), s8.end()), 247) << (int)v;
    }
}

TEST_F(Modulation, FmValue114HoldsThePhase)
{
    session.datarate10 = 48000;
    session.txphase = 455555;  // entry 45
    queue_values(599, 114);
    modfm16(session, sig::block16(card.ch16.curblock));
    EXPECT_TRUE(std::all_of(sig::block16(0), sig::block16(0) + 1500,
                            [](int16_t s) { return s == 21210; }));
    EXPECT_EQ(session.txphase, 455555);
}

TEST_F(Modulation, FmRisingPhaseStaysWithinOneTurn)
{
    // Value 64 steps the phase forward by 416000 a sample for five seconds.
    std::vector<int16_t> all;
    session.datarate10 = 48000;
    for (int k = 0; k < 144; k++) {
        queue_values(599, 64);
        card.ch16.curblock = (int16_t)(k & 1);
        modfm16(session, sig::block16(card.ch16.curblock));
        ASSERT_GE(session.txphase, 0) << k;
        ASSERT_LT(session.txphase, 3600000) << k;
        all.insert(all.end(), sig::block16(k & 1), sig::block16(k & 1) + 1500);
    }
    EXPECT_NEAR(sig::measure_hz(as_double(all)), 4992, 5);
}

TEST_F(Modulation, Fm16IsPacedAtTheHostRate)
{
    // 2400 values a second: 432104 / 24000, about 18 samples a value.
    session.datarate10 = 24000;
    int taken = 0;
    for (int k = 0; k < 20; k++) {
        queue_values(599, (uint8_t)(k % 64));
        int before = queue_items(session.queue);
        card.ch16.curblock = (int16_t)(k & 1);
        modfm16(session, sig::block16(card.ch16.curblock));
        taken += before - queue_items(session.queue);
        reset_queue(session.queue);
    }
    EXPECT_NEAR(taken, 20 * 1500 * 24000.0 / 432104, 1.0);

    // An exact ratio of 10: an accumulator equal to the pacing constant
    // gives no further sample, so the first value lasts 9 samples and every
    // later one 10; the 151st value gets the block's last sample.
    reset_queue(session.queue);
    session.txphase1 = 0;
    realsamplerate = 432000;
    session.datarate10 = 43200;
    queue_values(599, 10);
    modfm16(session, sig::block16(card.ch16.curblock));
    EXPECT_EQ(599 - queue_items(session.queue), 151);
    EXPECT_EQ(session.txphase1, 43200 + 9 * 43200);

    // 8-bit FM keeps its fixed 4800 values a second whatever the host asked.
    calibrated(0, 0);
    session.datarate10 = 24000;
    queue_values(599, 10);
    modfm8(session, sig::block8(card.ch8.curblock));
    EXPECT_EQ(599 - queue_items(session.queue), 1500 * 48000 / 433882 + 1);
}
