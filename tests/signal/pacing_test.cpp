// The receive pacing: the read position's walk through the blocks.
#include "fixture.h"
#include "session/session.h"

typedef Signal Pacing;

// The walk as a subtraction loop, the way the remainder is defined.
static void reference_step(int32_t &fraction, int32_t &loc, int32_t rate,
                           int32_t data)
{
    fraction += rate;
    while (fraction > data) {
        fraction -= data;
        loc++;
    }
}

TEST_F(Pacing, StepsAsTheSubtractionLoopWould)
{
    struct Case {
        int32_t rate, data, fraction;
    } cases[] = {
        {432000, 43200, 0},   {432000, 43200, 43200}, {432000, 12000, 0},
        {432104, 48000, 1},   {432104, 48000, 48000}, {432104, 12000, 11999},
        {433882, 43200, 17},  {432104, 655350, 0},    {432104, 655350, 655350},
        {432104, 20, 7},      {400000, 400000, 0},    {400000, 400000, 1},
        {432104, 3000, 2999},
    };
    for (const auto &c : cases) {
        realsamplerate = c.rate;
        session.datarate10 = c.data;
        session.locfraction = c.fraction;
        int32_t fraction = c.fraction, loc = 100;
        session.currentloc = 100;
        for (int i = 0; i < 5; i++) {
            IncreaseLoc(session, session.currentloc);
            reference_step(fraction, loc, c.rate, c.data);
            ASSERT_EQ(session.locfraction, fraction)
                << c.rate << "/" << c.data << " call " << i;
            ASSERT_EQ(session.currentloc, loc)
                << c.rate << "/" << c.data << " call " << i;
            ASSERT_GE(session.locfraction, 1);
            ASSERT_LE(session.locfraction, c.data);
            loc = session.currentloc = 100;  // keep within the 16-bit index
        }
    }
}

// Steps between consecutive values, read off the positions at which a
// block's values are taken.
static std::vector<int> steps_of_first_block()
{
    std::vector<int> positions;
    int16_t loc = 0;
    while (loc < 1500) {
        positions.push_back(loc);
        IncreaseLoc(session, loc);
    }
    std::vector<int> steps;
    for (size_t i = 1; i < positions.size(); i++)
        steps.push_back(positions[i] - positions[i - 1]);
    return steps;
}

TEST_F(Pacing, AnExactRatioStepsOneShortFirstThenEvenly)
{
    struct Case {
        int32_t data;
        int first, later;
    } cases[] = {{43200, 9, 10}, {12000, 35, 36}, {48000, 8, 9}};
    for (const auto &c : cases) {
        realsamplerate = 432000;
        session.datarate10 = c.data;
        session.locfraction = 0;
        std::vector<int> steps = steps_of_first_block();
        ASSERT_GT(steps.size(), 2u);
        EXPECT_EQ(steps[0], c.first) << c.data;
        for (size_t i = 1; i < steps.size(); i++)
            ASSERT_EQ(steps[i], c.later) << c.data << " step " << i;
    }
}

TEST_F(Pacing, BlocksAt1200PerSecondYield41Or42Values)
{
    realsamplerate = 432000;
    session.datarate10 = 12000;
    std::vector<int> counts;
    for (int k = 0; k < 40; k++) {
        demodam16(session, (void *)sig::current16());
        counts.push_back(queue_items(session.queue));
        reset_queue(session.queue);
    }
    int total = 0;
    for (int n : counts) {
        EXPECT_TRUE(n == 41 || n == 42) << n;
        total += n;
    }
    // 40 blocks of 1500 samples at 36 samples a value, the first one short.
    EXPECT_EQ(total, 40 * 1500 / 36 + 1);
}

TEST_F(Pacing, TheLastPositionOfABlockStillGivesAValueAndTheRestCarries)
{
    realsamplerate = 432000;
    session.datarate10 = 43200;
    session.locfraction = 43200;  // every step 10 samples
    session.currentloc = 1499;
    demodam16(session, (void *)sig::current16());
    EXPECT_EQ(queue_items(session.queue), 1);
    EXPECT_EQ(session.currentloc, 9);

    reset_queue(session.queue);
    session.currentloc =
        1500;  // already past the block: no value, only the carry
    demodam16(session, (void *)sig::current16());
    EXPECT_EQ(queue_items(session.queue), 0);
    EXPECT_EQ(session.currentloc, 0);
}

TEST_F(Pacing, StepsLongerThanABlockSkipWholeBlocks)
{
    realsamplerate = 432000;
    session.datarate10 = 100;  // 10 values a second: 4320 samples a value
    session.locfraction = 100;
    demodam16(session, (void *)sig::current16());
    EXPECT_EQ(queue_items(session.queue), 1);
    EXPECT_EQ(session.currentloc, 4320 - 1500);
    demodam16(session, (void *)sig::current16());
    EXPECT_EQ(queue_items(session.queue), 1);
    EXPECT_EQ(session.currentloc, 4320 - 3000);
    demodam16(session, (void *)sig::current16());
    EXPECT_EQ(queue_items(session.queue), 2);
    EXPECT_EQ(session.currentloc, 8640 - 4500);
}

TEST_F(Pacing, NoDataRateProducesNothingAndReturns)
{
    session.datarate10 = 0;
    session.currentloc = 12;
    session.locfraction = 5;
    demodam16(session, (void *)sig::current16());
    demodam8(session, (void *)sig::current8());
    demodfm8(session, (void *)sig::current8());
    demodqfm16(session, (void *)sig::current16());
    EXPECT_EQ(queue_items(session.queue), 0);
    EXPECT_EQ(session.currentloc, 12);
    EXPECT_EQ(session.locfraction, 5);
    IncreaseLoc(session, session.currentloc);
    EXPECT_EQ(session.currentloc, 12);
}

// Over ten minutes of audio the number of values is exactly what the two
// rates imply: value k is taken at position ceil(k R / D) - 1, so T samples
// hold floor(T D / R) + 1 of them.  The slow rates have value steps that the
// 16-bit read position cannot hold.
TEST_F(Pacing, TenMinutesGiveExactlyTheImpliedNumberOfValues)
{
    struct Case {
        int16_t sixteen;
        int32_t data;
    } cases[] = {
        {1, 12000}, {1, 43200}, {1, 48000}, {0, 48000},  {1, 24000},
        {1, 20},    {1, 10},    {1, 1},     {0, 150000},
    };
    for (const auto &c : cases) {
        calibrated(c.sixteen, 0);
        session.datarate10 = c.data;
        int64_t blocks = (int64_t)600 * realsamplerate / 10 / 1500 + 1;
        int64_t values = 0;
        for (int64_t k = 0; k < blocks; k++) {
            card.ch16.curblock = (int16_t)(k & 1);
            demodam16(session, (void *)sig::current16());
            values += queue_items(session.queue);
            reset_queue(session.queue);
            ASSERT_GE(session.currentloc, 0);
        }
        int64_t samples = blocks * 1500;
        EXPECT_EQ(values, samples * c.data / realsamplerate + 1)
            << "data rate " << c.data << " over " << samples << " samples";
    }
}
