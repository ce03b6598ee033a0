// Starting and stopping transfers: the DMA programming, one port write a
// step, and the DSP bytes of each start and of the stop.
#include <gtest/gtest.h>

#include "tests/sb/sbtest.h"
#include "session/session.h"

using namespace sbtest;

namespace {

// Starts and stops transfers on a simulated card and compares the exact order of port writes,
// along with the channel status and hooks in the card record. set_up boots the card, places the
// buffers and clears both traces, so that a test sees only its own operations. The expected lists
// are built from the DMA writes followed by the DSP bytes, and they read the buffer address from
// the card record, so they can be built only after set_up. The stop tests clear the port trace
// again after the start, except where the DSP has stopped answering and both are counted together.
void hook_a(session_state &, void *)
{
}
// A second empty function, so that comparing pointers shows which hook landed on which channel.
void hook_b(session_state &, void *)
{
}

// Boots the card and places the receive or transmit buffers the way a
// session does, with the trace cleared behind it.
void set_up(sim::DspVersion v, uint8_t dma16, int16_t history)
{
    // An ASSERT that fails here leaves set_up only, and the calling test carries on.
    ASSERT_EQ(boot(v, dma16), 1);
    set_blocklength(1500);
    // The history length goes in for both directions; the tests pass 80 for input and 20 for
    // output.
    get_buffers(history, history);
    ASSERT_EQ(card.buffers_ready, 1);
    // The set-up has already written to the DSP, the controllers and the reset port. Without this
    // the comparisons of a whole trace would fail.
    sim::clear_port_trace();
    sim::clear_dsp_bytes();
}

// The port writes of a start: the DMA channel, then the DSP bytes to the
// write port.
std::vector<Write> dma_then_dsp(const std::vector<Write> &dma,
                                const std::vector<uint8_t> &dsp)
{
    std::vector<Write> w = dma;
    for (uint8_t b : dsp)
        w.push_back(Write(WRITEPORT, b));
    return w;
}

// The writes for channel 1 with the given mode. The channel is masked first and opened last, so it
// cannot run on a half-written address or count. The write to 0x0C resets the flip-flop that
// decides whether a low or a high byte comes next.
std::vector<Write> dma8_program(uint8_t mode)
{
    return {{0x0A, 0x05},
            {0x0C, 0x00},
            {0x0B, mode},
            {0x02, (uint8_t)card.ch8.buffer_ofs},
            {0x02, (uint8_t)(card.ch8.buffer_ofs >> 8)},
            {0x03, 0xB7},
            {0x03, 0x0B},
            {0x83, (uint8_t)card.ch8.buffer_page},
            {0x0A, 0x01}};
}

}  // namespace

TEST(Start, SixteenBitInputOnChannelFive)
{
    set_up(sim::DSP_405, 5, 80);
    start_input16();
    // The DSP part is command 0xBE for 16-bit input that restarts by itself, 0x10 for signed mono,
    // and the block length less one, low byte first: 0x05DB = 1499. The DMA count 0x0BB7 = 2999
    // spans two such blocks, so the card interrupts at each half of the buffer.
    std::vector<Write> expected =
        dma_then_dsp({{0xD4, 0x05},
                      {0xD8, 0x00},
                      {0xD6, 0x55},
                      {0xC4, (uint8_t)card.ch16.buffer_ofs},
                      {0xC4, (uint8_t)(card.ch16.buffer_ofs >> 8)},
                      {0xC6, 0xB7},
                      {0xC6, 0x0B},
                      {0x8B, (uint8_t)card.ch16.buffer_page},
                      {0xD4, 0x01}},
                     {0xBE, 0x10, 0xDB, 0x05});
    EXPECT_EQ(port_writes(), expected);
    EXPECT_EQ(card.ch16.status, STATUS_INPUT);
    EXPECT_EQ(card.ch8.status, STATUS_STOPPED);
}

TEST(Start, SixteenBitOutputOnChannelSeven)
{
    set_up(sim::DSP_405, 7, 20);
    start_output16();
    // Channel 7 is number 3 on the second controller: 4 + 3 = 0x07 masks it, 0x58 + 3 = 0x5B is
    // the output mode and 0x03 opens it. 0xB6 is the output counterpart of 0xBE.
    std::vector<Write> expected =
        dma_then_dsp({{0xD4, 0x07},
                      {0xD8, 0x00},
                      {0xD6, 0x5B},
                      {0xCC, (uint8_t)card.ch16.buffer_ofs},
                      {0xCC, (uint8_t)(card.ch16.buffer_ofs >> 8)},
                      {0xCE, 0xB7},
                      {0xCE, 0x0B},
                      {0x8A, (uint8_t)card.ch16.buffer_page},
                      {0xD4, 0x03}},
                     {0xB6, 0x10, 0xDB, 0x05});
    EXPECT_EQ(port_writes(), expected);
    EXPECT_EQ(card.ch16.status, STATUS_OUTPUT);
}

struct Start8Case {
    const char *name;
    sim::DspVersion version;
    bool input;
    uint8_t mode;
    // The bytes expected at the write port after the nine DMA writes, in order.
    std::vector<uint8_t> dsp;
    int16_t status;
};

class Start8 : public ::testing::TestWithParam<Start8Case> {};

TEST_P(Start8, ProgramsChannelOneThenTheDsp)
{
    const Start8Case &c = GetParam();
    // No word channel is given, so on the 4.05 card too the transfer has to run at 8 bits.
    set_up(c.version, NO_DMA16, c.input ? 80 : 20);
    if (c.input)
        start_input8();
    else
        start_output8();
    EXPECT_EQ(port_writes(), dma_then_dsp(dma8_program(c.mode), c.dsp));
    EXPECT_EQ(card.ch8.status, c.status);
    EXPECT_EQ(card.ch16.status, STATUS_STOPPED);
}

// A 4.05 card takes the length as part of the command: 0xC6 or 0xCE, then 0x00 for unsigned mono,
// then 1499. An older card gets the length first through 0x48 and then the high-speed command,
// 0x90 for output or 0x98 for input. 0xD1 before an output turns the speaker on.
INSTANTIATE_TEST_SUITE_P(Commands, Start8,
                         ::testing::Values(Start8Case{"Sb16Output",
                                                      sim::DSP_405,
                                                      false,
                                                      0x59,
                                                      {0xC6, 0x00, 0xDB, 0x05},
                                                      STATUS_OUTPUT},
                                           Start8Case{"Sb16Input",
                                                      sim::DSP_405,
                                                      true,
                                                      0x55,
                                                      {0xCE, 0x00, 0xDB, 0x05},
                                                      STATUS_INPUT},
                                           Start8Case{
                                               "OldOutput",
                                               sim::DSP_302,
                                               false,
                                               0x59,
                                               {0xD1, 0x48, 0xDB, 0x05, 0x90},
                                               STATUS_OUTPUT},
                                           Start8Case{"OldInput",
                                                      sim::DSP_302,
                                                      true,
                                                      0x55,
                                                      {0x48, 0xDB, 0x05, 0x98},
                                                      STATUS_INPUT}),
                         [](const ::testing::TestParamInfo<Start8Case> &i) {
                             return std::string(i.param.name);
                         });

TEST(Start, WithoutSixteenBitTransfersTheSixteenBitOperationsDoNothing)
{
    set_up(sim::DSP_405, NO_DMA16, 80);
    install_handler_16(hook_a, session);
    start_input16();
    start_output16();
    // The whole trace must be empty, reads included, so the 16-bit starts return before they poll
    // the DSP or touch a controller.
    EXPECT_TRUE(sim::port_trace().empty());
    EXPECT_EQ(card.ch16.handler, nullptr);
    EXPECT_EQ(card.ch16.status, STATUS_STOPPED);

    // The 8-bit hook does not depend on use16bit and is still accepted.
    install_handler_8(hook_b, session);
    EXPECT_EQ(card.ch8.handler, hook_b);
}

TEST(Start, WithSixteenBitTransfersBothHooksCanBeInstalled)
{
    set_up(sim::DSP_405, 5, 80);
    install_handler_16(hook_a, session);
    install_handler_8(hook_b, session);
    EXPECT_EQ(card.ch16.handler, hook_a);
    EXPECT_EQ(card.ch8.handler, hook_b);
}

TEST(Stop, HaltsBothWidthsOnASixteenBitCard)
{
    set_up(sim::DSP_405, 5, 80);
    start_input16();
    install_handler_16(hook_a, session);
    sim::clear_port_trace();

    stop_sound();
    // Both widths are halted though only the 16-bit transfer was running. For each one the DSP is
    // paused and taken out of its repeating mode before the DMA channel is masked.
    EXPECT_EQ(port_writes(), (std::vector<Write>{{WRITEPORT, 0xD0},
                                                 {WRITEPORT, 0xDA},
                                                 {0x0A, 0x05},
                                                 {WRITEPORT, 0xD5},
                                                 {WRITEPORT, 0xD9},
                                                 {0xD4, 0x05}}));
    EXPECT_EQ(card.ch8.status, STATUS_STOPPED);
    EXPECT_EQ(card.ch16.status, STATUS_STOPPED);
    // A stop ends the transfer only. The hook and the interrupt vector stay in place.
    EXPECT_EQ(card.ch16.handler, hook_a);
    EXPECT_NE(irq_hooked_vector, IRQ_UNHOOKED);
}

TEST(Stop, EndsAHighSpeedTransferWithAResetAndNoCommand)
{
    // Before DSP 4.00 every transfer is high-speed, which takes no command.
    set_up(sim::DSP_302, NO_DMA16, 20);
    start_output8();
    sim::clear_port_trace();

    stop_sound();
    // The 1 and 0 on the reset port are the only way to end the transfer, so none of the halt
    // commands may appear. Channel 1 is masked after the reset.
    EXPECT_EQ(port_writes(),
              (std::vector<Write>{{BASE + 6, 1}, {BASE + 6, 0}, {0x0A, 0x05}}));
    EXPECT_EQ(card.ch8.status, STATUS_STOPPED);
    EXPECT_EQ(card.highspeed, 0);
    EXPECT_TRUE(sim::hardware_complaints().empty());
}

TEST(Stop, ADspThatStopsAnsweringCostsOneBoundedWaitAndNoHalfCommands)
{
    set_up(sim::DSP_405, 5, 80);
    sim::Faults f;
    // Set only after set_up, because a DSP that is never ready to be written would make init_sb
    // fail.
    f.write_never_ready = true;
    sim::set_faults(f);

    start_input16();
    stop_sound();
    // The reads of the start and the stop together add up to one expired wait. Once it has run
    // out, later bytes are dropped without polling again.
    EXPECT_EQ(reads_of(WRITEPORT), (size_t)DSP_WAIT_READS);
    EXPECT_TRUE(sim::writes_to(WRITEPORT).empty());
    // The DMA side is still stopped.
    std::vector<uint8_t> mask16 = sim::writes_to(0xD4);
    ASSERT_FALSE(mask16.empty());
    // The start may have written to this port as well, so only the last value counts: 0x05 leaves
    // channel 5 masked.
    EXPECT_EQ(mask16.back(), 0x05);
    EXPECT_EQ(card.ch16.status, STATUS_STOPPED);

    // The next session's reset finds the card again.
    sim::set_faults(sim::Faults());
    // A default Faults object makes the DSP ready again, and the new set-up must clear the state
    // left by the expired wait.
    EXPECT_EQ(init_sb((int16_t)BASE, 5, 1, 5, RATE), 1);
}
