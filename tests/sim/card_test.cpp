// The Sound Blaster model with the DMA controllers and the sample clock:
// what the driver's transfers rely on real hardware to do.
#include <gtest/gtest.h>

#include "platform/sim/sim.h"

namespace {

// Exercises the simulated card through port reads and writes, as a driver would. A typical
// transfer test powers the model on, hooks a handler, programs a DMA channel and only then sends
// the DSP command. Nothing plays or records until sim::run advances the sample clock. The results
// are then read from the played samples or simulated memory, from the handler's interrupt count,
// and from the list of complaints the model keeps about misuse.
const uint16_t BASE = 0x220;

// Does not poll the busy bit first, so a test can also send a byte while the DSP is refusing
// commands.
void dsp_write(uint8_t v)
{
    outportb(BASE + 0x0C, v);
}

// Polls bit 7 of the read status up to 1000 times. If it stays clear, the test is marked failed
// but continues with 0. Reading this status port also acknowledges an 8-bit interrupt.
uint8_t dsp_read()
{
    for (int k = 0; k < 1000; k++)
        if (inportb(BASE + 0x0E) & 0x80)
            return inportb(BASE + 0x0A);
    ADD_FAILURE() << "DSP never ready";
    return 0;
}

// The delay holds the reset line high long enough to count. A successful reset leaves AAh waiting,
// which has to be read before the reply to any later command.
void dsp_reset()
{
    outportb(BASE + 6, 1);
    delay(1);
    outportb(BASE + 6, 0);
}

// The card's handler, hooked on IRQ 5 (vector 0Dh): counts interrupts,
// records mixer register 82h, acknowledges (or not) and ends the interrupt.
struct CardHandler {
    int runs = 0;
    std::vector<uint8_t> reg82;
    bool acknowledge = true;

    // The planted handler keeps a pointer to this object, so the object must outlive every
    // interrupt that can still arrive. The vector is set before IRQ 5 is unmasked, so no interrupt
    // finds it unhooked.
    void hook()
    {
        farptr at = make_far(0x2000, 0);
        sim::plant(at, [this](REGPACK &) {
            runs++;
            outportb(BASE + 4, 0x82);
            uint8_t s = inportb(BASE + 5);
            reg82.push_back(s);
            // Bit 0 marks an 8-bit interrupt and bit 1 a 16-bit one, each with its own acknowledge
            // port. On a card without register 82h the read gives FFh, so both ports are read and
            // the 8-bit interrupt is still acknowledged.
            if (acknowledge && (s & 1))
                inportb(BASE + 0x0E);
            if (acknowledge && (s & 2))
                inportb(BASE + 0x0F);
            outportb(0xA0, 0x20);
            outportb(0x20, 0x20);
        });
        setvect(0x0D, at);
        // Clears bit 5 of the first controller's mask and leaves the other lines as they were.
        outportb(0x21, inportb(0x21) & ~0x20);
    }
};

// Programs a channel the way the driver does: mask, flip-flop, mode,
// address, count, page, unmask.
void program_dma(int c, uint8_t mode, uint16_t addr, uint16_t count,
                 uint8_t page)
{
    static const uint8_t pages[8] = {0x87, 0x83, 0x81, 0x82,
                                     0x8F, 0x8B, 0x89, 0x8A};
    // Channels 4 to 7 belong to the second controller, whose ports lie two apart and whose
    // addresses and counts are in words. Channel 5 gets address port C4h and count port C6h;
    // channel 1 gets 02h and 03h.
    bool second = c >= 4;
    uint16_t mask = second ? 0xD4 : 0x0A, ff = second ? 0xD8 : 0x0C,
             md = second ? 0xD6 : 0x0B;
    uint16_t ap = second ? 0xC0 + 4 * (c - 4) : 2 * c;
    uint16_t cp = second ? ap + 2 : ap + 1;
    uint8_t n = (uint8_t)(c & 3);
    // Bit 2 sets the channel's mask, so no transfer can run on a half-written address or count.
    outportb(mask, n | 4);
    // Resets the byte flip-flop; without it the low address byte could land in the high half.
    outportb(ff, 0);
    // Mode 58h is auto-initialised memory to card and 54h is auto-initialised card to memory; the
    // low two bits pick the channel.
    outportb(md, mode | n);
    outportb(ap, (uint8_t)addr);
    outportb(ap, (uint8_t)(addr >> 8));
    // The controller takes the number of transfers less one, so a count of 19 moves 20 bytes or
    // words before it wraps.
    outportb(cp, (uint8_t)count);
    outportb(cp, (uint8_t)(count >> 8));
    outportb(pages[c], page);
    outportb(mask, n);
}

// Sends a DSP 4 transfer command with its mode byte and the block length less one, low byte first:
// 50 goes out as 31h, 00h. The DMA channel must be programmed beforehand.
void start(uint8_t cmd, uint8_t mode, uint16_t block)
{
    dsp_write(cmd);
    dsp_write(mode);
    dsp_write((uint8_t)(block - 1));
    dsp_write((uint8_t)((block - 1) >> 8));
}

}  // namespace

TEST(Dsp, ResetHandshakeAndVersionOfEachCard)
{
    struct Case {
        sim::DspVersion v;
        uint8_t major, minor;
    };
    const Case cases[] = {{sim::DSP_105, 1, 5},
                          {sim::DSP_200, 2, 0},
                          {sim::DSP_302, 3, 2},
                          {sim::DSP_405, 4, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.major);
        sim::Card card;
        card.version = c.v;
        sim::power_on(card);
        EXPECT_EQ(inportb(BASE + 0x0E) & 0x80, 0);  // nothing before a reset
        dsp_reset();
        EXPECT_EQ(inportb(BASE + 0x0C) & 0x80, 0);  // ready for a command
        EXPECT_EQ(dsp_read(), 0xAA);
        EXPECT_EQ(inportb(BASE + 0x0E) & 0x80, 0);
        dsp_write(0xE1);
        EXPECT_EQ(dsp_read(), c.major);
        EXPECT_EQ(dsp_read(), c.minor);
        // The reset pulse goes through another port, so E1h is the only byte logged.
        EXPECT_EQ(sim::dsp_bytes(), std::vector<uint8_t>{0xE1});
        EXPECT_TRUE(sim::hardware_complaints().empty());
    }
}

TEST(Dsp, AResetPulseWithNoTimeBetweenItsEdgesResetsNothing)
{
    // The DSP needs its reset line high for 3 microseconds; two port writes
    // in a row are not that long.
    sim::power_on();
    outportb(BASE + 6, 1);
    outportb(BASE + 6, 0);
    EXPECT_EQ(inportb(BASE + 0x0E) & 0x80, 0);  // no 0xAA waiting
    // The short pulse is reported once, and the proper reset that follows still works.
    ASSERT_EQ(sim::hardware_complaints().size(), 1u);
    EXPECT_NE(sim::hardware_complaints()[0].find("reset pulse"),
              std::string::npos);

    dsp_reset();
    EXPECT_EQ(dsp_read(), 0xAA);
}

TEST(Dsp, MissingCardReadsFFAndNoticesCommands)
{
    sim::Card card;
    card.version = sim::DSP_NONE;
    sim::power_on(card);
    dsp_reset();
    // FFh has bit 7 set, so a missing card looks ready to be read but forever busy to a writer.
    // Only the command written below draws a complaint.
    EXPECT_EQ(inportb(BASE + 0x0E), 0xFF);
    EXPECT_EQ(inportb(BASE + 0x0A), 0xFF);
    EXPECT_EQ(inportb(BASE + 0x0C), 0xFF);
    EXPECT_TRUE(sim::hardware_complaints().empty());
    dsp_write(0xE1);
    EXPECT_EQ(sim::hardware_complaints().size(), 1u);
}

TEST(Dsp, FaultsDelayOrWithholdTheResetAnswerAndTheStatusBits)
{
    sim::power_on();
    sim::Faults f;
    // AAh arrives as the third byte read after the reset; the two before it are other values.
    f.reset_aa_at = 3;
    sim::set_faults(f);
    dsp_reset();
    EXPECT_NE(dsp_read(), 0xAA);
    EXPECT_NE(dsp_read(), 0xAA);
    EXPECT_EQ(dsp_read(), 0xAA);

    // With 0 the answer does not come at all, though the status still offers bytes to read.
    f.reset_aa_at = 0;
    sim::set_faults(f);
    dsp_reset();
    for (int k = 0; k < 200; k++)
        ASSERT_NE(dsp_read(), 0xAA);

    f = sim::Faults();
    f.read_never_ready = true;
    f.write_never_ready = true;
    f.version_major = 4;
    f.version_minor = 0;
    sim::set_faults(f);
    dsp_reset();
    EXPECT_EQ(inportb(BASE + 0x0E) & 0x80, 0);
    EXPECT_EQ(inportb(BASE + 0x0C) & 0x80, 0x80);
    // Lifting the fault reveals the AAh of the reset already made: the status bit was held back,
    // not the answer lost.
    f.read_never_ready = false;
    f.write_never_ready = false;
    sim::set_faults(f);
    EXPECT_EQ(dsp_read(), 0xAA);
    dsp_write(0xE1);
    EXPECT_EQ(dsp_read(), 4);
    EXPECT_EQ(dsp_read(), 0);
}

TEST(Dsp, OlderDspIgnoresSb16CommandsAndSaysSo)
{
    sim::Card card;
    card.version = sim::DSP_302;
    sim::power_on(card);
    CardHandler h;
    h.hook();
    dsp_reset();
    dsp_read();
    // The channel is fully set up and unmasked, so only the DSP's refusal can keep samples from
    // playing.
    program_dma(5, 0x58, 0, 99, 2);
    start(0xB6, 0x10, 50);
    dsp_write(0x41);
    sim::run(200);
    EXPECT_EQ(h.runs, 0);
    EXPECT_TRUE(sim::played16().empty());
    // The bytes after B6h reach the old DSP as commands of their own.
    const auto &c = sim::hardware_complaints();
    ASSERT_GE(c.size(), 2u);
    EXPECT_NE(c.front().find("has no command B6h"), std::string::npos);
    EXPECT_NE(c.back().find("has no command 41h"), std::string::npos);
}

TEST(Transfer, SixteenBitOutputUsesWordAddressAndPageAndWrapsAutomatically)
{
    sim::power_on();
    CardHandler h;
    h.hook();
    // Page 3, word address F050h: physical 3E0A0h.
    const uint32_t at = 0x3E0A0;
    for (int k = 0; k < 20; k++)
        sim::pokew(at + 2 * k, (uint16_t)(1000 + k));
    sim::pokew(at + 40, 0x7777);  // just past the region: never played
    // A 16-bit channel ignores bit 0 of the page and doubles the word address: 20000h + 2 * F050h
    // = 3E0A0h.
    program_dma(5, 0x58, 0xF050, 19, 3);
    start(0xB6, 0x10, 10);
    sim::run(45);
    const auto &p = sim::played16();
    // 45 samples are two passes over the 20-word region and five more, which shows the DMA channel
    // reloading itself.
    ASSERT_EQ(p.size(), 45u);
    for (int k = 0; k < 45; k++)
        EXPECT_EQ(p[k], 1000 + k % 20) << k;
    EXPECT_EQ(h.runs, 4);  // one per 10-sample block
    EXPECT_EQ(h.reg82, std::vector<uint8_t>(4, 0x02));
    EXPECT_TRUE(sim::hardware_complaints().empty());
}

TEST(Transfer, EightBitInputWritesShiftedSamplesWhereThePageSays)
{
    struct Case {
        sim::DspVersion v;
        bool old_style;
    };
    const Case cases[] = {{sim::DSP_405, false}, {sim::DSP_200, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.old_style);
        sim::Card card;
        card.version = c.v;
        sim::power_on(card);
        CardHandler h;
        h.hook();
        // Each sample raises the high byte by one, so neighbouring 8-bit results differ by one.
        // Sample 0 is -0800h, which becomes -8 + 128 = 120.
        sim::set_input(
            [](uint64_t n) { return (int16_t)(n * 0x0100 - 0x0800); });
        program_dma(1, 0x54, 0x0458, 7, 2);  // physical 20458h
        // The older DSP gets its block length from 48h, again less one, and then starts with 2Ch;
        // the DSP 4 command carries the length itself.
        if (c.old_style) {
            dsp_write(0x48);
            dsp_write(3);
            dsp_write(0);
            dsp_write(0x2C);
        } else {
            start(0xCE, 0x00, 4);
        }
        // The input function is indexed by the absolute sample clock, so the expected bytes are
        // counted from the moment the transfer starts.
        uint64_t t0 = sim::now();
        sim::run(8);
        for (int k = 0; k < 8; k++)
            EXPECT_EQ(
                sim::peekb(0x20458 + k),
                (uint8_t)(((int16_t)((t0 + k) * 0x100 - 0x800) >> 8) + 128));
        EXPECT_EQ(h.runs, 2);
        // A DSP 2.xx card has no mixer: its ports float.
        EXPECT_EQ(h.reg82, std::vector<uint8_t>(2, c.old_style ? 0xFF : 0x01));
        EXPECT_TRUE(sim::hardware_complaints().empty());
    }
}

TEST(Transfer, AStretchOfInputIsHeardInPlaceWithSilenceAround)
{
    struct Case {
        bool sixteen;
        int channel;
        uint8_t command, mode;
    };
    const Case cases[] = {{true, 5, 0xBE, 0x10}, {false, 1, 0xCE, 0x00}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sixteen);
        sim::power_on();
        CardHandler h;
        h.hook();
        int16_t stretch[20];
        // Runs from -9000 to 12109, so both signs pass through the conversion.
        for (int k = 0; k < 20; k++)
            stretch[k] = (int16_t)(k * 1111 - 9000);
        // Count 39 means 40 transfers, words on channel 5 and bytes on channel 1. With address 0,
        // page 2 is 20000h for both.
        program_dma(c.channel, 0x54, 0, 39, 2);  // physical 20000h
        start(c.command, c.mode, 10);
        uint64_t t0 = sim::now();
        sim::set_input_samples(t0 + 5, stretch, 20);
        sim::run(40);
        for (int k = 0; k < 40; k++) {
            // The stretch covers positions 5 to 24; elsewhere the input is 0, stored as 128 in the
            // 8-bit case.
            int16_t heard = k >= 5 && k < 25 ? stretch[k - 5] : 0;
            if (c.sixteen)
                EXPECT_EQ((int16_t)sim::peekw(0x20000 + 2 * k), heard) << k;
            else
                EXPECT_EQ(sim::peekb(0x20000 + k),
                          (uint8_t)((heard >> 8) + 128))
                    << k;
        }
        EXPECT_EQ(h.runs, 4);
        EXPECT_TRUE(sim::hardware_complaints().empty());
    }
}

TEST(Mixer, OnlyDsp4CardsHaveTheInterruptAndSettingRegisters)
{
    struct Case {
        sim::DspVersion v;
        uint8_t index_back, reg30, reg80, reg82;
    } cases[] = {
        {sim::DSP_405, 0x30, 0x5A, 0x02, 0x00},
        {sim::DSP_302, 0x30, 0x5A, 0xFF, 0xFF},  // a mixer without 80h-82h
        {sim::DSP_200, 0xFF, 0xFF, 0xFF, 0xFF},  // no mixer at all
        {sim::DSP_NONE, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.v);
        sim::Card card;
        card.version = c.v;
        sim::power_on(card);
        // Port 4 selects a register and port 5 reads or writes it. Register 30h serves as a plain
        // read-back check, while 80h and 82h are only read.
        outportb(BASE + 4, 0x30);
        EXPECT_EQ(inportb(BASE + 4), c.index_back);
        outportb(BASE + 5, 0x5A);
        EXPECT_EQ(inportb(BASE + 5), c.reg30);
        // On DSP 4 the value 02h names IRQ 5, the line the handler in these tests is hooked on.
        outportb(BASE + 4, 0x80);
        EXPECT_EQ(inportb(BASE + 5), c.reg80);
        outportb(BASE + 4, 0x82);
        EXPECT_EQ(inportb(BASE + 5), c.reg82);
    }
}

TEST(Transfer, NoFurtherBlockInterruptUntilAcknowledged)
{
    sim::power_on();
    CardHandler h;
    h.acknowledge = false;
    h.hook();
    program_dma(5, 0x58, 0, 19, 2);
    start(0xB6, 0x10, 10);
    // Four blocks go by, but the first interrupt is still pending, so the handler runs once and a
    // single complaint is logged.
    sim::run(40);
    EXPECT_EQ(h.runs, 1);
    EXPECT_EQ(sim::hardware_complaints().size(), 1u);
    inportb(BASE + 0x0F);  // acknowledged at last
    sim::run(10);
    EXPECT_EQ(h.runs, 2);
}

TEST(Transfer, StopCommandsEndTheTransfer)
{
    sim::power_on();
    CardHandler h;
    h.hook();
    program_dma(1, 0x58, 0, 19, 2);
    start(0xC6, 0x00, 10);
    // Stops halfway through the first 10-sample block, so no block end is reached and no interrupt
    // is due.
    sim::run(5);
    dsp_write(0xD0);
    dsp_write(0xDA);
    sim::run(100);
    EXPECT_EQ(sim::played8().size(), 5u);
    EXPECT_EQ(h.runs, 0);
}

TEST(Transfer, WhatARealMachineWouldNotice)
{
    struct Case {
        const char *what;
        const char *complaint;
        int channel;
        uint8_t mode;
        uint16_t addr;
        bool program;
        bool unmask;
    };
    // Each row makes one mistake. From FFF0h, 20 bytes run past FFFFh into the next 64 KB; from
    // FFECh, 20 words end exactly at word FFFFh, the last of the page.
    const Case cases[] = {
        {"masked", "while masked", 1, 0x58, 0, true, false},
        {"other direction", "memory to card", 1, 0x54, 0, true, true},
        {"never programmed", "without address", 1, 0x58, 0, false, true},
        {"crossing", "crosses a 64 KB", 1, 0x58, 0xFFF0, true, true},
        {"ends at the page's end", "last byte of its 128 KB", 5, 0x58, 0xFFEC,
         true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sim::power_on();
        // The unprogrammed case only unmasks channel 1, so the missing address is its sole fault.
        if (c.program)
            program_dma(c.channel, c.mode, c.addr, 19, 2);
        else
            outportb(0x0A, 1);
        if (!c.unmask)
            outportb(c.channel < 4 ? 0x0A : 0xD4,
                     (uint8_t)((c.channel & 3) | 4));
        start(c.channel < 4 ? 0xC6 : 0xB6, c.channel < 4 ? 0x00 : 0x10, 10);
        // One sample is enough even for the last two rows, whose boundary lies 16 or more
        // transfers ahead.
        sim::run(1);
        ASSERT_EQ(sim::hardware_complaints().size(), 1u);
        EXPECT_NE(sim::hardware_complaints()[0].find(c.complaint),
                  std::string::npos)
            << sim::hardware_complaints()[0];
    }
}

TEST(Transfer, SpuriousInterruptShowsTheGivenStatus)
{
    sim::power_on();
    CardHandler h;
    h.hook();
    sim::spurious_interrupt(0x03);
    sim::spurious_interrupt(0x00);
    // A status of 0 acknowledges nothing, yet the handler still records it and ends the interrupt,
    // which gives two EOIs.
    EXPECT_EQ(h.reg82, (std::vector<uint8_t>{0x03, 0x00}));
    EXPECT_EQ(sim::eoi_count(0), 2);
}

namespace {

// PC time, in 8254 clocks, between the block interrupts of an 8-bit
// auto-initialised transfer of 100-sample blocks started with 40h (time
// constant 233, 43 478 Hz), 48h and `command`.
struct RateCase {
    const char *name;
    sim::DspVersion version;
    uint8_t command;
    // Speed of the card's crystal relative to nominal; 1.01 runs the card one percent fast against
    // the PC's timer.
    double crystal;
    uint32_t runs_at;  // card_rate(); 0: the DSP lacks the command
};

// Rates follow 1000000 / (256 - time constant): 233 gives 43478, 212 gives 22727 and 210 gives
// 21739.
const RateCase RATE_CASES[] = {
    // Normal mode clamps: playback at TC 212 (3.xx) or 210 (2.xx),
    // recording at the same on 3.xx and at 13 kHz on 2.xx.
    {"Dsp302Normal1C", sim::DSP_302, 0x1C, 1.0, 22727},
    {"Dsp302Normal2C", sim::DSP_302, 0x2C, 1.0, 22727},
    {"Dsp201Normal1C", sim::DSP_201, 0x1C, 1.0, 21739},
    {"Dsp201Normal2C", sim::DSP_201, 0x2C, 1.0, 13000},
    // High-speed mode reaches the rate, but for recording on DSP 2.01.
    {"Dsp302Fast90", sim::DSP_302, 0x90, 1.0, 43478},
    {"Dsp302Fast98", sim::DSP_302, 0x98, 1.0, 43478},
    {"Dsp201Fast90", sim::DSP_201, 0x90, 1.0, 43478},
    {"Dsp201Fast98", sim::DSP_201, 0x98, 1.0, 15000},
    {"Dsp200NoFast", sim::DSP_200, 0x90, 1.0, 0},
    // A fast crystal: the same samples, sooner in PC time.
    {"Dsp302FastCrystal", sim::DSP_302, 0x90, 1.01, 43478},
};

class Rate : public ::testing::TestWithParam<RateCase> {};

}  // namespace

TEST_P(Rate, EachModeRunsAtMostAtItsDspsLimitInPcTime)
{
    const RateCase &c = GetParam();
    const uint16_t BLOCK = 100;
    sim::Card card;
    card.version = c.version;
    sim::power_on(card);
    sim::Faults f;
    f.crystal = c.crystal;
    sim::set_faults(f);
    std::vector<uint64_t> at;
    farptr handler = make_far(0x2000, 0);
    // Logs the PC time of each interrupt. Reading the 8-bit acknowledge port is what allows the
    // next block's interrupt to come.
    sim::plant(handler, [&at](REGPACK &) {
        at.push_back(sim::pit_clocks());
        inportb(BASE + 0x0E);
        outportb(0x20, 0x20);
    });
    setvect(0x0D, handler);
    outportb(0x21, inportb(0x21) & ~0x20);
    // 2Ch and 98h record, so they need the channel in the card-to-memory direction; the wrong one
    // would draw a complaint.
    bool input = c.command == 0x2C || c.command == 0x98;
    program_dma(1, input ? 0x54 : 0x58, 0, 2 * BLOCK - 1, 2);
    dsp_write(0x40);
    dsp_write(233);
    dsp_write(0x48);
    dsp_write(BLOCK - 1);
    dsp_write(0);
    dsp_write(c.command);
    // This rate leaves the crystal out: the fast-crystal row still expects 43478 here and differs
    // only in the measured time.
    EXPECT_EQ(sim::card_rate(), c.runs_at);
    sim::run(12 * BLOCK);
    if (c.runs_at == 0) {
        EXPECT_TRUE(at.empty());
        EXPECT_EQ(sim::hardware_complaints().size(), 1u);
        return;
    }
    ASSERT_GE(at.size(), 2u);
    // Measured from the first interrupt to the last, so the time before the first block ends does
    // not count.
    double seconds = (double)(at.back() - at[0]) / 1193182.0;
    // Twelve interrupts span 11 blocks: 1100 / 43478 is 25.30 ms, or 25.05 ms with the crystal at
    // 1.01. That gap is about ten times the tolerance below.
    double expected = (double)(at.size() - 1) * BLOCK / (c.runs_at * c.crystal);
    // Within one sample of the clock the commands asked for.
    EXPECT_NEAR(seconds, expected, 1.0 / 43478);
    EXPECT_TRUE(sim::hardware_complaints().empty());
}

INSTANTIATE_TEST_SUITE_P(Dsp, Rate, ::testing::ValuesIn(RATE_CASES),
                         [](const ::testing::TestParamInfo<RateCase> &i) {
                             // The name becomes part of the test's name, so it must be unique and
                             // made of letters, digits or underscores.
                             return std::string(i.param.name);
                         });

TEST(HighSpeed, TheDspTakesNoCommandUntilAReset)
{
    sim::Card card;
    card.version = sim::DSP_302;
    sim::power_on(card);
    CardHandler h;
    h.hook();
    program_dma(1, 0x58, 0, 19, 2);
    dsp_write(0x48);
    dsp_write(9);
    dsp_write(0);
    dsp_write(0x90);
    EXPECT_EQ(inportb(BASE + 0x0C) & 0x80, 0x80) << "write status not busy";
    dsp_write(0xD0);  // the halt of normal mode: ignored
    dsp_write(0xDA);
    // The transfer runs on through all four 10-sample blocks, and each of the two ignored bytes
    // draws its own complaint.
    sim::run(40);
    EXPECT_EQ(h.runs, 4);
    EXPECT_EQ(sim::hardware_complaints().size(), 2u);
    dsp_reset();
    EXPECT_EQ(dsp_read(), 0xAA);
    EXPECT_EQ(inportb(BASE + 0x0C) & 0x80, 0);
    EXPECT_EQ(sim::card_rate(), 0u);
    // Another 40 samples would bring four more interrupts if the transfer had survived the reset.
    sim::run(40);
    EXPECT_EQ(h.runs, 4) << "the reset did not end the transfer";
    dsp_write(0xE1);
    EXPECT_EQ(dsp_read(), 3);
}

TEST(TimeBase, TheBiosTicksAtEighteenPointTwoHertzAndChannelZeroCountsDown)
{
    sim::power_on();
    // Before any rate command the card's clock runs at 43200 Hz.
    sim::run(43200);
    EXPECT_NEAR((double)sim::pit_clocks(), 1193182.0, 1.0);
    EXPECT_EQ(sim::bios_ticks(), 18u);  // 1193182 / 65536 = 18.2
    outportb(0x43, 0x00);               // latch channel 0
    // The latch freezes the count, so the low and high bytes read one after the other belong to
    // the same instant.
    uint16_t a = inportb(0x40);
    a = (uint16_t)(a | inportb(0x40) << 8);
    sim::run(10);
    outportb(0x43, 0x00);
    uint16_t b = inportb(0x40);
    b = (uint16_t)(b | inportb(0x40) << 8);
    // The counter runs downwards, hence a - b; the 16-bit cast keeps the difference right if it
    // passed zero between the two latches.
    EXPECT_NEAR((uint16_t)(a - b), 276, 1);  // 10 samples of 27.6 clocks
    EXPECT_TRUE(sim::hardware_complaints().empty());
}

TEST(TimeBase, KeepsTickingPastAnHour)
{
    // 2^32 of the 8254's clocks come after an hour: a count of them in
    // 2^-32 of a clock must not wrap there.
    sim::power_on();
    // 2^32 clocks at 1193182 Hz take about 3600 seconds, so 3700 lies beyond that point.
    const uint64_t seconds = 3700;
    sim::run(seconds * 43200);
    // One clock of tolerance over some 4.4 billion means that rounding must not build up from
    // sample to sample.
    EXPECT_NEAR((double)sim::pit_clocks(), seconds * 1193182.0, 1.0);
    EXPECT_EQ(sim::bios_ticks(), seconds * 1193182 / 65536);
}
