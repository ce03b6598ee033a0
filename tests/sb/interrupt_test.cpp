// Transfers running through the simulated card: every finished block reaches
// the hook with its past in front of it during input, hook-written blocks
// come out in order during output, and interrupts the handler cannot place
// are only ended.
#include <gtest/gtest.h>

#include "tests/sb/sbtest.h"
#include "session/session.h"

using namespace sbtest;

namespace {

enum { BLOCK = 1500, HISTORY = 80 };

const double HZ = 1234.0;  // repeats only after 21600 samples

int16_t source(uint64_t n)
{
    return tone(n, HZ, 20000.0);
}

uint8_t source8(uint64_t n)
{
    return (uint8_t)((source(n) >> 8) + 128);
}

// What a hook saw: the current-block index and the history plus the block.
struct Seen {
    int16_t block;
    std::vector<int32_t> samples;
};
std::vector<Seen> seen;

void record16(session_state &, void *)
{
    const int16_t *b =
        (const int16_t *)far_to_near(card.ch16.blockptr[card.ch16.curblock]);
    seen.push_back(
        Seen{card.ch16.curblock, std::vector<int32_t>(b - HISTORY, b + BLOCK)});
}

void record8(session_state &, void *)
{
    const uint8_t *b =
        (const uint8_t *)far_to_near(card.ch8.blockptr[card.ch8.curblock]);
    seen.push_back(
        Seen{card.ch8.curblock, std::vector<int32_t>(b - HISTORY, b + BLOCK)});
}

int calls_8 = 0, calls_16 = 0;
void count8(session_state &, void *)
{
    calls_8++;
}
void count16(session_state &, void *)
{
    calls_16++;
}

// The input sample the first block starts with: the one offset near the
// start at which the whole block matches the source, which must be unique.
int64_t first_sample(const Seen &s, uint64_t start, int32_t (*src)(uint64_t))
{
    int64_t found = -1;
    int matches = 0;
    for (uint64_t t = start > 10 ? start - 10 : 0; t < start + 2 * BLOCK; t++) {
        bool all = true;
        for (int k = 0; k < BLOCK && all; k++)
            all = s.samples[HISTORY + k] == src(t + k);
        if (all) {
            found = (int64_t)t;
            matches++;
        }
    }
    EXPECT_EQ(matches, 1);
    return found;
}

int32_t src16(uint64_t n)
{
    return source(n);
}
int32_t src8(uint64_t n)
{
    return source8(n);
}

// Checks that block i holds input samples t0 + 1500 i ... and, from the
// second block on, the 80 samples before them in front.
void expect_continuous(int32_t (*src)(uint64_t), uint64_t start, int blocks)
{
    ASSERT_EQ(seen.size(), (size_t)blocks);
    int64_t t0 = first_sample(seen[0], start, src);
    ASSERT_GE(t0, 0);
    for (int i = 0; i < blocks; i++) {
        SCOPED_TRACE(testing::Message() << "block " << i);
        EXPECT_EQ(seen[i].block, i % 2);
        int first = i == 0 ? HISTORY : 0;
        for (int k = first; k < HISTORY + BLOCK; k++)
            ASSERT_EQ(seen[i].samples[k],
                      src((uint64_t)(t0 + BLOCK * i - HISTORY + k)))
                << "sample " << k - HISTORY;
    }
}

}  // namespace

TEST(Input, SixteenBitBlocksCarryThe80SamplesBeforeThem)
{
    ASSERT_EQ(boot(sim::DSP_405, 5), 1);
    set_blocklength(BLOCK);
    get_buffers(HISTORY, HISTORY);
    int16_t *block0 = (int16_t *)far_to_near(card.ch16.blockptr[0]);
    for (int k = 1; k <= HISTORY; k++)
        block0[-k] = 0x1111;
    sim::set_input(source);
    install_handler_16(record16, session);
    start_input16();
    uint64_t start = sim::now();

    sim::run(7 * BLOCK);
    expect_continuous(src16, start, 7);
    // The first block 0 gets no copy: its prefix is what lay there.
    for (int k = 0; k < HISTORY; k++)
        EXPECT_EQ(seen[0].samples[k], 0x1111) << k;
    EXPECT_EQ(sim::eoi_count(0), 7);
    EXPECT_EQ(sim::eoi_count(1), 7);
    EXPECT_TRUE(sim::hardware_complaints().empty());
}

TEST(Input, ATransferAfterAnOddNumberOfBlocksStartsAgainAtBlockZero)
{
    // The card starts every transfer at the first block of the region; the
    // hook must be handed that block, not the one the last transfer was on.
    ASSERT_EQ(boot(sim::DSP_405, 5), 1);
    set_blocklength(BLOCK);
    get_buffers(HISTORY, HISTORY);
    sim::set_input(source);
    install_handler_16(record16, session);
    start_input16();
    sim::run(3 * BLOCK);
    ASSERT_EQ(seen.size(), 3u);
    ASSERT_EQ(card.ch16.curblock, 1);

    stop_sound();
    ASSERT_EQ(init_sb((int16_t)BASE, 5, 1, 5, RATE), 1);
    get_buffers(HISTORY, HISTORY);
    seen.clear();
    start_input16();
    uint64_t start = sim::now();
    sim::run(4 * BLOCK);
    expect_continuous(src16, start, 4);
    EXPECT_TRUE(sim::hardware_complaints().empty());
}

class Input8 : public ::testing::TestWithParam<sim::DspVersion> {};

TEST_P(Input8, EightBitBlocksCarryThe80SamplesBeforeThem)
{
    ASSERT_EQ(boot(GetParam(), NO_DMA16), 1);
    set_blocklength(BLOCK);
    get_buffers(HISTORY, HISTORY);
    uint8_t *block0 = (uint8_t *)far_to_near(card.ch8.blockptr[0]);
    for (int k = 1; k <= HISTORY; k++)
        block0[-k] = 0x11;
    sim::set_input(source);
    install_handler_8(record8, session);
    start_input8();
    uint64_t start = sim::now();

    sim::run(6 * BLOCK);
    expect_continuous(src8, start, 6);
    for (int k = 0; k < HISTORY; k++)
        EXPECT_EQ(seen[0].samples[k], 0x11) << k;
    EXPECT_TRUE(sim::hardware_complaints().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cards, Input8, ::testing::Values(sim::DSP_405, sim::DSP_302),
    [](const ::testing::TestParamInfo<sim::DspVersion> &i) {
        return std::string(i.param == sim::DSP_405 ? "Sb16Commands"
                                                   : "OldCommands");
    });

namespace {
int written = 0;

int16_t pattern16(int block, int k)
{
    return (int16_t)(1000 * (block + 1) + k);
}

uint8_t pattern8(int block, int k)
{
    return (uint8_t)(37 * block + k + 1);
}

void fill16(session_state &, void *)
{
    int16_t *b = (int16_t *)far_to_near(card.ch16.blockptr[card.ch16.curblock]);
    for (int k = 0; k < BLOCK; k++)
        b[k] = pattern16(written, k);
    written++;
}

void fill8(session_state &, void *)
{
    uint8_t *b = (uint8_t *)far_to_near(card.ch8.blockptr[card.ch8.curblock]);
    for (int k = 0; k < BLOCK; k++)
        b[k] = pattern8(written, k);
    written++;
}
}  // namespace

TEST(Output, SixteenBitBlocksPlayInTheOrderTheHookWroteThem)
{
    ASSERT_EQ(boot(sim::DSP_405, 5), 1);
    set_blocklength(BLOCK);
    get_buffers(20, 20);
    install_handler_16(fill16, session);
    start_output16();

    sim::run(6 * BLOCK);
    const std::vector<int16_t> &out = sim::played16();
    ASSERT_GE(out.size(), (size_t)6 * BLOCK);
    // Two blocks of silence, then each block the hook wrote, in order.
    for (int k = 0; k < 2 * BLOCK; k++)
        ASSERT_EQ(out[k], 0) << k;
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < BLOCK; k++)
            ASSERT_EQ(out[(i + 2) * BLOCK + k], pattern16(i, k))
                << "block " << i << " sample " << k;
    EXPECT_TRUE(sim::hardware_complaints().empty());
}

TEST(Output, EightBitBlocksPlayInTheOrderTheHookWroteThemWithoutCopies)
{
    ASSERT_EQ(boot(sim::DSP_302, NO_DMA16), 1);
    set_blocklength(BLOCK);
    get_buffers(20, 20);
    uint8_t *block0 = (uint8_t *)far_to_near(card.ch8.blockptr[0]);
    for (int k = 1; k <= 20; k++)
        block0[-k] = 0x11;
    install_handler_8(fill8, session);
    start_output8();

    sim::run(6 * BLOCK);
    const std::vector<uint8_t> &out = sim::played8();
    ASSERT_GE(out.size(), (size_t)6 * BLOCK);
    for (int k = 0; k < 2 * BLOCK; k++)
        ASSERT_EQ(out[k], 128) << k;
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < BLOCK; k++)
            ASSERT_EQ(out[(i + 2) * BLOCK + k], pattern8(i, k))
                << "block " << i << " sample " << k;
    // Output never copies into the prefix.
    for (int k = 1; k <= 20; k++)
        EXPECT_EQ(block0[-k], 0x11);
}

TEST(LateInterrupt, AfterStopIsAcknowledgedButReachesNoHook)
{
    ASSERT_EQ(boot(sim::DSP_405, 5), 1);
    set_blocklength(BLOCK);
    get_buffers(HISTORY, HISTORY);
    sim::set_input(source);
    install_handler_16(record16, session);
    start_input16();
    sim::run(BLOCK);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(card.ch16.curblock, 1);

    stop_sound();
    int16_t *block0 = (int16_t *)far_to_near(card.ch16.blockptr[0]);
    for (int k = 1; k <= HISTORY; k++)
        block0[-k] = 0x2222;
    sim::clear_port_trace();
    sim::spurious_interrupt(0x02);

    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(card.ch16.curblock, 1);
    EXPECT_EQ(reads_of(ACK16), 1u);
    for (int k = 1; k <= HISTORY; k++)
        EXPECT_EQ(block0[-k], 0x2222) << k;
}

namespace {

enum Running { NONE, IN8, IN16, OUT16 };

struct SourceCase {
    const char *name;
    Running running;
    uint8_t reg82;
    int hook8, hook16;   // calls expected
    size_t ack8, ack16;  // reads of the acknowledge ports
};

// A hook runs only for a width that is transferring; every bit shown is
// acknowledged; with neither bit shown the running width is acknowledged,
// so that a glitch cannot leave its next block interrupt blocked.
const SourceCase SOURCE_CASES[] = {
    {"Stopped8", NONE, 0x01, 0, 0, 1, 0},
    {"Stopped16", NONE, 0x02, 0, 0, 0, 1},
    {"StoppedBoth", NONE, 0x03, 0, 0, 1, 1},
    {"StoppedNeither", NONE, 0x00, 0, 0, 0, 0},
    {"Input16", IN16, 0x02, 0, 1, 0, 1},
    {"Output16", OUT16, 0x02, 0, 1, 0, 1},
    {"Input16Both", IN16, 0x03, 0, 1, 1, 1},
    {"Input16Neither", IN16, 0x00, 0, 0, 0, 1},
    {"Input16Other", IN16, 0x01, 0, 0, 1, 0},
    {"Input8", IN8, 0x01, 1, 0, 1, 0},
    {"Input8Both", IN8, 0x03, 1, 0, 1, 1},
    {"Input8Neither", IN8, 0x00, 0, 0, 1, 0},
    {"Input8HighBits", IN8, 0x05, 1, 0, 1, 0},
    {"Input8HighBitsOther", IN8, 0x06, 0, 0, 0, 1},
};

void PrintTo(const SourceCase &c, std::ostream *os)
{
    *os << c.name;
}

}  // namespace

class Source : public ::testing::TestWithParam<SourceCase> {};

TEST_P(Source, MixerRegister82hAndTheTransferDecideWhatIsServed)
{
    const SourceCase &c = GetParam();
    ASSERT_EQ(boot(sim::DSP_405, c.running == IN8 ? NO_DMA16 : 5), 1);
    set_blocklength(BLOCK);
    get_buffers(HISTORY, HISTORY);
    install_handler_8(count8, session);
    install_handler_16(count16, session);
    if (c.running == IN8)
        start_input8();
    else if (c.running == IN16)
        start_input16();
    else if (c.running == OUT16)
        start_output16();
    int eoi_master = sim::eoi_count(0), eoi_slave = sim::eoi_count(1);
    sim::clear_port_trace();

    sim::spurious_interrupt(c.reg82);
    EXPECT_EQ(calls_8, c.hook8);
    EXPECT_EQ(calls_16, c.hook16);
    EXPECT_EQ(card.ch8.curblock, c.hook8);
    EXPECT_EQ(card.ch16.curblock, c.hook16);
    EXPECT_EQ(reads_of(ACK8), c.ack8);
    EXPECT_EQ(reads_of(ACK16), c.ack16);
    // Both controllers get their end of interrupt, slave first.
    EXPECT_EQ(sim::eoi_count(0), eoi_master + 1);
    EXPECT_EQ(sim::eoi_count(1), eoi_slave + 1);
    std::vector<Write> w = port_writes();
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w[w.size() - 2], Write(0xA0, 0x20));
    EXPECT_EQ(w[w.size() - 1], Write(0x20, 0x20));
}

INSTANTIATE_TEST_SUITE_P(Register, Source, ::testing::ValuesIn(SOURCE_CASES),
                         [](const ::testing::TestParamInfo<SourceCase> &i) {
                             return std::string(i.param.name);
                         });

TEST(OldCard, EveryInterruptIsAnEightBitBlockAndTheMixerIsNotAsked)
{
    // Before DSP 4.00 there is no register 82h (a DSP 2.xx card has no
    // mixer at all): what it reads says nothing.
    // DSP 2.01 only transmits at the driver's rate.
    struct {
        sim::DspVersion version;
        void (*start)();
    } cases[] = {{sim::DSP_302, start_input8}, {sim::DSP_201, start_output8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        calls_8 = 0;
        ASSERT_EQ(boot(c.version, NO_DMA16), 1);
        set_blocklength(BLOCK);
        get_buffers(HISTORY, HISTORY);
        install_handler_8(count8, session);
        c.start();
        sim::clear_port_trace();
        sim::run(5 * BLOCK);
        EXPECT_EQ(calls_8, 5);
        EXPECT_EQ(reads_of(ACK8), 5u);
        EXPECT_EQ(accesses_to(BASE + 4) + accesses_to(BASE + 5), 0u);
        EXPECT_TRUE(sim::hardware_complaints().empty());
    }
}

namespace {

struct GlitchCase {
    const char *name;
    int misread82;            // reads of 82h that are wrong ...
    uint8_t misread82_value;  // ... and what they read
    int lost_deliveries;
    int spurious82;   // >= 0: an interrupt on the line afterwards
    int lost_blocks;  // blocks that never reach the hook
};

const GlitchCase GLITCH_CASES[] = {
    {"Reg82ReadsNeither", 1, 0x00, 0, -1, 1},
    {"Reg82ReadsBoth", 1, 0x03, 0, -1, 0},
    // A missed request leaves the card waiting for its acknowledge; the
    // next interrupt on the line, whatever 82h shows then, frees it.
    {"LostDeliveryThenNeither", 0, 0, 1, 0x00, 1},
    {"LostDeliveryThenBoth", 0, 0, 1, 0x03, 0},
    {"LostDeliveryThenPending", 0, 0, 1, 0x02, 0},
};

void PrintTo(const GlitchCase &c, std::ostream *os)
{
    *os << c.name;
}

}  // namespace

class Glitch : public ::testing::TestWithParam<GlitchCase> {};

TEST_P(Glitch, OneGlitchDoesNotStopTheSession)
{
    const GlitchCase &c = GetParam();
    ASSERT_EQ(boot(sim::DSP_405, 5), 1);
    set_blocklength(BLOCK);
    get_buffers(HISTORY, HISTORY);
    install_handler_16(count16, session);
    start_input16();
    sim::run(3 * BLOCK);
    ASSERT_EQ(calls_16, 3);

    sim::Faults f;
    f.misread82 = c.misread82;
    f.misread82_value = c.misread82_value;
    f.lost_deliveries = c.lost_deliveries;
    sim::set_faults(f);
    sim::run(BLOCK);
    sim::set_faults(sim::Faults());
    if (c.spurious82 >= 0)
        sim::spurious_interrupt((uint8_t)c.spurious82);

    sim::run(6 * BLOCK);
    EXPECT_EQ(calls_16, 10 - c.lost_blocks);
}

INSTANTIATE_TEST_SUITE_P(Card, Glitch, ::testing::ValuesIn(GLITCH_CASES),
                         [](const ::testing::TestParamInfo<GlitchCase> &i) {
                             return std::string(i.param.name);
                         });

class Delivery : public ::testing::TestWithParam<uint8_t> {};

TEST_P(Delivery, EveryBlockInterruptIsServedOnEitherController)
{
    // Line 2 is raised by an AT as line 9, on the second controller.
    const uint8_t irq = GetParam();
    ASSERT_EQ(boot(sim::DSP_405, 5, irq), 1);
    set_blocklength(BLOCK);
    get_buffers(HISTORY, HISTORY);
    install_handler_16(count16, session);
    start_input16();

    sim::run(5 * BLOCK);
    EXPECT_EQ(calls_16, 5);
    EXPECT_EQ(card.ch16.curblock, 1);
    EXPECT_TRUE(sim::hardware_complaints().empty());
    for (const std::string &s : sim::hardware_complaints())
        ADD_FAILURE() << s;
}

INSTANTIATE_TEST_SUITE_P(Lines, Delivery, ::testing::Values(5, 7, 2, 10),
                         [](const ::testing::TestParamInfo<uint8_t> &i) {
                             return "Irq" + std::to_string(i.param);
                         });
