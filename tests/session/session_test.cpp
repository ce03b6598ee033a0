// Session control: the rate in effect, the hooks installed, the transfer
// started, the keying line, and which ports a session touches.
#include <gtest/gtest.h>

#include <set>

#include "config/calib.h"
#include "config/settings.h"
#include "startup/status.h"
#include "host/hostcalls.h"
#include "signal/demod.h"
#include "signal/modulate.h"
#include "signal/queue.h"
#include "session/session.h"
#include "platform/sim/sim.h"
#include "sb/buffers.h"
#include "sb/setup.h"

namespace {

// The machine and the driver as the start-up leaves them: settings decided,
// card probed, calibration done.
void start_up(sim::DspVersion version, uint8_t highdma)
{
    sim::Card card;
    card.version = version;
    sim::power_on(card);
    SBHighDMA = highdma;
    printsbstatus();
    sim::clear_console();
}

}  // namespace

TEST(Sessions, ReceiveRatesInEffect)
{
    start_up(sim::DSP_405, 5);
    struct Case {
        uint16_t rate;
        int32_t rate10;
        uint16_t result;
    } cases[] = {
        {4800, 48000, 4800},
        {5000, 50000, 5000},
        {5001, 4000, 19999},
        {65535, 4000, 19999},
        {1200, 12000, 1200},
        {3, 30, 3},
        // Too low for the pacing: raised to 2 values per second.
        {0, 20, 2},
        {1, 20, 2},
        {2, 20, 2},
    };
    for (const Case &c : cases) {
        reset_queue(session.queue);
        enqueueb(session.queue, 7);
        EXPECT_EQ(initsbforrx(c.rate), c.result) << c.rate;
        EXPECT_EQ(session.datarate10, c.rate10) << c.rate;
        EXPECT_EQ(queue_items(session.queue), 0) << c.rate;
        EXPECT_EQ(card.ch16.status, STATUS_INPUT) << c.rate;
        // The history the demodulators look back into.
        EXPECT_EQ(card.ch8.cyclistlength, 80);
        EXPECT_EQ(card.ch16.cyclistlength, 80);
        closesb();
    }
}

TEST(Sessions, TransmitRatesInEffect)
{
    start_up(sim::DSP_405, 5);
    struct Case {
        uint16_t rate;
        int32_t rate10;
        uint16_t result;
    } cases[] = {
        {4800, 48000, 4800},
        {6553, 65530, 6553},
        {2400, 24000, 2400},
        {0, 20, 2},
        {1, 20, 2},
        // Above 6553 the tenths wrap in 16 bits, as the host's arithmetic
        // did; a wrap below the lowest rate is raised like a low rate.
        {6554, 20, 2},
        {6560, 64, 6},
        {13107, 65534, 6553},
    };
    for (const Case &c : cases) {
        session.txphase = 12345;
        session.txphase1 = 678;
        EXPECT_EQ(initsbfortx(c.rate), c.result) << c.rate;
        EXPECT_EQ(session.datarate10, c.rate10) << c.rate;
        EXPECT_EQ(session.txphase, 0);
        EXPECT_EQ(session.txphase1, 0);
        EXPECT_EQ(card.ch8.cyclistlength, 20);
        EXPECT_EQ(card.ch16.cyclistlength, 20);
        closesb();
    }
}

TEST(Sessions, TransmitInstallsTheModulatorOfWidthAndMode)
{
    struct Case {
        sim::DspVersion version;
        uint8_t highdma;
        int16_t fm;
        bool wide;
        hookptr hook;
    } cases[] = {
        {sim::DSP_405, 5, 1, true, modfm16},
        {sim::DSP_405, 5, 0, true, modam16},
        {sim::DSP_405, 255, 1, false, modfm8},  // SB16 without a 16-bit channel
        {sim::DSP_302, 5, 0, false, modam8},
    };
    for (const Case &c : cases) {
        start_up(c.version, c.highdma);
        txmodefm = c.fm;
        card.ch8.handler = nullptr;
        card.ch16.handler = nullptr;
        reset_queue(session.queue);
        enqueueb(session.queue, 1);
        initsbfortx(4800);
        EXPECT_EQ(card.use16bit, c.wide ? 1 : 0);
        EXPECT_EQ(c.wide ? card.ch16.handler : card.ch8.handler, c.hook);
        EXPECT_EQ(queue_items(session.queue), 0);
        if (c.wide)
            EXPECT_EQ(card.ch16.status, STATUS_OUTPUT);
        else
            EXPECT_EQ(card.ch8.status, STATUS_OUTPUT);
        closesb();
        EXPECT_EQ(card.ch8.status, STATUS_STOPPED);
        EXPECT_EQ(card.ch16.status, STATUS_STOPPED);
        // Closing leaves the hook in place.
        EXPECT_EQ(c.wide ? card.ch16.handler : card.ch8.handler, c.hook);
    }
}

TEST(Sessions, ReceiveAfterTransmitKeepsTheModulatorUntilTheModeIsSet)
{
    start_up(sim::DSP_405, 5);
    initsbfortx(4800);
    closesb();
    initsbforrx(4800);
    EXPECT_EQ(card.ch16.handler, modfm16);
    session.rxmode = 1;
    setrxmode();
    EXPECT_EQ(card.ch16.handler, demodqfm16);
    closesb();
}

TEST(Sessions, KeyingLineOnlyWhileTransmittingAndOtherBitsKept)
{
    start_up(sim::DSP_405, 5);
    KeyingPort = 0x3F8;
    outportb(0x3FC, 0x09);  // DTR and OUT2 set by someone else
    initsbfortx(4800);
    EXPECT_EQ(sim::modem_control(0x3F8), 0x0B);
    closesb();
    EXPECT_EQ(sim::modem_control(0x3F8), 0x09);

    // A receive start leaves the line; a close after it clears the bit.
    outportb(0x3FC, 0x0B);
    initsbforrx(4800);
    EXPECT_EQ(sim::modem_control(0x3F8), 0x0B);
    closesb();
    EXPECT_EQ(sim::modem_control(0x3F8), 0x09);
}

TEST(Sessions, WithoutKeyingOnlyCardAndControllerPortsAreTouched)
{
    start_up(sim::DSP_405, 5);
    KeyingPort = 0;
    sim::clear_port_trace();
    initsbfortx(4800);
    closesb();
    initsbforrx(1200);
    session.rxmode = 0;
    setrxmode();
    closesb();
    std::set<uint16_t> others;
    for (const sim::PortAccess &a : sim::port_trace()) {
        uint16_t p = a.port;
        bool card = p >= 0x220 && p <= 0x22F;
        bool pic = p == 0x20 || p == 0x21 || p == 0xA0 || p == 0xA1;
        // DMA channel 1 and 5 registers, the controllers' own, the pages.
        bool dma = p == 0x02 || p == 0x03 || (p >= 0x08 && p <= 0x0F) ||
                   p == 0xC4 || p == 0xC6 || (p >= 0xD0 && p <= 0xDF) ||
                   p == 0x83 || p == 0x8B;
        if (!card && !pic && !dma)
            others.insert(p);
    }
    EXPECT_TRUE(others.empty())
        << "e.g. port " << std::hex << (others.empty() ? 0 : *others.begin());
}

TEST(Sessions, LowestRatesKeepTheCardsInterruptRunning)
{
    // A rate of 0 would leave the pacing nothing to step by and 1 would
    // overflow the read position; raised to 2, values come at 2 a second.
    for (uint16_t rate : {0, 1}) {
        start_up(sim::DSP_405, 5);
        session.rxmode = 0;
        setrxmode();
        EXPECT_EQ(initsbforrx(rate), 2);
        sim::run(43200 * 5);
        EXPECT_GE(queue_items(session.queue), 8) << rate;
        EXPECT_LE(queue_items(session.queue), 11) << rate;
        closesb();
    }
}

TEST(Sessions, ProbeTakesChannelOneEverySessionTheConfiguredChannel)
{
    // An 8-bit card wired to DMA channel 3: the start-up probe sets up
    // channel 1 whatever the setting says; a session must move to channel 3,
    // or the card's blocks never finish and no value comes.
    sim::Card hw;
    hw.version = sim::DSP_302;
    hw.dma8 = 3;
    sim::power_on(hw);
    SBDMA = 3;
    SBHighDMA = 255;
    printsbstatus();
    EXPECT_EQ(card.ch8.dma, 1);

    session.rxmode = 0;
    setrxmode();
    sim::clear_port_trace();
    initsbforrx(1200);
    // Channel 3's address (low, high) and page registers, not channel 1's.
    EXPECT_EQ(sim::writes_to(0x06).size(), 2u);
    EXPECT_EQ(sim::writes_to(0x82).size(), 1u);
    EXPECT_TRUE(sim::writes_to(0x02).empty());
    EXPECT_TRUE(sim::writes_to(0x83).empty());
    sim::run(4 * 1500);
    EXPECT_GT(queue_items(session.queue), 100);
    closesb();

    sim::clear_port_trace();
    initsbfortx(4800);
    EXPECT_EQ(sim::writes_to(0x06).size(), 2u);
    EXPECT_TRUE(sim::writes_to(0x02).empty());
    size_t played = sim::played8().size();
    sim::run(4 * 1500);
    EXPECT_EQ(sim::played8().size() - played, 4u * 1500);
    closesb();
    EXPECT_TRUE(sim::hardware_complaints().empty())
        << sim::hardware_complaints()[0];
}
