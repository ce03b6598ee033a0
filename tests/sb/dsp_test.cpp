// The DSP and mixer layer: the reset handshake, the rate commands and the
// bounded status waits.
#include <gtest/gtest.h>

#include "tests/sb/sbtest.h"

using namespace sbtest;

// The period counts in whole microseconds: 1000000 / 43200 is about 23.1, and 256 - 23 = 233.
TEST(TimeConstant, IsTheLowByteOf256MinusTheSamplePeriodInMicroseconds)
{
    EXPECT_EQ(time_constant(43200), 233);
    EXPECT_EQ(time_constant(22050), 211);
    EXPECT_EQ(time_constant(8000), 131);
}

// 43200 is 0xA8C0 and goes out high byte first, once after command 0x41 for output and once after
// 0x42 for input.
TEST(SetRate, SixteenBitCardsGetTheRateForBothDirections)
{
    ASSERT_EQ(boot(sim::DSP_405), 1);
    sim::clear_dsp_bytes();
    set_rate(43200);
    EXPECT_EQ(sim::dsp_bytes(),
              (std::vector<uint8_t>{0x41, 0xA8, 0xC0, 0x42, 0xA8, 0xC0}));
}

// 0xE9 is 233, the time constant of 43200 Hz, sent after command 0x40.
TEST(SetRate, OlderCardsGetTheTimeConstant)
{
    ASSERT_EQ(boot(sim::DSP_302), 1);
    sim::clear_dsp_bytes();
    set_rate(43200);
    EXPECT_EQ(sim::dsp_bytes(), (std::vector<uint8_t>{0x40, 0xE9}));
}

// Which byte after the reset is 0xAA, whether the reset succeeds, and how
// many bytes it reads before it stops.
struct ResetCase {
    // Counted from 1; 0 means that 0xAA never comes.
    int aa_at;
    int16_t result;
    size_t reads;
};

class Reset : public ::testing::TestWithParam<ResetCase> {};

// The fault is set after boot, which has to succeed first, and the port trace is cleared so that
// the counts cover this one reset. The reset port must see 1 and then 0, and dsp_lost must end up
// as the opposite of the result.
TEST_P(Reset, ReadsAtMost100BytesLookingFor0xAA)
{
    const ResetCase &c = GetParam();
    ASSERT_EQ(boot(sim::DSP_405), 1);
    sim::Faults f;
    f.reset_aa_at = c.aa_at;
    sim::set_faults(f);
    sim::clear_port_trace();

    EXPECT_EQ(reset_dsp(), c.result);
    EXPECT_EQ(reads_of(READPORT), c.reads);
    EXPECT_EQ(sim::writes_to(RESETPORT), (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(card.dsp_lost, c.result ? 0 : 1);
}

// Positions 100 and 101 sit on either side of the bound: the hundredth read may still succeed,
// while a 0xAA in place 101 is never read and counts as no answer.
INSTANTIATE_TEST_SUITE_P(
    AaPosition, Reset,
    ::testing::Values(ResetCase{1, 1, 1}, ResetCase{2, 1, 2},
                      ResetCase{100, 1, 100}, ResetCase{101, 0, 100},
                      ResetCase{0, 0, 100}),
    [](const ::testing::TestParamInfo<ResetCase> &i) {
        return i.param.aa_at ? "AaAsByte" + std::to_string(i.param.aa_at)
                             : std::string("AaNever");
    });

TEST(DspWait, AWritePortThatStaysBusyIsGivenUpAfterTheBound)
{
    ASSERT_EQ(boot(sim::DSP_405), 1);
    sim::Faults f;
    f.write_never_ready = true;
    sim::set_faults(f);
    sim::clear_port_trace();

    write_dsp(0xD0);
    EXPECT_EQ(reads_of(WRITEPORT), (size_t)DSP_WAIT_READS);
    EXPECT_TRUE(sim::writes_to(WRITEPORT).empty());
    EXPECT_EQ(card.dsp_lost, 1);

    // Once lost, the rest of a command is not sent and costs no more waits.
    sim::clear_port_trace();
    // With dsp_lost set, both calls return without any port access, and read_dsp yields 0.
    write_dsp(0xDA);
    EXPECT_EQ(read_dsp(), 0);
    EXPECT_TRUE(sim::port_trace().empty());
}

// The data port must not be read when the poll port never reports a byte. The 0 returned could
// also be a data byte, so dsp_lost is what tells a failure apart.
TEST(DspWait, APollPortThatNeverShowsDataIsGivenUpAfterTheBound)
{
    ASSERT_EQ(boot(sim::DSP_405), 1);
    sim::Faults f;
    f.read_never_ready = true;
    sim::set_faults(f);
    sim::clear_port_trace();

    EXPECT_EQ(read_dsp(), 0);
    EXPECT_EQ(reads_of(POLLPORT), (size_t)DSP_WAIT_READS);
    EXPECT_EQ(reads_of(READPORT), 0u);
    EXPECT_EQ(card.dsp_lost, 1);
}

// A lost DSP is not polled again by write_dsp, so removing the fault is not enough for it to
// notice; the successful reset clears dsp_lost, and the next command byte gets through.
TEST(DspWait, AnAnsweredResetBringsTheDspBack)
{
    ASSERT_EQ(boot(sim::DSP_405), 1);
    sim::Faults f;
    f.write_never_ready = true;
    sim::set_faults(f);
    write_dsp(0xD0);
    ASSERT_EQ(card.dsp_lost, 1);

    sim::set_faults(sim::Faults());
    ASSERT_EQ(reset_dsp(), 1);
    EXPECT_EQ(card.dsp_lost, 0);
    sim::clear_dsp_bytes();
    write_dsp(0xD0);
    EXPECT_EQ(sim::dsp_bytes(), (std::vector<uint8_t>{0xD0}));
}
