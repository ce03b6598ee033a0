// The Linux build driven as ImageDriver (imagepc/image_driver.h) drives the
// DOS image: installed from the same command line on the same card in the
// simulated PC, its sessions run through the same software interrupt and
// far entries, one card block at a time.  The bit-exactness tests and the
// differential fuzz target hold the two side by side.
#ifndef KAVIX_TESTS_IMAGE_LINUX_DRIVER_H
#define KAVIX_TESTS_IMAGE_LINUX_DRIVER_H

#include <stdint.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/protocol.h"
#include "imagepc/image_driver.h"
#include "platform/sim/sim.h"
#include "startup/seam.h"  // kavix_main

namespace image {

class LinuxDriver {
public:
    enum { BLOCK = 1500 };  // samples per card block, as the driver sets it

    bool install(const image::Install &how, sim::DspVersion version)
    {
        sim::Card card;
        card.version = version;
        card.base = how.card.base;
        card.irq = how.card.irq;
        card.dma8 = how.card.dma8;
        card.dma16 = how.card.dma16;
        sim::power_on(card);
        sim::add_serial_port(0x2F8);  // COM2, as the emulated PC has it
        std::vector<std::string> args;
        std::istringstream words(how.tail);
        for (std::string w; words >> w;)
            args.push_back(w);
        return sim::run_program(kavix_main, args, how.environment).resident;
    }

    uint16_t identify(std::string *name)
    {
        REGPACK r = call(KAVIX_FN_INITFUNC, 0, 0);
        uint32_t at = far_linear(make_far(r.r_es, r.r_di));
        name->clear();
        for (int k = 0; k < sim::peekb(at); k++)
            *name += (char)sim::peekb(at + 1 + k);
        return r.r_ax;
    }

    uint16_t start_receive(uint16_t rate, int16_t mode, image::Source input)
    {
        REGPACK r = call(KAVIX_FN_INITFORRX, rate, 0);
        get_pixel_ = make_far(r.r_es, r.r_di);
        // The card asks for its input sample by sample, in order.
        auto next = std::make_shared<uint64_t>(0);
        sim::set_input([input, next](uint64_t) { return input((*next)++); });
        call(KAVIX_FN_INITDEV, 0, (uint16_t)mode);
        return r.r_bx;
    }

    uint16_t start_transmit(uint16_t rate)
    {
        REGPACK r = call(KAVIX_FN_INITFORTX, rate, 0);
        put_pixel_ = make_far(r.r_es, r.r_di);
        held_ = false;
        return r.r_bx;
    }

    void stop() { call(KAVIX_FN_SETTOIDLE, 0, 0); }
    void block() { sim::run(BLOCK); }

    std::vector<uint8_t> drain()
    {
        std::vector<uint8_t> values;
        for (;;) {
            REGPACK r = {};
            sim::far_call(get_pixel_, r);
            if ((r.r_ax >> 8) == KAVIX_FAR_REFUSED)
                return values;
            values.push_back((uint8_t)r.r_ax);
        }
    }

    // PUT_PIXEL until refused or `most` taken; how many it took.
    int fill(const std::function<uint8_t()> &next, int most = 1 << 30)
    {
        int taken = 0;
        for (; taken < most; taken++) {
            if (!held_) {
                held_value_ = next();
                held_ = true;
            }
            REGPACK r = {};
            r.r_ax = (uint16_t)(0x5500 | held_value_);
            sim::far_call(put_pixel_, r);
            if ((r.r_ax >> 8) == KAVIX_FAR_REFUSED)
                break;
            held_ = false;
        }
        return taken;
    }

    // What the card played, 8-bit samples as 0..255 like the image's PC.
    std::vector<int16_t> played(bool wide) const
    {
        if (wide)
            return sim::played16();
        const std::vector<uint8_t> &p = sim::played8();
        return std::vector<int16_t>(p.begin(), p.end());
    }

    // Any function of the software interrupt, as ImageDriver::call.
    REGPACK call(uint8_t function, uint16_t bx, uint16_t cx)
    {
        REGPACK r = {};
        r.r_ax = (uint16_t)KAVIX_FN_AX(function);
        r.r_bx = bx;
        r.r_cx = cx;
        r.r_flags = 0x0202;
        sim::raise(KAVIX_HOST_VECTOR, r);
        return r;
    }

private:
    farptr get_pixel_ = {0, 0}, put_pixel_ = {0, 0};
    bool held_ = false;
    uint8_t held_value_ = 0;
};

// A card and the command line KAVIX is installed with, the same for both.
struct Installation {
    const char *name;
    sim::DspVersion version;
    uint8_t major, minor;
    const char *tail;
    bool wide;  // 16-bit transfers
    const char *blaster = "A220 I5 D1 H5 T6";
    uint16_t base = 0x220;
    uint8_t irq = 5, dma8 = 1, dma16 = 5;
    uint16_t keying = 0x3F8;
};

// `extra` is more of the command tail, e.g. a correction.
inline Install install_of(const Installation &s, const std::string &extra = "")
{
    Install how;
    how.card.dsp_major = s.major;
    how.card.dsp_minor = s.minor;
    how.card.base = s.base;
    how.card.irq = s.irq;
    how.card.dma8 = s.dma8;
    how.card.dma16 = s.dma16;
    how.tail = s.tail + extra;
    how.environment = {std::string("BLASTER=") + s.blaster};
    return how;
}

// The Linux build's console output as DOS writes it, with CR LF.
inline std::string crlf(const std::string &s)
{
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Where two sequences first differ (the shorter one's length when one is
// the other's start), or -1 when they are the same.
template <typename T>
long first_difference(const std::vector<T> &a, const std::vector<T> &b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t k = 0; k < n; k++)
        if (a[k] != b[k])
            return (long)k;
    return a.size() == b.size() ? -1 : (long)n;
}

}  // namespace image

#endif
