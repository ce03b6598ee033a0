// Transmit, then receive what was sent: values through the modulators into
// a sequence of blocks, demodulated again at the same rate.
#include "fixture.h"
#include "session/session.h"

#include <stdlib.h>

#include <algorithm>

typedef Signal RoundTrip;

// Keeps the queue topped up from `values` (each held `hold` times).
struct Feeder {
    std::vector<uint8_t> sequence;
    size_t next = 0;
    Feeder(const std::vector<uint8_t> &values, int hold)
    {
        for (uint8_t v : values)
            for (int i = 0; i < hold; i++)
                sequence.push_back(v);
    }
    void operator()()
    {
        while (!queue_full(session.queue) && next < sequence.size())
            enqueueb(session.queue, sequence[next++]);
    }
};

static sig::Wave recording(const std::vector<int16_t> &s)
{
    return [&s](int64_t n) {
        return n >= 0 && n < (int64_t)s.size() ? s[n] : 0.0;
    };
}

// FM: value v goes out as 12 ((13 v + 1500) / 12) Hz at amplitude 30000; the
// quadrature demodulator reads that 2 to 4.5 % high and maps it with the
// first table (about 4.16 values per transmitted step).  Received values
// therefore run about 13 ... 20 above 4.16 v, and saturate at 255 from
// about v = 55.
TEST_F(RoundTrip, FmValuesComeBackThroughTheToneTable)
{
    const int hold = 12;
    std::vector<uint8_t> values;
    for (int v = 0; v < 64; v += 3)
        values.push_back((uint8_t)v);
    session.datarate10 = 12000;
    Feeder feed(values, hold);
    int blocks = (int)(values.size() * hold * 36 / 1500) + 2;
    std::vector<int16_t> sent =
        sig::transmit16(modfm16, blocks, std::ref(feed));
    ASSERT_EQ(feed.next, feed.sequence.size());

    reset_queue(session.queue);
    std::vector<uint8_t> got =
        sig::receive16(demodqfm16, blocks, recording(sent));
    ASSERT_GE(got.size(), values.size() * hold);
    int previous = -1;
    for (size_t i = 0; i < values.size(); i++) {
        // The middle of the run: the 50 averaged positions lie 13 ... 62
        // samples (up to two values) behind the read position.
        uint8_t rx = got[i * hold + hold / 2 + 1];
        int v = values[i];
        double hz = 12 * ((13 * v + 1500) / 12);
        int lo = getvalue((int16_t)(hz * 1.02), session.rxmode);
        int hi = getvalue((int16_t)(hz * 1.045), session.rxmode);
        EXPECT_GE(rx, lo) << "value " << v;
        EXPECT_LE(rx, hi) << "value " << v;
        // Rising with the value until the reading passes 2300 Hz (from
        // about value 55 on, because of the demodulator's bias).
        EXPECT_TRUE(rx > previous || rx == 255) << "value " << v;
        previous = rx;
    }
}

// AM: value v goes out as v * outsignal / 7 on the 18-sample carrier at 4800
// values a second; the AM demodulator reads three times the mean absolute
// sample over one carrier period, in 1/256 units.
TEST_F(RoundTrip, AmValuesComeBackInProportion)
{
    const int hold = 20;
    std::vector<uint8_t> values;
    for (int v = 0; v <= 76; v += 4)
        values.push_back((uint8_t)v);
    Feeder feed(values, hold);
    // Padding behind the sequence so that the last run is sent too.
    feed.sequence.insert(feed.sequence.end(), 400, 0);
    int blocks = (int)(values.size() * hold * 9 / 1500) + 1;
    std::vector<int16_t> sent =
        sig::transmit16(modam16, blocks, std::ref(feed));

    int32_t period = 0;  // sum of |carrier| over one period
    for (int k = 0; k < 18; k++)
        period += abs(outsignal[(k * 20) % 360]);

    session.datarate10 = 48000;
    reset_queue(session.queue);
    std::vector<uint8_t> got =
        sig::receive16(demodam16, blocks, recording(sent));
    ASSERT_GE(got.size(), values.size() * hold);
    for (size_t i = 0; i < values.size(); i++) {
        uint8_t rx = got[i * hold + hold / 2];
        int v = values[i];
        double want = 3.0 * v * period / 7 / 18 / 256;
        EXPECT_NEAR(rx, want, 1.0) << "value " << v;
    }
}
