// Setting the card up: the DSP version decides the command set and width,
// the interrupt line and DMA channels give the controllers' registers, and
// the handler is hooked on the line and unhooked again.
#include <gtest/gtest.h>

#include "tests/sb/sbtest.h"

using namespace sbtest;

namespace {

// Runs init_sb, shutdown_sb and the transfer calls against a simulated machine, and checks what
// they leave behind in the card record, the interrupt vector table, the interrupt controllers'
// masks and the port trace. Each test powers the machine on first, sets faults or a known vector
// if it needs them, and only then calls the driver. The card record outlives a call to init_sb, so
// several tests follow a good set-up with a refused or narrower one to see which fields survive.
// The port and DSP traces accumulate, so they are cleared just before the step whose writes are
// compared.
const farptr ORIGINAL = {0x1234, 0x5678};  // what was on the line before

bool hooked(uint8_t vector)
{
    return far_equal(getvect(vector), entry_inthandler());
}

}  // namespace

// One card and the outcome expected of init_sb. support16bit says what the DSP can do, use16bit
// whether a usable word channel was given as well, so the two differ for a 4.05 card without one.
struct VersionCase {
    sim::DspVersion version;
    uint8_t dma16;
    int16_t result;
    float sbversion;
    int16_t support16bit;
    int16_t use16bit;
    std::vector<uint8_t> dsp_bytes;  // version query and rate
};

class Version : public ::testing::TestWithParam<VersionCase> {};

TEST_P(Version, DecidesCommandSetWidthAndWhetherTheCardIsUsed)
{
    const VersionCase &c = GetParam();
    sim::power_on(sim_card(c.version, c.dma16));
    // A recognisable vector goes in after power-on and before init_sb, so a refused card can be
    // seen to leave the line unhooked. The mask is read here too, because the later check is
    // relative to it.
    setvect(0x0D, ORIGINAL);
    uint8_t mask_before = sim::pic_mask(0);

    EXPECT_EQ(init_sb((int16_t)BASE, 5, 1, c.dma16, RATE), c.result);
    EXPECT_EQ(card.sbversion, c.sbversion);
    EXPECT_EQ(card.support16bit, c.support16bit);
    EXPECT_EQ(card.use16bit, c.use16bit);
    EXPECT_EQ(sim::dsp_bytes(), c.dsp_bytes);
    EXPECT_EQ(irq_hooked_vector, c.result ? 0x0D : IRQ_UNHOOKED);
    EXPECT_EQ(hooked(0x0D), c.result == 1);
    EXPECT_EQ(sim::pic_mask(0),
              c.result ? (uint8_t)(mask_before & ~0x20) : mask_before);
    EXPECT_TRUE(sim::interrupts_enabled());
}

std::string version_name(sim::DspVersion v)
{
    static const char *names[] = {"NoCard", "V105", "V200",
                                  "V201",   "V302", "V405"};
    // The enumerator is used directly as the index, so the names must stay in the order of
    // sim::DspVersion, and a new version needs its entry at the matching place.
    return names[v];
}

// 0xE1 asks for the version. 0x41 and 0x42 then set the output and input rate in hertz, high byte
// first: 0xA8C0 = 168 * 256 + 192 = 43200.
const std::vector<uint8_t> QUERY_SB16 = {0xE1, 0x41, 0xA8, 0xC0,
                                         0x42, 0xA8, 0xC0};
// Before DSP 4.00 the rate goes out as a one-byte time constant after 0x40, 256 - 1000000 / rate.
// For 43200 the quotient is about 23.1, and 256 - 23 = 233 = 0xE9.
const std::vector<uint8_t> QUERY_OLD = {0xE1, 0x40, 0xE9};

// The versions are written as float sums because the test compares them exactly, and a literal
// such as 4.05f could round differently. The 1.05 card is refused straight after the version
// query, so 0xE1 is the only byte it gets. The 3.02 card stays at 8 bits even when a word channel
// is offered.
INSTANTIATE_TEST_SUITE_P(
    Cards, Version,
    ::testing::Values(
        VersionCase{sim::DSP_NONE, 5, 0, 0.0f, 0, 0, {}},
        VersionCase{sim::DSP_105, 5, 0, 1.0f + 5.0f / 100.0f, 0, 0, {0xE1}},
        VersionCase{sim::DSP_200, 5, 1, 2.0f, 0, 0, QUERY_OLD},
        VersionCase{sim::DSP_302, 5, 1, 3.0f + 2.0f / 100.0f, 0, 0, QUERY_OLD},
        VersionCase{sim::DSP_302, NO_DMA16, 1, 3.0f + 2.0f / 100.0f, 0, 0,
                    QUERY_OLD},
        VersionCase{sim::DSP_405, 5, 1, 4.0f + 5.0f / 100.0f, 1, 1, QUERY_SB16},
        VersionCase{sim::DSP_405, NO_DMA16, 1, 4.0f + 5.0f / 100.0f, 1, 0,
                    QUERY_SB16}),
    [](const ::testing::TestParamInfo<VersionCase> &i) {
        // GoogleTest needs unique names within a suite. The 3.02 and 4.05 cards occur twice, so
        // the suffix tells them apart: channel 5 passes the limit of 7, and NO_DMA16 is 255.
        return version_name(i.param.version) + (i.param.dma16 <= 7
                                                    ? "With16BitChannel"
                                                    : "Without16BitChannel");
    });

// The simulated card reports whatever version the fault settings name, which allows versions
// without an enumerator of their own. The cases sit on both sides of the two limits: 1.99 is
// refused and 2.0 accepted, 3.99 is 8-bit and 4.0 is 16-bit.
TEST(Version, IsMajorPlusMinorHundredthsAndFourPointZeroIsSixteenBit)
{
    struct Case {
        int major, minor;
        int16_t result, support16bit;
    } cases[] = {{4, 0, 1, 1},
                 {4, 12, 1, 1},
                 {3, 99, 1, 0},
                 {2, 0, 1, 0},
                 {1, 99, 0, 0}};
    for (const Case &c : cases) {
        sim::power_on(sim_card(sim::DSP_405));
        sim::Faults f;
        f.version_major = c.major;
        f.version_minor = c.minor;
        sim::set_faults(f);
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor);
        EXPECT_EQ(init_sb((int16_t)BASE, 5, 1, 5, RATE), c.result);
        EXPECT_EQ(card.sbversion, (float)c.major + (float)c.minor / 100.0f);
        // A refused card does not update the capabilities, so support16bit would still describe an
        // earlier case and is not compared.
        if (c.result) {
            EXPECT_EQ(card.support16bit, c.support16bit);
        }
    }
}

TEST(Version, ARefusedCardKeepsTheEarlierCapabilitiesAndRegisters)
{
    ASSERT_EQ(boot(sim::DSP_405), 1);
    sim::Faults f;
    f.version_major = 1;
    f.version_minor = 5;
    sim::set_faults(f);
    // Line and both channels differ from the first set-up, so a value taken over from the refused
    // call would show in the checks below.
    EXPECT_EQ(init_sb((int16_t)BASE, 7, 3, 6, RATE), 0);
    EXPECT_EQ(card.support16bit, 1);
    EXPECT_EQ(card.use16bit, 1);
    EXPECT_EQ(card.irq_intvector, 0x0D);
    EXPECT_EQ(card.sb_ready, 0);
    // The stop still masks channels 1 and 5, not 3 and 6.
    sim::clear_port_trace();
    stop_sound();
    // A mask write is 4 plus the channel's number within its controller. Channel 1 gives 5, and
    // channel 5 is number 1 on the second controller and gives 5 too. Channels 3 and 6 would have
    // given 7 and 6.
    EXPECT_EQ(sim::writes_to(0x0A), (std::vector<uint8_t>{0x05}));
    EXPECT_EQ(sim::writes_to(0xD4), (std::vector<uint8_t>{0x05}));
}

// stopmask is the line's bit in its own controller's mask register, and startmask is its 16-bit
// complement, as in 0x20 and 0xFFDF.
struct LineCase {
    int16_t irq;
    uint16_t vector, maskport, stopmask, startmask;
};

class Line : public ::testing::TestWithParam<LineCase> {};

TEST_P(Line, GivesVectorMaskPortAndMasks)
{
    const LineCase &c = GetParam();
    sim::power_on(sim_card(sim::DSP_405, 5, (uint8_t)c.irq));
    // Both masks are taken before the set-up, so the checks at the end can show that one bit was
    // cleared on one controller and nothing changed on the other.
    uint8_t master = sim::pic_mask(0), slave = sim::pic_mask(1);

    ASSERT_EQ(init_sb((int16_t)BASE, c.irq, 1, 5, RATE), 1);
    EXPECT_EQ(card.irq_intvector, c.vector);
    EXPECT_EQ(card.pic_maskport, c.maskport);
    EXPECT_EQ(card.irq_stopmask, c.stopmask);
    EXPECT_EQ(card.irq_startmask, c.startmask);
    EXPECT_TRUE(hooked((uint8_t)c.vector));
    // Only the line's own bit opens, on its own controller.
    if (c.maskport == 0x21) {
        EXPECT_EQ(sim::pic_mask(0), (uint8_t)(master & ~c.stopmask));
        EXPECT_EQ(sim::pic_mask(1), slave);
    } else {
        EXPECT_EQ(sim::pic_mask(0), master);
        EXPECT_EQ(sim::pic_mask(1), (uint8_t)(slave & ~c.stopmask));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Line,
    ::testing::Values(LineCase{5, 0x0D, 0x21, 0x20, 0xFFDF},
                      LineCase{7, 0x0F, 0x21, 0x80, 0xFF7F},
                      LineCase{3, 0x0B, 0x21, 0x08, 0xFFF7},
                      LineCase{10, 0x72, 0xA1, 0x04, 0xFFFB},
                      LineCase{15, 0x77, 0xA1, 0x80, 0xFF7F},
                      // An AT raises a card's line 2 as line 9.
                      LineCase{2, 0x71, 0xA1, 0x02, 0xFFFD}),
    [](const ::testing::TestParamInfo<LineCase> &i) {
        return "Irq" + std::to_string(i.param.irq);
    });

TEST(Line, TimerAndKeyboardLinesAreRefusedAndLeftAlone)
{
    // Besides the timer and keyboard lines, 16 and -1 try the values just outside the range of the
    // two controllers.
    for (int16_t irq : {0, 1, 16, -1}) {
        SCOPED_TRACE(irq);
        sim::power_on(sim_card(sim::DSP_405));
        uint8_t master = sim::pic_mask(0), slave = sim::pic_mask(1);
        farptr timer = getvect(0x08), keyboard = getvect(0x09);

        EXPECT_EQ(init_sb((int16_t)BASE, irq, 1, 5, RATE), 0);
        EXPECT_EQ(irq_hooked_vector, IRQ_UNHOOKED);
        EXPECT_TRUE(far_equal(getvect(0x08), timer));
        EXPECT_TRUE(far_equal(getvect(0x09), keyboard));
        EXPECT_EQ(sim::pic_mask(0), master);
        EXPECT_EQ(sim::pic_mask(1), slave);
    }
}

// What a transfer on one DMA channel writes to its controller: mask, clear
// the flip-flop, mode, address and count (low byte first), page, unmask.
struct DmaCase {
    bool sixteen;
    int16_t ch;
    uint16_t maskport, clrptrport, modeport, addrport, countport, pageport;
    // For a channel numbered n within its controller, stop is 4 + n and start is n. The mode is
    // 0x58 + n for output and 0x54 + n for input: single transfers that restart by themselves,
    // reading memory or writing it. Channel 6 has n = 2, which gives 0x06, 0x02, 0x5A and 0x56.
    uint8_t stop, start, out, in;
};

class Dma : public ::testing::TestWithParam<DmaCase> {};

TEST_P(Dma, ProgramsTheChannelsControllerRegisters)
{
    const DmaCase &c = GetParam();
    int16_t dma8 = c.sixteen ? 1 : c.ch;
    // An 8-bit case gives no word channel, so use16bit must come out 0. A 16-bit case still needs
    // a valid byte channel and takes channel 1.
    int16_t dma16 = c.sixteen ? c.ch : (int16_t)NO_DMA16;
    sim::Card hw = sim_card(sim::DSP_405, (uint8_t)dma16);
    hw.dma8 = (uint8_t)dma8;
    sim::power_on(hw);
    ASSERT_EQ(init_sb((int16_t)BASE, 5, dma8, dma16, RATE), 1);
    ASSERT_EQ(card.use16bit, c.sixteen ? 1 : 0);
    set_blocklength(1500);
    get_buffers(80, 80);
    const sb_channel &ch = c.sixteen ? card.ch16 : card.ch8;

    // Both directions run after one set-up. The stop at the end of each pass masks the channel
    // again before the next start.
    for (bool input : {false, true}) {
        SCOPED_TRACE(input ? "input" : "output");
        sim::clear_port_trace();
        if (input)
            c.sixteen ? start_input16() : start_input8();
        else
            c.sixteen ? start_output16() : start_output8();
        std::vector<Write> w = port_writes();
        // The DSP bytes follow the nine DMA writes and are cut off here. Without the size check,
        // resize would pad a short trace with zero entries and hide how many writes there were.
        ASSERT_GE(w.size(), 9u);
        w.resize(9);
        // The controller takes the count less one, low byte first. 0x0BB7 is 2999, so the buffer
        // holds 3000 transfers, two blocks of 1500. A word channel counts words, so both widths
        // give the same number.
        EXPECT_EQ(
            w, (std::vector<Write>{{c.maskport, c.stop},
                                   {c.clrptrport, 0x00},
                                   {c.modeport, input ? c.in : c.out},
                                   {c.addrport, (uint8_t)ch.buffer_ofs},
                                   {c.addrport, (uint8_t)(ch.buffer_ofs >> 8)},
                                   {c.countport, 0xB7},
                                   {c.countport, 0x0B},
                                   {c.pageport, (uint8_t)ch.buffer_page},
                                   {c.maskport, c.start}}));

        sim::clear_port_trace();
        stop_sound();
        EXPECT_EQ(sim::writes_to(c.maskport), (std::vector<uint8_t>{c.stop}));
    }
}

// Address and count ports follow the channel: 2 * ch and 2 * ch + 1 for bytes, 0xC0 + 4 * (ch - 4)
// and two above that for words. Channel 6 gives 0xC8 and 0xCA. The page ports follow no such
// pattern and have to be listed.
INSTANTIATE_TEST_SUITE_P(
    Channels, Dma,
    ::testing::Values(DmaCase{false, 0, 0x0A, 0x0C, 0x0B, 0x00, 0x01, 0x87,
                              0x04, 0x00, 0x58, 0x54},
                      DmaCase{false, 1, 0x0A, 0x0C, 0x0B, 0x02, 0x03, 0x83,
                              0x05, 0x01, 0x59, 0x55},
                      DmaCase{false, 2, 0x0A, 0x0C, 0x0B, 0x04, 0x05, 0x81,
                              0x06, 0x02, 0x5A, 0x56},
                      DmaCase{false, 3, 0x0A, 0x0C, 0x0B, 0x06, 0x07, 0x82,
                              0x07, 0x03, 0x5B, 0x57},
                      DmaCase{true, 5, 0xD4, 0xD8, 0xD6, 0xC4, 0xC6, 0x8B, 0x05,
                              0x01, 0x59, 0x55},
                      DmaCase{true, 6, 0xD4, 0xD8, 0xD6, 0xC8, 0xCA, 0x89, 0x06,
                              0x02, 0x5A, 0x56},
                      DmaCase{true, 7, 0xD4, 0xD8, 0xD6, 0xCC, 0xCE, 0x8A, 0x07,
                              0x03, 0x5B, 0x57}),
    [](const ::testing::TestParamInfo<DmaCase> &i) {
        return "Channel" + std::to_string(i.param.ch);
    });

TEST(Dma, EightBitChannelsBeyondTheFirstControllerAreRefused)
{
    for (int16_t ch : {4, 5, 6, 7, -1}) {
        SCOPED_TRACE(ch);
        // Every pass starts from a good set-up on channel 1 without a word channel. The later stop
        // therefore shows whether the refused call left its byte channel or word channel 5 behind.
        ASSERT_EQ(boot(sim::DSP_405, NO_DMA16), 1);  // channel 1
        EXPECT_EQ(init_sb((int16_t)BASE, 5, ch, 5, RATE), 0);
        EXPECT_EQ(card.sb_ready, 0);
        // The refused channel is not taken: the stop masks channel 1.
        sim::clear_port_trace();
        stop_sound();
        EXPECT_EQ(sim::writes_to(0x0A), (std::vector<uint8_t>{0x05}));
        EXPECT_TRUE(sim::writes_to(0xD4).empty());
    }
}

TEST(Dma, NoWordChannelMeansEightBitTransfersAndAnUntouchedWordChannel)
{
    // Channel 4 is the cascade, 0-3 are byte channels, 8 and up mean none.
    for (int16_t ch : {0, 3, 4, 8, 255}) {
        SCOPED_TRACE(ch);
        sim::power_on(sim_card(sim::DSP_405, 5));
        ASSERT_EQ(init_sb((int16_t)BASE, 5, 1, 7, RATE), 1);  // earlier set-up
        ASSERT_EQ(init_sb((int16_t)BASE, 5, 1, ch, RATE), 1);
        EXPECT_EQ(card.support16bit, 1);
        EXPECT_EQ(card.use16bit, 0);
        // The channel number of the earlier set-up stays in the record, so use16bit has to be what
        // keeps the 16-bit operations off the controller.
        EXPECT_EQ(card.ch16.dma, 7);
        // Nothing reaches the second controller.
        set_blocklength(1500);
        get_buffers(80, 80);
        sim::clear_port_trace();
        start_output16();
        start_input16();
        start_output8();
        stop_sound();
        // The second controller's registers lie in 0xC0 to 0xDF. The 8-bit start and the stop
        // still write to other ports, so the trace is searched for that range and not expected to
        // be empty.
        for (const Write &w : port_writes())
            EXPECT_TRUE(w.first < 0xC0 || w.first > 0xDF) << w.first;
    }
}

// Repeated set-ups must not save the vector again. The second one would find the driver's own
// handler on the line, and the close would then put that back in place of ORIGINAL.
TEST(Handler, TheVectorFromBeforeTheDriverComesBackAfterAnyNumberOfStarts)
{
    sim::power_on(sim_card(sim::DSP_405));
    setvect(0x0D, ORIGINAL);
    uint8_t mask_before = sim::pic_mask(0);

    // Start-up probe, then three session starts without a close between.
    for (int k = 0; k < 4; k++)
        ASSERT_EQ(init_sb((int16_t)BASE, 5, 1, 5, RATE), 1);
    ASSERT_TRUE(hooked(0x0D));
    // A close arrives through the host's software interrupt, with
    // interrupts disabled; the unhooking enables them again.
    disable();
    shutdown_sb();
    EXPECT_TRUE(sim::interrupts_enabled());
    EXPECT_TRUE(far_equal(getvect(0x0D), ORIGINAL));
    EXPECT_EQ(irq_hooked_vector, IRQ_UNHOOKED);
    EXPECT_EQ(sim::pic_mask(0), (uint8_t)(mask_before | 0x20));  // stays masked

    // A session after a close hooks again and gives back the same vector.
    ASSERT_EQ(init_sb((int16_t)BASE, 5, 1, 5, RATE), 1);
    // Two set-ups and one close: hooks are not counted, so a single shutdown_sb is enough to
    // restore the vector.
    ASSERT_EQ(init_sb((int16_t)BASE, 5, 1, 5, RATE), 1);
    shutdown_sb();
    EXPECT_TRUE(far_equal(getvect(0x0D), ORIGINAL));
}

TEST(Handler, ShutdownWithoutTheHandlerOnlyResetsTheDsp)
{
    sim::power_on(sim_card(sim::DSP_405));
    ASSERT_EQ(init_sb((int16_t)BASE, 5, 1, 5, RATE), 1);
    shutdown_sb();
    sim::clear_port_trace();
    farptr v = getvect(0x0D);

    shutdown_sb();
    // With nothing hooked, a write to an interrupt mask or a DMA port would show up here. The 1
    // and 0 expected on the reset port are the reset pulse.
    for (const Write &w : port_writes())
        EXPECT_EQ(w.first, RESETPORT);
    EXPECT_EQ(sim::writes_to(RESETPORT), (std::vector<uint8_t>{1, 0}));
    EXPECT_TRUE(far_equal(getvect(0x0D), v));
}

// A card that does not answer must cost bounded time, give a clear 0 and
// leave nothing hooked; the transfer operations after it touch nothing.
struct FaultCase {
    const char *name;
    sim::DspVersion version;
    bool write_never_ready, read_never_ready;
    // The read at which the reset is answered with 0xAA: 1 is the value for a card that answers, 0
    // for one that never does.
    int reset_aa_at;
};

class DeadCard : public ::testing::TestWithParam<FaultCase> {};

TEST_P(DeadCard, IsRefusedInBoundedTimeWithNothingHooked)
{
    const FaultCase &c = GetParam();
    sim::power_on(sim_card(c.version));
    sim::Faults f;
    f.write_never_ready = c.write_never_ready;
    f.read_never_ready = c.read_never_ready;
    f.reset_aa_at = c.reset_aa_at;
    sim::set_faults(f);
    // The vector and mask are recorded after the faults are set and before init_sb, so any hooking
    // or unmasking by the failed set-up can be seen.
    setvect(0x0D, ORIGINAL);
    uint8_t mask_before = sim::pic_mask(0);

    EXPECT_EQ(init_sb((int16_t)BASE, 5, 1, 5, RATE), 0);
    // At most one expired wait besides the reset's 100 reads.
    EXPECT_LE(sim::port_trace().size(), (size_t)DSP_WAIT_READS + 400);
    EXPECT_EQ(irq_hooked_vector, IRQ_UNHOOKED);
    EXPECT_TRUE(far_equal(getvect(0x0D), ORIGINAL));
    EXPECT_EQ(sim::pic_mask(0), mask_before);
    EXPECT_EQ(card.sb_ready, 0);

    // What a session does next regardless: nothing reaches DMA or DSP.
    sim::clear_port_trace();
    set_blocklength(1500);
    get_buffers(80, 80);
    start_input8();
    start_input16();
    start_output8();
    start_output16();
    // Names each port that was written, which the bare count below would not. The count also rules
    // out reads, so the calls must return without even polling the DSP.
    for (const Write &w : port_writes())
        ADD_FAILURE() << "port " << std::hex << w.first << " written";
    EXPECT_EQ(sim::port_trace().size(), 0u);
    EXPECT_TRUE(sim::hardware_complaints().empty());
}

// Each entry breaks one thing and keeps the other settings at their working values, so a failure
// points to one kind of wait.
INSTANTIATE_TEST_SUITE_P(
    Faults, DeadCard,
    ::testing::Values(
        FaultCase{"NoCard", sim::DSP_NONE, false, false, 1},
        FaultCase{"NeverReadyToWrite", sim::DSP_405, true, false, 1},
        FaultCase{"NeverReadyToRead", sim::DSP_405, false, true, 1},
        FaultCase{"ResetNeverAnswered", sim::DSP_405, false, false, 0}),
    [](const ::testing::TestParamInfo<FaultCase> &i) {
        return std::string(i.param.name);
    });

TEST(ExitProc, StopsTheCardAndGivesTheVectorBackAtProgramEnd)
{
    sim::power_on(sim_card(sim::DSP_405));
    setvect(0x0D, ORIGINAL);
    // The program is a lambda without captures, and it can reach these results only because they
    // are static.
    static int16_t results[2];
    sim::Outcome o = sim::run_program(
        [](int, char **) -> int {
            results[0] = init_sb((int16_t)BASE, 5, 1, 5, RATE);
            results[1] = init_sb((int16_t)BASE, 5, 1, 5, RATE);
            // Drops the bytes of both set-ups, so what is compared after the program has ended was
            // sent by the exit procedures alone.
            sim::clear_dsp_bytes();
            pc_exit(0);
        },
        {}, {});
    EXPECT_FALSE(o.resident);
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(results[1], 1);
    EXPECT_TRUE(far_equal(getvect(0x0D), ORIGINAL));
    EXPECT_EQ(irq_hooked_vector, IRQ_UNHOOKED);
    // One run per successful set-up: each sends the halt commands.
    EXPECT_EQ(sim::dsp_bytes(), (std::vector<uint8_t>{0xD0, 0xDA, 0xD5, 0xD9,
                                                      0xD0, 0xDA, 0xD5, 0xD9}));
}
