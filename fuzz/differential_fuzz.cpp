// The shipped DOS image against the Linux build.  Both are installed from
// the same command line (card, width, transmit mode and any correction) on
// the same card, KAVIX.COM in the Unicorn PC (imagepc/) and the Linux build
// in the simulated PC, and then driven alike by a sequence of host actions:
// sessions started at any rate and receive mode, the mode changed, blocks
// run, the queue drained or filled by any amount, the session stopped.
// Every answer, every value GET_PIXEL hands out, every sample the card
// plays and every byte written to the DSP must be the same in both; the
// first that differs stops the run, with where it was.
//
// The image and its symbols are read from the main build (KAVIX_COM and
// KAVIX_ELF in the environment override the paths).
#include <fuzzer/FuzzedDataProvider.h>
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "host/protocol.h"
#include "imagepc/image_driver.h"
#include "tests/image/linux_driver.h"

namespace {

enum {
    BLOCK = image::LinuxDriver::BLOCK,
    MAX_ACTIONS = 48,
    MAX_BLOCKS = 40,  // per input: the emulator takes most of the time
    CARD_RATE = 43200
};

using image::crlf;
using image::first_difference;
using image::install_of;
using image::Installation;

const Installation INSTALLATIONS[] = {
    {"Dsp405Wide", sim::DSP_405, 4, 5, " -K3F8", true},
    {"Dsp405WideAm", sim::DSP_405, 4, 5, " -K3F8 -A", true},
    {"Dsp405Narrow", sim::DSP_405, 4, 5, " -K3F8 -H8", false},
    {"Dsp405NarrowAm", sim::DSP_405, 4, 5, " -K3F8 -H8 -A", false},
    {"Dsp302", sim::DSP_302, 3, 2, " -K3F8", false},
    {"Dsp302Am", sim::DSP_302, 3, 2, " -K3F8 -A", false},
    {"Dsp405Irq10", sim::DSP_405, 4, 5, " -K2F8", true, "A240 I10 D3 H7 T6",
     0x240, 10, 3, 7, 0x2F8},
};

// Rates at the pacing's and the driver's edges; any other 16-bit rate too.
const uint16_t EDGE_RATES[] = {0,    1,    2,    3,    20,   28,   29,
                               30,   100,  1200, 2400, 4320, 4800, 4801,
                               5000, 5001, 6171, 6553, 6554, 65535};
const int16_t KNOWN_MODES[] = {0, -1, 1, -2};

uint16_t rate_from(FuzzedDataProvider &in)
{
    if (in.ConsumeBool())
        return in.PickValueInArray(EDGE_RATES);
    return in.ConsumeIntegral<uint16_t>();
}

int16_t mode_from(FuzzedDataProvider &in)
{
    if (in.ConsumeBool())
        return in.PickValueInArray(KNOWN_MODES);
    return in.ConsumeIntegral<int16_t>();
}

int16_t clip(double v)
{
    long s = lrint(v);
    return (int16_t)(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
}

// The card's input for a receive session: a tone of any frequency and
// level (past full scale: clipped), noise, or bytes of the input repeated.
image::Source signal_from(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: {
        double hz = in.ConsumeIntegralInRange<int>(0, 21600);
        double level = in.ConsumeIntegralInRange<int>(0, 4 * 32768);
        return [hz, level](uint64_t k) {
            return clip(level * sin(2 * M_PI * hz * (double)k / CARD_RATE));
        };
    }
    case 1: {
        uint32_t seed = in.ConsumeIntegral<uint32_t>();
        return [seed](uint64_t k) {
            uint32_t x = (uint32_t)k * 2654435761u + seed;
            x ^= x >> 15;
            x *= 2246822519u;
            x ^= x >> 13;
            return (int16_t)(x >> 8);
        };
    }
    default: {
        std::string raw =
            in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(2, 512));
        if (raw.size() < 2)
            raw.assign(2, '\0');
        auto bytes = std::make_shared<std::string>(raw);
        return [bytes](uint64_t k) {
            size_t n = bytes->size() / 2, j = (size_t)(k % n) * 2;
            return (int16_t)((uint8_t)(*bytes)[j] | (uint8_t)(*bytes)[j + 1]
                                                        << 8);
        };
    }
    }
}

image::ImageDriver &dos()
{
    static image::ImageDriver d(image::default_com(), image::default_elf());
    return d;
}

}  // namespace

// The emulator library keeps some of its translation buffers past the end
// of a machine (uc_close), a few hundred bytes every input: the leak check
// would run after each one and take most of the time, for a leak that is
// the emulator's own affair.  No leak checks in this target.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0:malloc_context_size=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const Installation &s = INSTALLATIONS[in.ConsumeIntegralInRange<int>(
        0, (int)(sizeof INSTALLATIONS / sizeof INSTALLATIONS[0]) - 1)];
    std::string extra;
    if (in.ConsumeBool())
        extra = " -C" + std::to_string(in.ConsumeIntegral<int16_t>());

    image::ImageDriver &a = dos();
    image::LinuxDriver b;
    fuzz::fresh_driver();
    bool ra = a.install(install_of(s, extra));
    bool rb = b.install(install_of(s, extra), s.version);
    if (ra != rb)
        fuzz::fail("install%s: resident %d in the image, %d in Linux",
                   extra.c_str(), ra, rb);
    if (a.pc().console() != crlf(sim::console()))
        fuzz::fail("install%s: the messages differ:\n%s\n---\n%s",
                   extra.c_str(), a.pc().console().c_str(),
                   sim::console().c_str());
    if (!ra)
        return 0;

    bool running = false, received = false, transmitting = false;
    uint32_t seed = 1;  // the host's values, the same in both
    int blocks = 0;
    // What the card played from here on (the install's card test aside).
    const size_t a0 = a.played().size(), b0 = b.played(s.wide).size();
    for (int act = 0; act < MAX_ACTIONS && in.remaining_bytes() > 0; act++) {
        int what = in.ConsumeIntegralInRange<int>(0, 6);
        switch (what) {
        case 0: {  // functions 1 and 3: receive
            uint16_t rate = rate_from(in);
            int16_t mode = mode_from(in);
            image::Source input = signal_from(in);
            uint16_t x = a.start_receive(rate, mode, input);
            uint16_t y = b.start_receive(rate, mode, input);
            if (x != y)
                fuzz::fail("action %d, receive at %u mode %d: BX %u in the "
                           "image, %u in Linux",
                           act, rate, mode, x, y);
            running = received = true;
            transmitting = false;
            break;
        }
        case 1: {  // function 2: transmit
            uint16_t rate = rate_from(in);
            uint16_t x = a.start_transmit(rate), y = b.start_transmit(rate);
            if (x != y)
                fuzz::fail("action %d, transmit at %u: BX %u in the image, "
                           "%u in Linux",
                           act, rate, x, y);
            running = transmitting = true;
            break;
        }
        case 2: {  // function 3 alone: the mode, now or for the next receive
            int16_t mode = mode_from(in);
            REGPACK x = a.call(KAVIX_FN_INITDEV, 0, (uint16_t)mode);
            REGPACK y = b.call(KAVIX_FN_INITDEV, 0, (uint16_t)mode);
            if (x.r_ax != y.r_ax)
                fuzz::fail("action %d, mode %d: AX %04X in the image, %04X in "
                           "Linux",
                           act, mode, x.r_ax, y.r_ax);
            break;
        }
        case 3: {  // card blocks
            int n = in.ConsumeIntegralInRange<int>(1, 16);
            for (int k = 0; k < n && running && blocks < MAX_BLOCKS; k++) {
                if (!a.block())
                    fuzz::fail("action %d: no transfer runs in the image", act);
                b.block();
                blocks++;
            }
            std::vector<int16_t> pa(a.played().begin() + a0, a.played().end());
            std::vector<int16_t> pb = b.played(s.wide);
            pb.erase(pb.begin(), pb.begin() + b0);
            long d = first_difference(pa, pb);
            if (d >= 0)
                fuzz::fail(
                    "action %d, block %d: sample %ld of the %s "
                    "played differs: %d in the image, %d in Linux "
                    "(%zu and %zu played)",
                    act, blocks, d, transmitting ? "transmission" : "card",
                    d < (long)pa.size() ? pa[d] : -99999,
                    d < (long)pb.size() ? pb[d] : -99999, pa.size(), pb.size());
            break;
        }
        case 4: {  // GET_PIXEL until the queue is empty
            if (!received)
                break;  // no entry handed out yet
            std::vector<uint8_t> x = a.drain(), y = b.drain();
            long d = first_difference(x, y);
            if (d >= 0)
                fuzz::fail("action %d, block %d: value %ld of the queue "
                           "differs: %d in the image, %d in Linux (%zu and "
                           "%zu values)",
                           act, blocks, d, d < (long)x.size() ? x[d] : -1,
                           d < (long)y.size() ? y[d] : -1, x.size(), y.size());
            break;
        }
        case 5: {  // PUT_PIXEL of up to `most` values
            if (!transmitting)
                break;
            int most = in.ConsumeIntegralInRange<int>(0, 600);
            uint32_t xa = seed, xb = seed;
            auto values = [](uint32_t *x) {
                return [x]() {
                    *x = *x * 1103515245u + 12345u;
                    return (uint8_t)(*x >> 16);
                };
            };
            int ta = a.fill(values(&xa), most), tb = b.fill(values(&xb), most);
            if (ta != tb)
                fuzz::fail("action %d, block %d: PUT_PIXEL took %d values in "
                           "the image, %d in Linux",
                           act, blocks, ta, tb);
            seed = xa;
            break;
        }
        default:  // function 4
            a.stop();
            b.stop();
            running = transmitting = false;
            break;
        }
    }
    a.stop();
    b.stop();
    long d = first_difference(a.pc().dsp_bytes(), sim::dsp_bytes());
    if (d >= 0)
        fuzz::fail("byte %ld written to the DSP differs", d);
    if (a.pc().modem_control(0x3F8) != sim::modem_control(0x3F8) ||
        a.pc().modem_control(0x2F8) != sim::modem_control(0x2F8))
        fuzz::fail("the keying lines differ after function 4");
    return 0;
}
