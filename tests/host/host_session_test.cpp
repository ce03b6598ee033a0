// Whole sessions as the host runs them: the program installed from the
// command line, then the software interrupt and the far entries, with the
// card's clock and interrupts carrying the audio.  In both sample widths.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "host/protocol.h"
#include "startup/startup.h"
#include "platform/sim/sim.h"
#include "sb/setup.h"
#include "tests/support/host.h"

namespace {

enum { RATE = 43200, BLOCK = 1500, CARD_VECTOR = 0x0D /* IRQ 5 */ };

struct Width {
    const char *name;
    sim::DspVersion version;
    bool wide;
};

const Width WIDTHS[] = {
    {"Dsp405Sixteen", sim::DSP_405, true},
    {"Dsp302Eight", sim::DSP_302, false},
};

// A sequence of FM tones at the card's input, from sample `start` on, with
// continuous phase.
struct ToneSequence {
    uint64_t start;
    std::vector<double> freqs;
    uint64_t each;  // samples per tone
    double amplitude;
    int16_t operator()(uint64_t n) const
    {
        if (n < start)
            return 0;
        uint64_t t = n - start;
        double phase = 0;
        uint64_t k = 0;
        for (; k < freqs.size() && t >= each; k++, t -= each)
            phase += freqs[k] * (double)each / RATE;
        double f = freqs[std::min<size_t>(k, freqs.size() - 1)];
        phase += f * (double)t / RATE;
        return (int16_t)lrint(amplitude * sin(2 * M_PI * phase));
    }
};

// Tone of each window of the output, from its zero crossings.
std::vector<double> window_tones(const std::vector<int> &s, size_t window)
{
    std::vector<double> tones;
    for (size_t w = 0; w + window <= s.size(); w += window) {
        int crossings = 0;
        for (size_t k = w + 1; k < w + window; k++)
            if ((s[k - 1] < 0) != (s[k] < 0))
                crossings++;
        tones.push_back(crossings / 2.0 * RATE / (double)window);
    }
    return tones;
}

// The index of the first run of at least `n` windows within 3 % of `f`,
// from `from` on; -1 when there is none.
int find_run(const std::vector<double> &tones, double f, int n, int from)
{
    int run = 0;
    for (int k = from; k < (int)tones.size(); k++) {
        run = fabs(tones[k] - f) <= 0.03 * f ? run + 1 : 0;
        if (run == n)
            return k - n + 1;
    }
    return -1;
}

std::vector<int> played_since(bool wide, size_t from)
{
    std::vector<int> s;
    if (wide) {
        const std::vector<int16_t> &p = sim::played16();
        for (size_t k = from; k < p.size(); k++)
            s.push_back(p[k]);
    } else {
        const std::vector<uint8_t> &p = sim::played8();
        for (size_t k = from; k < p.size(); k++)
            s.push_back((int)p[k] - 128);
    }
    return s;
}

size_t played_count(bool wide)
{
    return wide ? sim::played16().size() : sim::played8().size();
}

bool same(const REGPACK &a, const REGPACK &b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

void PrintTo(const Width &w, std::ostream *os)
{
    *os << w.name;
}

class HostSession : public ::testing::TestWithParam<Width> {
protected:
    void SetUp() override
    {
        sim::Card card;
        card.version = GetParam().version;
        sim::power_on(card);
        host_vector = host::vector(KAVIX_HOST_VECTOR);
        card_vector = host::vector(CARD_VECTOR);
        sim::Outcome out = host::start({"-K3F8"}, {"BLASTER=A220 I5 D1 H5 T6"});
        ASSERT_TRUE(out.resident) << sim::console();
        // Removal gives back both blocks, each with its header, and they
        // merge with the free memory behind them.
        uint16_t env = sim::driver_env_segment();
        uint16_t env_size = sim::peekw((env - 1u) * 16 + 3);
        free_resident = sim::free_paragraphs();
        free_after_removal =
            free_resident + env_size + 1 + out.kept_paragraphs + 1;
    }

    farptr host_vector, card_vector;
    uint32_t free_resident = 0, free_after_removal = 0;
};

}  // namespace

TEST_P(HostSession, ReceiveTransmitAndRemove)
{
    const bool wide = GetParam().wide;
    const REGPACK p = host::pattern();

    // Function 0: the driver's name.
    REGPACK r = host::call(KAVIX_FN_INITFUNC);
    EXPECT_EQ(r.r_ax, KAVIX_INITFUNC_AX);
    EXPECT_EQ(host::pstring_at(host::es_di(r)), "KAVIX");

    // Unknown codes through the real entry: every register back.
    REGPACK in = p;
    in.r_ax = 0x0633;
    REGPACK out = in;
    sim::raise(KAVIX_HOST_VECTOR, out);
    EXPECT_TRUE(same(in, out));

    // Receive: FM mode, then 4800 values a second of three tones.
    r = host::call_cx(KAVIX_FN_INITDEV, KAVIX_RXMODE_FM);
    EXPECT_EQ(r.r_cx, KAVIX_RXMODE_FM);
    const uint64_t each = RATE / 4;  // 0.25 s per tone
    ToneSequence tones{
        sim::now(), {1500, 1900, 2300}, each, wide ? 1000.0 : 16000.0};
    sim::set_input(tones);
    r = host::call_bx(KAVIX_FN_INITFORRX, 4800);
    EXPECT_EQ(r.r_ax, 4800);
    EXPECT_EQ(r.r_bx, 4800);
    EXPECT_EQ(r.r_si, p.r_si);
    EXPECT_EQ(r.r_bp, p.r_bp);
    EXPECT_EQ(r.r_ds, p.r_ds);
    farptr get = host::es_di(r);
    EXPECT_TRUE(far_equal(get, entry_get_pixel()));

    std::vector<int> values;
    while (sim::now() < tones.start + 3 * each) {
        sim::run(BLOCK);
        for (;;) {
            REGPACK g = host::get_pixel(get);
            EXPECT_EQ(g.r_bx, p.r_bx);
            EXPECT_EQ(g.r_di, p.r_di);
            if ((g.r_ax >> 8) == KAVIX_FAR_REFUSED) {
                EXPECT_EQ(g.r_ax, KAVIX_FAR_REFUSED_AX);
                break;
            }
            values.push_back(g.r_ax & 0xFF);
        }
    }
    // About 4800 values a second (the card's real rate is a little off).
    EXPECT_NEAR((double)values.size(), 3 * 0.25 * 4800, 3 * 0.25 * 4800 * 0.02);
    // The middle of each tone: 1500 Hz reads low, 1900 Hz mid, 2300 Hz top.
    auto median = [&](double at) {
        size_t c = (size_t)(at * values.size());
        std::vector<int> v(values.begin() + c - 200, values.begin() + c + 200);
        std::nth_element(v.begin(), v.begin() + 200, v.end());
        return v[200];
    };
    EXPECT_LE(median(1.0 / 6), 12);
    EXPECT_NEAR(median(3.0 / 6), 128, 14);
    EXPECT_GE(median(5.0 / 6), 240);

    // Function 4: idle; nothing comes any more.
    r = host::call(KAVIX_FN_SETTOIDLE);
    EXPECT_EQ(r.r_ax, (uint16_t)((0x04 << 8) | (p.r_ax & 0xFF)));
    EXPECT_EQ(r.r_bx, data_segment());  // the segment is loaded through BX
    EXPECT_EQ(r.r_cx, p.r_cx);
    EXPECT_EQ(r.r_dx, p.r_dx);
    EXPECT_EQ(r.r_di, p.r_di);
    EXPECT_EQ(r.r_es, p.r_es);
    sim::run(4 * BLOCK);
    EXPECT_EQ(host::get_pixel(get).r_ax, KAVIX_FAR_REFUSED_AX);

    // Transmit 1200 values each of 0, 63 and 31: 1500, 2316 and 1896 Hz.
    size_t played_from = played_count(wide);
    r = host::call_bx(KAVIX_FN_INITFORTX, 4800);
    EXPECT_EQ(r.r_bx, 4800);
    EXPECT_EQ(r.r_ax, 0x1200);
    EXPECT_EQ(r.r_cx, p.r_cx);
    EXPECT_EQ(r.r_dx, p.r_dx);
    EXPECT_EQ(r.r_si, p.r_si);
    farptr put = host::es_di(r);
    EXPECT_TRUE(far_equal(put, entry_put_pixel()));
    EXPECT_EQ(sim::modem_control(0x3F8) & 2, 2);  // keyed

    std::vector<uint8_t> send;
    for (uint8_t v : {0, 63, 31})
        send.insert(send.end(), 1200, v);
    size_t next = 0;
    while (next < send.size()) {
        for (;;) {
            if (next == send.size())
                break;
            REGPACK q = host::put_pixel(put, send[next]);
            EXPECT_EQ(q.r_bx, p.r_bx);
            EXPECT_EQ(q.r_cx, p.r_cx);
            if (q.r_ax == KAVIX_FAR_REFUSED_AX)
                break;  // full: try again after a block
            EXPECT_EQ(q.r_ax, KAVIX_FAR_DONE << 8 | send[next]);
            next++;
        }
        sim::run(BLOCK);
    }
    sim::run(4 * BLOCK);
    std::vector<double> w = window_tones(played_since(wide, played_from), 1080);
    int a = find_run(w, 1500, 5, 0);
    int b = find_run(w, 2316, 5, a < 0 ? 0 : a);
    int c = find_run(w, 1896, 5, b < 0 ? 0 : b);
    EXPECT_GE(a, 0);
    EXPECT_GT(b, a);
    EXPECT_GT(c, b);

    // Function FFh in the middle of the transmission.
    host::call(KAVIX_FN_REMOVETSR);
    EXPECT_TRUE(far_equal(host::vector(KAVIX_HOST_VECTOR), host_vector));
    EXPECT_TRUE(far_equal(host::vector(CARD_VECTOR), card_vector));
    EXPECT_EQ(sim::pic_mask(0) & 0x20, 0x20);
    EXPECT_EQ(sim::modem_control(0x3F8) & 2, 0);
    EXPECT_EQ(sim::free_paragraphs(), free_after_removal);
    size_t played_at_removal = played_count(wide);
    sim::run(4 * BLOCK);
    EXPECT_EQ(played_count(wide), played_at_removal);
    checkiftsrisinstalled();
    EXPECT_EQ(tsralreadyinstalled, 0);
    EXPECT_TRUE(sim::hardware_complaints().empty())
        << sim::hardware_complaints()[0];
}

TEST_P(HostSession, RemovalWhileReceivingStopsTheCard)
{
    host::call_cx(KAVIX_FN_INITDEV, KAVIX_RXMODE_AM);
    host::call_bx(KAVIX_FN_INITFORRX, 1200);
    sim::run(10 * BLOCK);
    host::call(KAVIX_FN_REMOVETSR);
    EXPECT_TRUE(far_equal(host::vector(KAVIX_HOST_VECTOR), host_vector));
    EXPECT_TRUE(far_equal(host::vector(CARD_VECTOR), card_vector));
    EXPECT_EQ(sim::pic_mask(0) & 0x20, 0x20);
    EXPECT_EQ(sim::free_paragraphs(), free_after_removal);
    sim::run(4 * BLOCK);
    EXPECT_TRUE(sim::hardware_complaints().empty())
        << sim::hardware_complaints()[0];
}

TEST_P(HostSession, RemovalUnderAnotherProgramsHookKeepsTheDriver)
{
    // A program installed after the driver chains the host's interrupt.
    farptr ours = host::vector(KAVIX_HOST_VECTOR);
    farptr chainer = make_far(0x9200, 0x0000);
    sim::plant(chainer, [ours](REGPACK &r) { sim::far_call(ours, r); });
    host::set_vector(KAVIX_HOST_VECTOR, chainer);

    host::call_bx(KAVIX_FN_INITFORTX, 4800);  // transmit, keyed
    EXPECT_EQ(sim::modem_control(0x3F8) & 2, 2);
    host::call(KAVIX_FN_REMOVETSR);
    // The card is at rest...
    EXPECT_TRUE(far_equal(host::vector(CARD_VECTOR), card_vector));
    EXPECT_EQ(sim::pic_mask(0) & 0x20, 0x20);
    EXPECT_EQ(sim::modem_control(0x3F8) & 2, 0);
    // ...but the chain still leads into the driver, which stays.
    EXPECT_TRUE(far_equal(host::vector(KAVIX_HOST_VECTOR), chainer));
    EXPECT_EQ(sim::free_paragraphs(), free_resident);
    REGPACK r = host::call(KAVIX_FN_INITFUNC);
    EXPECT_EQ(host::pstring_at(host::es_di(r)), "KAVIX");

    // Once the other program has unhooked, removal goes through.
    host::set_vector(KAVIX_HOST_VECTOR, ours);
    host::call(KAVIX_FN_REMOVETSR);
    EXPECT_TRUE(far_equal(host::vector(KAVIX_HOST_VECTOR), host_vector));
    EXPECT_EQ(sim::free_paragraphs(), free_after_removal);
}

INSTANTIATE_TEST_SUITE_P(Driver, HostSession, ::testing::ValuesIn(WIDTHS),
                         [](const ::testing::TestParamInfo<Width> &p) {
                             return std::string(p.param.name);
                         });

TEST_P(HostSession, ARateOfZeroIsRaisedToTheLowest)
{
    host::call_cx(KAVIX_FN_INITDEV, KAVIX_RXMODE_AM);
    REGPACK r = host::call_bx(KAVIX_FN_INITFORRX, 0);
    EXPECT_EQ(r.r_ax, 2);
    EXPECT_EQ(r.r_bx, 2);
    farptr get = host::es_di(r);
    int values = 0;
    for (int k = 0; k < 5 * RATE / BLOCK; k++) {
        sim::run(BLOCK);
        while (host::get_pixel(get).r_ax != KAVIX_FAR_REFUSED_AX)
            values++;
    }
    EXPECT_GE(values, 8);  // 2 a second
    EXPECT_LE(values, 11);

    r = host::call_bx(KAVIX_FN_INITFORTX, 0);
    EXPECT_EQ(r.r_bx, 2);
    EXPECT_EQ(r.r_ax, 0x0000);
    farptr put = host::es_di(r);
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(host::put_pixel(put, 10).r_ax, 0x010A);
    size_t from = played_count(GetParam().wide);
    sim::run(3 * RATE);
    EXPECT_EQ(played_count(GetParam().wide) - from, (size_t)(3 * RATE));
    host::call(KAVIX_FN_REMOVETSR);
    EXPECT_TRUE(sim::hardware_complaints().empty())
        << sim::hardware_complaints()[0];
}

TEST_P(HostSession, ReceiveModeDuringTransmissionWaitsForTheNextReceive)
{
    // The transmit blocks have only 20 samples of history in front of them,
    // and the queue belongs to the host's values: a demodulator there would
    // read outside the storage and fill the queue by itself.
    const uint64_t start = sim::now();
    sim::set_input([start](uint64_t n) {
        return (int16_t)lrint(
            12000.0 * sin(2 * M_PI * 2300.0 * (double)(n - start) / RATE));
    });
    REGPACK r = host::call_bx(KAVIX_FN_INITFORTX, 4800);
    farptr put = host::es_di(r);
    // FM reception, chosen while transmitting.
    r = host::call_cx(KAVIX_FN_INITDEV, KAVIX_RXMODE_FM);
    EXPECT_EQ(r.r_cx, KAVIX_RXMODE_FM);
    for (int block = 0; block < 6; block++) {
        while (host::put_pixel(put, 40).r_ax != KAVIX_FAR_REFUSED_AX) {
        }
        sim::run(BLOCK);
    }
    // With nothing more put, the modulator drains the queue: 599 values
    // last less than 4 blocks at 4800 a second.
    sim::run(5 * BLOCK);
    int accepted = 0;
    while (host::put_pixel(put, 40).r_ax != KAVIX_FAR_REFUSED_AX)
        accepted++;
    EXPECT_EQ(accepted, 599);
    EXPECT_EQ(sim::modem_control(0x3F8) & 2, 2);
    host::call(KAVIX_FN_SETTOIDLE);
    EXPECT_EQ(sim::modem_control(0x3F8) & 2, 0);

    // The next reception demodulates FM without another function 3: the
    // 2300 Hz tone reads at the top of the scale.
    r = host::call_bx(KAVIX_FN_INITFORRX, 4800);
    farptr get = host::es_di(r);
    std::vector<int> values;
    for (int block = 0; block < 8; block++) {
        sim::run(BLOCK);
        for (REGPACK g;
             (g = host::get_pixel(get)).r_ax != KAVIX_FAR_REFUSED_AX;)
            values.push_back(g.r_ax & 0xFF);
    }
    ASSERT_GT(values.size(), 1000u);
    std::vector<int> late(values.end() - 400, values.end());
    std::nth_element(late.begin(), late.begin() + 200, late.end());
    EXPECT_GE(late[200], 240);
    host::call(KAVIX_FN_REMOVETSR);
    EXPECT_TRUE(sim::hardware_complaints().empty())
        << sim::hardware_complaints()[0];
}

namespace {

struct DeadCase {
    const char *name;
    uint8_t function;  // 1 receive, 2 transmit
    sim::Faults faults;
};

sim::Faults dead(int reset_aa_at, bool write_never_ready)
{
    sim::Faults f;
    f.reset_aa_at = reset_aa_at;
    f.write_never_ready = write_never_ready;
    return f;
}

const DeadCase DEAD_CASES[] = {
    {"ReceiveNoResetAnswer", KAVIX_FN_INITFORRX, dead(0, false)},
    {"TransmitNoResetAnswer", KAVIX_FN_INITFORTX, dead(0, false)},
    {"TransmitNeverReady", KAVIX_FN_INITFORTX, dead(1, true)},
};

void PrintTo(const DeadCase &c, std::ostream *os)
{
    *os << c.name;
}

class FailingStart : public ::testing::TestWithParam<DeadCase> {};

}  // namespace

TEST_P(FailingStart, LeavesTheCardStoppedAndStillReportsTheRate)
{
    const DeadCase &c = GetParam();
    sim::power_on();
    farptr card_vector = host::vector(CARD_VECTOR);
    ASSERT_TRUE(host::start({"-K3F8"}, {"BLASTER=A220 I5 D1 H5 T6"}).resident);
    // A transmission runs, keyed, when the card stops answering.
    REGPACK r = host::call_bx(KAVIX_FN_INITFORTX, 4800);
    farptr put = host::es_di(r);
    sim::run(3 * BLOCK);
    ASSERT_EQ(sim::modem_control(0x3F8) & 2, 2);
    sim::set_faults(c.faults);

    r = host::call_bx(c.function, 1200);
    EXPECT_EQ(r.r_bx, 1200);
    EXPECT_EQ(sim::modem_control(0x3F8) & 2, 0) << "transmitter left keyed";
    EXPECT_TRUE(far_equal(host::vector(CARD_VECTOR), card_vector));
    EXPECT_EQ(sim::pic_mask(0) & 0x20, 0x20);
    size_t played = sim::played16().size();
    sim::run(4 * BLOCK);
    EXPECT_EQ(sim::played16().size(), played) << "transfer still running";
    // The queue takes values and nothing drains or fills it.
    if (c.function == 0x02) {
        EXPECT_EQ(host::put_pixel(put, 9).r_ax, 0x0109);
    }
    host::call(KAVIX_FN_REMOVETSR);
}

INSTANTIATE_TEST_SUITE_P(Driver, FailingStart, ::testing::ValuesIn(DEAD_CASES),
                         [](const ::testing::TestParamInfo<DeadCase> &p) {
                             return std::string(p.param.name);
                         });

// Cards before DSP 4.00 at the driver's rate: the high-speed transfers, and
// what a session gets on a card that cannot serve its direction.
namespace {

enum : uint16_t { DSP_WRITE = 0x22C, DSP_RESET = 0x226 };

struct OldCardCase {
    const char *name;
    sim::DspVersion version;
    uint8_t function;  // KAVIX_FN_INITFORRX or _INITFORTX
    // >= 0: after the install the card answers this version (swapped).
    int later_major, later_minor;
    uint8_t command;  // the high-speed start; 0: the card cannot serve
};

const OldCardCase OLD_CARD_CASES[] = {
    {"Dsp302Receives", sim::DSP_302, KAVIX_FN_INITFORRX, -1, -1, 0x98},
    {"Dsp302Transmits", sim::DSP_302, KAVIX_FN_INITFORTX, -1, -1, 0x90},
    {"Dsp201Transmits", sim::DSP_201, KAVIX_FN_INITFORTX, -1, -1, 0x90},
    {"Dsp201CannotReceive", sim::DSP_201, KAVIX_FN_INITFORRX, -1, -1, 0},
    {"SwappedTo200CannotTransmit", sim::DSP_302, KAVIX_FN_INITFORTX, 2, 0, 0},
};

void PrintTo(const OldCardCase &c, std::ostream *os)
{
    *os << c.name;
}

class OldCard : public ::testing::TestWithParam<OldCardCase> {};

}  // namespace

TEST_P(OldCard, ASessionRunsAtTheFullRateOrStartsNothing)
{
    const OldCardCase &c = GetParam();
    sim::Card hw;
    hw.version = c.version;
    sim::power_on(hw);
    farptr card_vector = host::vector(CARD_VECTOR);
    ASSERT_TRUE(host::start({"-K3F8"}, {"BLASTER=A220 I5 D1 T3"}).resident);
    if (c.later_major >= 0) {
        sim::Faults f;
        f.version_major = c.later_major;
        f.version_minor = c.later_minor;
        sim::set_faults(f);
    }
    sim::clear_port_trace();
    REGPACK r = host::call_bx(c.function, 1200);
    farptr entry = host::es_di(r);
    uint64_t t0 = sim::pit_clocks();
    int eoi0 = sim::eoi_count(0);
    sim::run(10 * BLOCK);
    double seconds = (double)(sim::pit_clocks() - t0) / 1193182;
    int blocks = sim::eoi_count(0) - eoi0;
    std::vector<uint8_t> dsp = sim::writes_to(DSP_WRITE);
    bool tx = c.function == KAVIX_FN_INITFORTX;
    if (c.command != 0) {
        const uint8_t start[] = {0x48, (BLOCK - 1) & 0xFF, (BLOCK - 1) >> 8,
                                 c.command};
        EXPECT_NE(std::search(dsp.begin(), dsp.end(), start, start + 4),
                  dsp.end());
        EXPECT_EQ(sim::card_rate(), 43478u);
        // Ten blocks of 1500 samples at 43 478 Hz, within one sample.
        EXPECT_EQ(blocks, 10);
        EXPECT_NEAR(seconds, 10.0 * BLOCK / 43478, 1.0 / 43478);
        EXPECT_EQ(sim::modem_control(0x3F8) & 2, tx ? 2 : 0);
    } else {
        EXPECT_EQ(sim::card_rate(), 0u);
        EXPECT_EQ(blocks, 0);
        EXPECT_TRUE(far_equal(host::vector(CARD_VECTOR), card_vector));
        EXPECT_EQ(sim::pic_mask(0) & 0x20, 0x20);
        EXPECT_EQ(sim::modem_control(0x3F8) & 2, 0);
        // The host waits in vain, but is never handed a value or a slot.
        REGPACK v = tx ? host::put_pixel(entry, 9) : host::get_pixel(entry);
        EXPECT_EQ(v.r_ax, KAVIX_FAR_REFUSED_AX);
    }
    EXPECT_TRUE(sim::hardware_complaints().empty())
        << sim::hardware_complaints()[0];
    host::call(KAVIX_FN_REMOVETSR);
}

INSTANTIATE_TEST_SUITE_P(Dsp, OldCard, ::testing::ValuesIn(OLD_CARD_CASES),
                         [](const ::testing::TestParamInfo<OldCardCase> &p) {
                             return std::string(p.param.name);
                         });

namespace {

// The first access to the DSP's write port during a high-speed transfer
// (from its start, 48h, two bytes and 90h or 98h, to the next reset), as its
// index in the trace; -1 when there is none.  A read counts too: it is the
// driver waiting to send, on a DSP that stays busy until the reset.
long write_during_highspeed()
{
    const std::vector<sim::PortAccess> &t = sim::port_trace();
    std::vector<uint8_t> sent;
    bool running = false;
    for (size_t k = 0; k < t.size(); k++) {
        if (t[k].write && t[k].port == DSP_RESET && t[k].value == 1) {
            running = false;
            sent.clear();
        }
        if (t[k].port != DSP_WRITE)
            continue;
        if (running)
            return (long)k;
        if (!t[k].write)
            continue;
        sent.push_back(t[k].value);
        size_t n = sent.size();
        running = n >= 4 && sent[n - 4] == 0x48 &&
                  (sent[n - 1] == 0x90 || sent[n - 1] == 0x98);
    }
    return -1;
}

}  // namespace

namespace {

// Every way a running transfer ends or is replaced: the next session's
// start (with the rate set anew), the receive mode, function 4, removal, the
// exit hook.
struct EndCase {
    const char *name;
    uint8_t running;  // the session started first
    void (*then)();
};

const EndCase END_CASES[] = {
    {"ReceiveAfterTransmit", KAVIX_FN_INITFORTX,
     [] { host::call_bx(KAVIX_FN_INITFORRX, 1200); }},
    {"TransmitAfterReceive", KAVIX_FN_INITFORRX,
     [] { host::call_bx(KAVIX_FN_INITFORTX, 1200); }},
    {"ModeDuringReceive", KAVIX_FN_INITFORRX,
     [] { host::call_cx(KAVIX_FN_INITDEV, 1); }},
    {"Idle", KAVIX_FN_INITFORTX, [] { host::call(KAVIX_FN_SETTOIDLE); }},
    {"Removal", KAVIX_FN_INITFORRX, [] { host::call(KAVIX_FN_REMOVETSR); }},
    {"ExitHook", KAVIX_FN_INITFORTX, simul_exitproc},
};

void PrintTo(const EndCase &c, std::ostream *os)
{
    *os << c.name;
}

class HighSpeed : public ::testing::TestWithParam<EndCase> {};

}  // namespace

TEST_P(HighSpeed, NothingReachesTheDspWhileATransferRuns)
{
    const EndCase &c = GetParam();
    sim::Card hw;
    hw.version = sim::DSP_302;
    sim::power_on(hw);
    ASSERT_TRUE(host::start({"-K3F8"}, {"BLASTER=A220 I5 D1 T3"}).resident);
    sim::clear_port_trace();
    host::call_bx(c.running, 1200);
    sim::run(2 * BLOCK);
    c.then();
    sim::run(2 * BLOCK);
    EXPECT_EQ(write_during_highspeed(), -1);
    EXPECT_FALSE(sim::writes_to(DSP_RESET).empty());
    EXPECT_TRUE(sim::hardware_complaints().empty())
        << sim::hardware_complaints()[0];
}

INSTANTIATE_TEST_SUITE_P(OldCard, HighSpeed, ::testing::ValuesIn(END_CASES),
                         [](const ::testing::TestParamInfo<EndCase> &p) {
                             return std::string(p.param.name);
                         });
