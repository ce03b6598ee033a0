// AM reception: the strength of the tone in the 18 samples up to the read
// position.
#include "fixture.h"
#include "session/session.h"

#include <math.h>

typedef Signal AmReception;

// Writes an 18-sample window ending at sample `at` of block 0.
static void window8(int at, const std::vector<int> &w)
{
    uint8_t *x = sig::block8(0);
    for (int i = 0; i < 18; i++)
        x[at - 17 + i] = (uint8_t)w[i % w.size()];
}

static void window16(int at, const std::vector<int> &w)
{
    int16_t *x = sig::block16(0);
    for (int i = 0; i < 18; i++)
        x[at - 17 + i] = (int16_t)w[i % w.size()];
}

static std::vector<int> halves(int a, int b)
{
    std::vector<int> w(18, a);
    for (int i = 9; i < 18; i++)
        w[i] = b;
    return w;
}

TEST_F(AmReception, ValueIsThreeTimesTheMeanDeviation)
{
    struct Case {
        const char *what;
        std::vector<int> window;
        int value;
    } eight[] = {
        {"nine of 138, nine of 118", halves(138, 118), 30},
        {"silence", {128}, 0},
        {"a DC level", {17}, 0},
        {"one sample a step off", halves(128, 128), 0},
        {"alternating 0 and 255", {0, 255}, 255},
        {"alternating 100 and 156", {100, 156}, 84},
        {"twelve of 130, six of 126: the mean 128.67 truncates",
         {130, 130, 126},
         6},
    };
    eight[3].window[5] = 129;
    sig::fill8(0, 0, sig::level(0));
    for (const auto &c : eight) {
        window8(700, c.window);
        session.currentloc = 700;
        demodsample_am8(session, sig::current8());
        EXPECT_EQ(session.currentvalue, c.value) << c.what;
    }

    struct Case16 {
        const char *what;
        std::vector<int> window;
        int value;
    } sixteen[] = {
        {"nine of 2560, nine of -2560", halves(2560, -2560), 30},
        {"silence", {0}, 0},
        {"a DC level", {-20000}, 0},
        {"alternating -5000 and 5000", {-5000, 5000}, 58},
        {"alternating -8528 and 8528: 99.94 truncates", {-8528, 8528}, 99},
        {"loud enough to clip the value", {-30000, 30000}, 255},
        // Differences are 16-bit: a magnitude of 32768 stays -32768 and
        // cancels the others, so full scale reads as silence.
        {"full scale: the magnitudes wrap", {-32768, 32767}, 0},
    };
    sig::fill16(0, 0, sig::level(0));
    for (const auto &c : sixteen) {
        window16(900, c.window);
        session.currentloc = 900;
        demodsample_am16(session, sig::current16());
        EXPECT_EQ(session.currentvalue, c.value) << c.what;
    }
}

TEST_F(AmReception, WindowEndsAtTheReadPositionAndReachesIntoTheHistory)
{
    // Deviation only in the 17 history samples in front of the block and in
    // sample 0: the value at position 0 sees all of it, the value at
    // position 1 misses the oldest sample.
    sig::fill8(0, 0, sig::level(0));
    uint8_t *x = sig::block8(0);
    for (int i = -17; i <= 0; i++)
        x[i] = (i & 1) ? 118 : 138;
    x[-18] = 0;
    x[1] = 0;  // outside the window at 0
    session.currentloc = 0;
    demodsample_am8(session, sig::current8());
    EXPECT_EQ(session.currentvalue, 30);

    x[-18] = 128;
    x[1] = 128;
    session.currentloc = 1;
    demodsample_am8(session, sig::current8());
    EXPECT_LT(session.currentvalue, 30);
}

// A 2400 Hz tone (18 samples a period) of amplitude a: the mean absolute
// deviation of a sine is 2a/pi, so the value is 6a/pi in 8-bit steps.
TEST_F(AmReception, ValueFollowsTheToneAmplitudeWhateverTheOffset)
{
    session.datarate10 = 48000;
    for (double a : {5.0, 10.0, 20.0, 40.0, 80.0, 120.0}) {
        for (double offset : {0.0, -30.0, 40.0}) {
            if (a + fabs(offset) > 127)
                continue;
            reset_queue(session.queue);
            auto w = [=](int64_t n) {
                return offset + sig::tone(2400, a, 0.3)(n);
            };
            std::vector<uint8_t> v8 = sig::receive8(demodam8, 3, w);
            auto w16 = [=](int64_t n) { return 256 * w(n); };
            std::vector<uint8_t> v16 = sig::receive16(demodam16, 3, w16);
            double want = 6 * a / M_PI;
            ASSERT_GT(v8.size(), 400u);
            for (size_t i = 0; i < v8.size(); i++) {
                ASSERT_NEAR(v8[i], want, 0.03 * want + 1)
                    << a << " " << offset << " #" << i;
                ASSERT_NEAR(v16[i], want, 0.03 * want + 1)
                    << a << " " << offset << " #" << i;
            }
        }
    }
}
