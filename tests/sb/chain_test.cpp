// A receive chain through the simulated card: a steady tone at the input,
// 16-bit input running, the quadrature FM demodulator as the block hook,
// and the values it queues.  The reference is the same demodulator run over
// blocks laid out by hand with their true history: any sample the card,
// the DMA or the history copy got wrong changes a value.
#include <gtest/gtest.h>

#include "config/calib.h"
#include "host/hostcalls.h"
#include "signal/demod.h"
#include "signal/queue.h"
#include "signal/rxblock.h"
#include "session/session.h"
#include "tests/sb/sbtest.h"
#include "tests/support/signal.h"

using namespace sbtest;

namespace {

enum { BLOCKS = 40, RATE10 = 2000, CARD_RATE10 = 432000 };  // 200 values/s

sig::Wave wave;
int16_t input(uint64_t n)
{
    return sig::to16(wave((int64_t)n));
}

std::vector<int16_t> first_block;
void demodulate(session_state &s, void *block)
{
    if (first_block.empty()) {
        const int16_t *b = (const int16_t *)block;
        first_block.assign(b, b + 1500);
    }
    demodqfm16(s, block);
}

void rest_receive_state(void)
{
    reset_session_state();
    realsamplerate = CARD_RATE10;
    session.datarate10 = RATE10;
    session.rxmode = 1;
}

}  // namespace

class Chain : public ::testing::TestWithParam<double> {};

TEST_P(Chain, QueuesTheToneValueAtThePacingRate)
{
    const double hz = GetParam();
    wave = sig::tone(hz, 1000.0);

    ASSERT_EQ(boot(sim::DSP_405, 5), 1);
    ASSERT_EQ(card.use16bit, 1);
    set_blocklength(1500);
    rest_receive_state();
    get_buffers(80, 80);
    sim::set_input(input);
    start_input16();
    uint64_t start = sim::now();
    install_handler_16(demodulate, session);

    std::vector<uint8_t> values;
    size_t from_first_block = 0;
    for (int b = 0; b < BLOCKS; b++) {
        sim::run(1500);
        while (!queue_empty(session.queue))
            values.push_back(dequeueb(session.queue));
        if (b == 0)
            from_first_block = values.size();
    }
    EXPECT_TRUE(sim::hardware_complaints().empty());

    // The pacing rate: 1500 * 200 / 43200 values per block.
    EXPECT_NEAR((double)values.size(), BLOCKS * 1500.0 * RATE10 / CARD_RATE10,
                1.0);

    // Which input sample the transfer began with.
    ASSERT_EQ(first_block.size(), 1500u);
    int64_t t0 = -1;
    for (int64_t t = (int64_t)start - 5; t <= (int64_t)start + 5; t++) {
        bool all = true;
        for (int k = 0; k < 1500 && all; k++)
            all = first_block[k] == input((uint64_t)(t + k));
        if (all)
            t0 = t;
    }
    ASSERT_GE(t0, 0);

    rest_receive_state();
    sig::layout16(80);
    std::vector<uint8_t> reference = sig::receive16(
        demodqfm16, BLOCKS, [t0](int64_t n) { return wave(n + t0); });
    ASSERT_EQ(reference.size(), values.size());
    // The first block's history predates the transfer; all later values
    // must be exactly the reference's.
    for (size_t k = from_first_block; k < values.size(); k++)
        ASSERT_EQ(values[k], reference[k]) << "value " << k;

    // And they are the tone's value: f = 1500 + 25 v / 8, which this
    // demodulator reads to within a few per cent at this level.
    for (size_t k = from_first_block; k < values.size(); k++)
        ASSERT_NEAR(1500.0 + 25.0 * values[k] / 8.0, hz, 0.03 * hz) << k;
}

INSTANTIATE_TEST_SUITE_P(Tones, Chain, ::testing::Values(1900.0, 2100.0),
                         [](const ::testing::TestParamInfo<double> &i) {
                             return "Hz" + std::to_string((int)i.param);
                         });
