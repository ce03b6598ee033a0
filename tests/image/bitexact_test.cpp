// The DOS image against the Linux build, bit for bit.  Both are installed
// from the same command line on the same card and driven the same way: the
// same receive input, block by block, the queue drained after every block;
// for transmission the queue topped up before every block and then left to
// run dry.  Every value that GET_PIXEL hands out and every sample that the
// card plays must be the same in both.  This covers what only the DOS build
// runs: the compiled 16-bit code, its entry stubs and its start-up.
//
// One test per installation and mode; CTest runs each in a process of its
// own, so the simulated PC of the Linux build starts fresh every time.
#include <gtest/gtest.h>

#include <math.h>

#include <string.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "platform/sim/sim.h"
#include "signal/queue.h"
#include "imagepc/image_driver.h"
#include "tests/image/linux_driver.h"

namespace {

using image::crlf;
using image::first_difference;
using image::install_of;
using image::Installation;

enum { BLOCK = image::LinuxDriver::BLOCK, CARD_RATE = 43200 };

// --- what goes in ----------------------------------------------------------------

int16_t clip(double v)
{
    long s = lrint(v);
    return (int16_t)(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
}

double wave(double hz, uint64_t k)
{
    return sin(2 * M_PI * hz * (double)k / CARD_RATE);
}

struct Signal {
    const char *name;
    image::Source at;
};

const Signal SIGNALS[] = {
    {"silence", [](uint64_t) { return (int16_t)0; }},
    {"tone1500", [](uint64_t k) { return clip(12000 * wave(1500, k)); }},
    {"tone2300", [](uint64_t k) { return clip(9000 * wave(2300, k + 7)); }},
    // The AM carrier with a slowly varying amplitude.
    {"am2400",
     [](uint64_t k) {
         return clip((0.5 + 0.45 * wave(37, k)) * 30000 * wave(2400, k));
     }},
    // 1000 Hz to 2600 Hz over the first 9000 samples, on from there.
    {"sweep",
     [](uint64_t k) {
         double t = (double)k / CARD_RATE, span = 9000.0 / CARD_RATE;
         double phase = 1000 * t + 1600 * t * t / (2 * span);
         return clip(11000 * sin(2 * M_PI * phase));
     }},
    // Every bit of every sample random, both widths at full scale.
    {"noise",
     [](uint64_t k) {
         uint32_t x = (uint32_t)k * 2654435761u + 12345u;
         x ^= x >> 15;
         x *= 2246822519u;
         x ^= x >> 13;
         return (int16_t)(x >> 8);
     }},
    // A tone three times too loud for the converter: clipped flat tops.
    {"overload", [](uint64_t k) { return clip(3 * 32767 * wave(1900, k)); }},
    // Four times full scale at 1500 Hz: nearly a square wave between the
    // converter's limits, -32768 and 32767 reached.
    {"overload1500",
     [](uint64_t k) { return clip(4 * 32768.0 * wave(1500, k)); }},
};

const Signal &signal(const char *name)
{
    for (const Signal &s : SIGNALS)
        if (strcmp(s.name, name) == 0)
            return s;
    throw std::invalid_argument(name);
}

// Values per second; above 5000 the driver falls back to a rate of its own.
const uint16_t RX_RATES[] = {20, 1200, 4000, 4800, 6000};
const std::vector<uint16_t> TX_RATES = {20, 1200, 4000, 4800};
// 16-bit FM, paced at the host's rate: also rates whose values outlast a
// block (up to 14 blocks at 2 values per second) or end anywhere in one.
const std::vector<uint16_t> FM16_TX_RATES = {2,   10,   20,   30,
                                             100, 1200, 4000, 4800};
// Blocks with the queue kept full: at 2 values per second, two values' end.
int tx_blocks(uint16_t rate)
{
    return rate < 10 ? 32 : 6;
}
// At 20 values per second a block yields less than one value.
int rx_blocks(uint16_t rate)
{
    return rate < 100 ? 12 : 5;
}

// --- installations -----------------------------------------------------------------

const Installation WIDE = {"Dsp405Wide", sim::DSP_405, 4, 5, " -K3F8", true};
const Installation WIDE_AM = {"Dsp405WideAm", sim::DSP_405, 4, 5,
                              " -K3F8 -A",    true};
const Installation NARROW = {"Dsp405Narrow", sim::DSP_405, 4, 5,
                             " -K3F8 -H8",   false};
const Installation NARROW_AM = {"Dsp405NarrowAm", sim::DSP_405, 4, 5,
                                " -K3F8 -H8 -A",  false};
const Installation OLD = {"Dsp302", sim::DSP_302, 3, 2, " -K3F8", false};
const Installation OLD_AM = {"Dsp302Am", sim::DSP_302, 3,
                             2,          " -K3F8 -A",  false};
// A card on the second interrupt controller, the last channels of both DMA
// controllers and the second serial port.
const Installation OTHER = {
    "Dsp405Irq10",       sim::DSP_405, 4,  5, " -K2F8", true,
    "A240 I10 D3 H7 T6", 0x240,        10, 3, 7,        0x2F8};

class BitExact : public ::testing::Test {
protected:
    void install(const Installation &s, const std::string &extra = "")
    {
        setup_ = s;
        dos_.reset(
            new image::ImageDriver(image::default_com(), image::default_elf()));
        ASSERT_TRUE(dos_->install(install_of(s, extra)))
            << dos_->pc().console();
        ASSERT_TRUE(linux_.install(install_of(s, extra), s.version));
        EXPECT_EQ(dos_->pc().console(), crlf(sim::console()));
        std::string a, b;
        EXPECT_EQ(dos_->identify(&a), linux_.identify(&b));
        EXPECT_EQ(a, b);
        EXPECT_FALSE(a.empty());
    }

    // Every signal at every rate in this receive mode; the queue of values
    // of each session compared whole.  The queue is drained every
    // `drain_every` blocks (more than one: it fills and drops values) over
    // `blocks` blocks (0: rx_blocks).
    void receive(int16_t mode) { receive(mode, all_signals(), rx_rates()); }

    static std::vector<const Signal *> all_signals()
    {
        std::vector<const Signal *> all;
        for (const Signal &sig : SIGNALS)
            all.push_back(&sig);
        return all;
    }
    static std::vector<uint16_t> rx_rates()
    {
        return std::vector<uint16_t>(std::begin(RX_RATES), std::end(RX_RATES));
    }

    void receive(int16_t mode, const std::vector<const Signal *> &signals,
                 const std::vector<uint16_t> &rates, int drain_every = 1,
                 int blocks = 0)
    {
        for (const Signal *s : signals) {
            const Signal &sig = *s;
            for (uint16_t rate : rates) {
                SCOPED_TRACE(std::string(sig.name) + " at " +
                             std::to_string(rate) + " values/s, mode " +
                             std::to_string(mode));
                EXPECT_EQ(dos_->start_receive(rate, mode, sig.at),
                          linux_.start_receive(rate, mode, sig.at));
                std::vector<uint8_t> a, b;
                const int n = blocks ? blocks : rx_blocks(rate);
                for (int k = 1; k <= n; k++) {
                    ASSERT_TRUE(dos_->block()) << complaints();
                    linux_.block();
                    if (k % drain_every != 0 && k != n)
                        continue;
                    std::vector<uint8_t> x = dos_->drain(), y = linux_.drain();
                    a.insert(a.end(), x.begin(), x.end());
                    b.insert(b.end(), y.begin(), y.end());
                    most_drained_ = std::max(most_drained_, x.size());
                }
                dos_->stop();
                linux_.stop();
                ASSERT_GT(a.size(), 0u);
                EXPECT_EQ(first_difference(a, b), -1)
                    << a.size() << " values from the image, " << b.size()
                    << " from the Linux build";
            }
        }
        EXPECT_TRUE(dos_->complaints().empty()) << complaints();
        expect_same_commands(0x98);
    }

    // The same DSP commands in both builds, from the install on; before DSP
    // 4.00 the sessions' transfers are the high-speed one (`highspeed`), and
    // nothing reaches the DSP while one runs (the card models complain).
    void expect_same_commands(uint8_t highspeed)
    {
        const std::vector<uint8_t> &a = dos_->pc().dsp_bytes();
        EXPECT_EQ(a, sim::dsp_bytes());
        if (setup_.major >= 4)
            return;
        const uint8_t start[] = {0x48, (BLOCK - 1) & 0xFF, (BLOCK - 1) >> 8,
                                 highspeed};
        EXPECT_NE(std::search(a.begin(), a.end(), start, start + 4), a.end());
        EXPECT_TRUE(sim::hardware_complaints().empty());
    }

    // Every rate: six blocks (tx_blocks) with the queue kept full of one
    // value sequence, then two in which it runs dry.  Every block played
    // compared.  With `first` of 0 or more the queue holds just that many
    // values for the first block.
    void transmit(const std::vector<uint16_t> &rates = TX_RATES, int first = -1)
    {
        for (uint16_t rate : rates) {
            SCOPED_TRACE(std::to_string(rate) + " values/s");
            size_t a0 = dos_->played().size(),
                   b0 = linux_.played(setup_.wide).size();
            EXPECT_EQ(dos_->start_transmit(rate), linux_.start_transmit(rate));
            // The transmitter keyed (RTS of the serial port) in both.
            uint16_t com = setup_.keying;
            EXPECT_EQ(dos_->pc().modem_control(com), sim::modem_control(com));
            EXPECT_TRUE(dos_->pc().modem_control(com) & 0x02);
            uint32_t xa = rate, xb = rate;  // the same value sequence in both
            auto values = [](uint32_t *x) {
                return [x]() {
                    *x = *x * 1103515245u + 12345u;
                    return (uint8_t)(*x >> 16);
                };
            };
            const int full = tx_blocks(rate);
            for (int k = 0; k < full + 2; k++) {
                if (k == 0 && first >= 0) {
                    ASSERT_EQ(dos_->fill(values(&xa), first), first);
                    linux_.fill(values(&xb), first);
                } else if (k < full) {
                    dos_->fill(values(&xa));
                    linux_.fill(values(&xb));
                }
                ASSERT_TRUE(dos_->block()) << complaints();
                linux_.block();
            }
            dos_->stop();
            linux_.stop();
            EXPECT_EQ(dos_->pc().modem_control(com), sim::modem_control(com));
            EXPECT_FALSE(dos_->pc().modem_control(com) & 0x02);
            std::vector<int16_t> a(dos_->played().begin() + a0,
                                   dos_->played().end());
            std::vector<int16_t> all = linux_.played(setup_.wide);
            std::vector<int16_t> b(all.begin() + b0, all.end());
            ASSERT_EQ(a.size(), (size_t)(full + 2) * BLOCK);
            ASSERT_EQ(b.size(), a.size());
            long d = first_difference(a, b);
            last_played_ = a;
            EXPECT_EQ(d, -1)
                << "block " << d / BLOCK << ", sample " << d % BLOCK
                << ": image " << a[d] << ", Linux " << b[d];
        }
        EXPECT_TRUE(dos_->complaints().empty()) << complaints();
        expect_same_commands(0x90);
    }

    std::string complaints() const
    {
        std::string s;
        for (const std::string &c : dos_->complaints())
            s += c + "\n";
        return s;
    }

    Installation setup_ = WIDE;
    size_t most_drained_ = 0;
    std::vector<int16_t>
        last_played_;  // the image's, of the last session  // the most values one drain of the image gave
    std::unique_ptr<image::ImageDriver> dos_;
    image::LinuxDriver linux_;
};

// 16-bit reception: AM (modes 0 and -1), quadrature FM (1 and -2).
TEST_F(BitExact, ReceiveAm16)
{
    install(WIDE);
    receive(0);
    receive(-1);
}
TEST_F(BitExact, ReceiveQuadratureFm16Mode1)
{
    install(WIDE);
    receive(1);
}
TEST_F(BitExact, ReceiveQuadratureFm16ModeMinus2)
{
    install(WIDE);
    receive(-2);
}
// 8-bit reception on a 16-bit card and on an older 8-bit one: AM and
// zero-crossing FM with either frequency table.
TEST_F(BitExact, ReceiveAm8)
{
    install(NARROW);
    receive(0);
    receive(-1);
}
TEST_F(BitExact, ReceiveFm8)
{
    install(NARROW);
    receive(1);
    receive(-2);
}
TEST_F(BitExact, ReceiveOldCard)
{
    install(OLD);
    receive(0);
    receive(1);
}
// Transmission, FM and AM, both widths, and an old card.
TEST_F(BitExact, TransmitFm16)
{
    install(WIDE);
    transmit(FM16_TX_RATES);
}
TEST_F(BitExact, TransmitAm16)
{
    install(WIDE_AM);
    transmit();
}
TEST_F(BitExact, TransmitFm8)
{
    install(NARROW);
    transmit();
}
TEST_F(BitExact, TransmitAm8)
{
    install(NARROW_AM);
    transmit();
}
TEST_F(BitExact, TransmitFmOldCard)
{
    install(OLD);
    transmit();
}
TEST_F(BitExact, TransmitAmOldCard)
{
    install(OLD_AM);
    transmit();
}
// Other card resources: the DOS build's port, mask and page tables.
TEST_F(BitExact, OtherResources)
{
    install(OTHER);
    receive(0);
    transmit();
}

// --- the wide table ----------------------------------------------------------------
//
// Every block hook, receive and transmit at both widths, over what the
// synthetic signals above leave out: corrections of the card rate, every
// kind of rate, the other receive modes, a receive queue that overflows and
// transmissions that start with a nearly empty queue.  One case per hook
// and situation, each its own process.

namespace wide {

struct Hook {
    const char *name;
    const Installation &install;
    bool transmit;
    std::vector<int16_t> modes;  // receive
};

const Hook HOOKS[] = {
    {"DemodAm16", WIDE, false, {0, -1}},  {"DemodQfm16", WIDE, false, {1, -2}},
    {"DemodAm8", NARROW, false, {0, -1}}, {"DemodFm8", NARROW, false, {1, -2}},
    {"ModAm16", WIDE_AM, true, {}},       {"ModFm16", WIDE, true, {}},
    {"ModAm8", NARROW_AM, true, {}},      {"ModFm8", NARROW, true, {}},
};

// Corrections in tenths of Hz.  The calibrated rate is 432104 + c tenths
// for 16-bit transfers and 433882 + c for 8-bit ones, so -104 and -1882
// make it 432000, an exact multiple of the pace at 4800, 4320, 2400, 1200,
// 100, 20 and 2 values per second (and of the fixed pace): the carried
// remainder sits exactly at its limit after every value.  One below leaves
// it one short of the limit, one above one past it; they also move the AM
// carrier between 17 and 18 samples a period.  -134 makes it 7 samples a
// value at 6171 values per second, so that a value ends exactly at a
// block's end (the third); 23896 makes it 9.5 at 4800, the remainder at
// its limit every other value.  Then both ends of the 16-bit setting.
const char *const CORRECTIONS[] = {
    " -C-32768", " -C-1883", " -C-1882", " -C-1881", " -C-134",  " -C-105",
    " -C-104",   " -C-103",  " -C-1",    " -C1",     " -C23896", " -C32767"};
const std::vector<uint16_t> EDGE_RATES = {2,    20,   29,   100,  1200,
                                          2400, 4320, 4800, 5000, 6171};

// Receive: 0 and 1 are raised to 2 values per second, above 5000 the
// driver takes a rate of its own.  Transmit: up to 6553 the tenths fit 16
// bits; 6554 and 65535 wrap (to 4 and 65526 tenths).
const std::vector<uint16_t> ALL_RX_RATES = {
    0,    1,    2,    3,    7,    28,   29,   30,   99,   100,  101,  1199,
    1200, 2399, 2400, 4799, 4800, 4801, 4999, 5000, 5001, 6553, 65535};
const std::vector<uint16_t> ALL_TX_RATES = {
    0,    1,    2,    3,    7,    28,   29,   30,   99,   100,  101,  1199,
    1200, 2399, 2400, 4799, 4800, 4801, 5000, 6000, 6553, 6554, 65535};

// Any mode but 0 and -1 is FM; all but -2 take the first value table.
const std::vector<int16_t> OTHER_MODES = {2, 3, -3, 255, -256, 32767, -32768};

enum What { CORRECTION, RATES, MODES, QUEUE_FULL, QUEUED, OVERLOAD };

struct Case {
    std::string name;
    const Hook *hook;
    What what;
    std::string extra;  // of the command tail
};

// Named in gtest's messages by its name alone.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const Hook &h : HOOKS) {
        std::string n = h.name;
        for (const char *c : CORRECTIONS) {
            std::string tag = c + 3;  // the number
            if (tag[0] == '-')
                tag = "Minus" + tag.substr(1);
            all.push_back({n + "Correction" + tag, &h, CORRECTION, c});
        }
        all.push_back({n + "AllRates", &h, RATES, ""});
        if (h.transmit) {
            all.push_back({n + "Queued", &h, QUEUED, ""});
            continue;
        }
        all.push_back({n + "QueueFull", &h, QUEUE_FULL, ""});
        all.push_back({n + "Overload1500", &h, OVERLOAD, ""});
        // The other modes select the FM demodulator: once per width.
        if (h.modes[0] == 1)
            all.push_back({n + "OtherModes", &h, MODES, ""});
    }
    return all;
}

class Wide : public BitExact, public ::testing::WithParamInterface<Case> {
protected:
    void receive_all(const std::vector<int16_t> &modes,
                     const std::vector<const Signal *> &signals,
                     const std::vector<uint16_t> &rates, int drain_every = 1,
                     int blocks = 0)
    {
        for (int16_t mode : modes)
            receive(mode, signals, rates, drain_every, blocks);
    }
};

TEST_P(Wide, SameAsLinux)
{
    const Case &c = GetParam();
    const Hook &h = *c.hook;
    install(h.install, c.extra);
    if (HasFatalFailure())
        return;
    const std::vector<const Signal *> some = {&signal("sweep"),
                                              &signal("noise")};
    switch (c.what) {
    case CORRECTION:
        if (h.transmit)
            transmit(EDGE_RATES);
        else
            receive_all(h.modes, some, EDGE_RATES);
        break;
    case RATES:
        if (h.transmit)
            transmit(ALL_TX_RATES);
        else
            receive_all(h.modes, some, ALL_RX_RATES);
        break;
    case MODES:
        receive_all(OTHER_MODES, some, {1200, 4800});
        break;
    case OVERLOAD:
        receive_all(h.modes, {&signal("overload1500")}, {1200, 4800, 5000});
        break;
    case QUEUE_FULL:
        // Drained every 7 blocks: from about 42 values a block up the
        // queue fills and the rest is dropped until the host reads.
        receive_all(h.modes, some, {1200, 4800, 5000, 6000}, 7, 14);
        EXPECT_EQ(most_drained_, (size_t)(QUEUE_SLOTS - 1));
        break;
    case QUEUED:
        // The first block modulated from just these values (the third the
        // card plays: the hook refills the block just played); AM leaves a
        // block silent while 300 or fewer wait.
        for (int first : {0, 1, 299, 300, 301}) {
            SCOPED_TRACE(std::to_string(first) + " values queued");
            transmit({30, 4800}, first);
            if (HasFatalFailure())
                return;
            if (strstr(h.install.tail, " -A") == nullptr)
                continue;
            const int16_t silence = h.install.wide ? 0 : 128;
            bool silent = std::all_of(last_played_.begin() + 2 * BLOCK,
                                      last_played_.begin() + 3 * BLOCK,
                                      [&](int16_t v) { return v == silence; });
            EXPECT_EQ(silent, first <= 300);
        }
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Wide, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &i) {
                             return i.param.name;
                         });

}  // namespace wide

}  // namespace
