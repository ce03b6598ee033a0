// What the Sound Blaster tests share: a powered-on machine with a card, the
// driver's default set-up of it, and views of the port trace.
#ifndef KAVIX_TESTS_SB_SBTEST_H
#define KAVIX_TESTS_SB_SBTEST_H

#include <stdint.h>

#include <cmath>
#include <utility>
#include <vector>

#include "platform/sim/sim.h"
#include "sb/buffers.h"
#include "sb/dsp.h"
#include "sb/setup.h"

namespace sbtest {

enum : uint16_t {
    BASE = 0x220,
    WRITEPORT = BASE + 0x0C,
    READPORT = BASE + 0x0A,
    POLLPORT = BASE + 0x0E,
    ACK8 = BASE + 0x0E,
    ACK16 = BASE + 0x0F,
    RESETPORT = BASE + 0x06,
    NO_DMA16 = 255,
    RATE = 43200
};

inline sim::Card sim_card(sim::DspVersion v, uint8_t dma16 = 5, uint8_t irq = 5)
{
    sim::Card c;
    c.version = v;
    c.base = BASE;
    c.irq = irq;
    c.dma8 = 1;
    c.dma16 = dma16;
    return c;
}

// Powers the machine on with this card and sets the driver up for it the
// way a session does.
inline int16_t boot(sim::DspVersion v, uint8_t dma16 = 5, uint8_t irq = 5)
{
    sim::power_on(sim_card(v, dma16, irq));
    return init_sb((int16_t)BASE, irq, 1, dma16, RATE);
}

typedef std::pair<uint16_t, uint8_t> Write;

// Every port write since the trace was last cleared, in order.
inline std::vector<Write> port_writes()
{
    std::vector<Write> w;
    for (const sim::PortAccess &a : sim::port_trace())
        if (a.write)
            w.push_back(Write(a.port, a.value));
    return w;
}

inline size_t reads_of(uint16_t port)
{
    size_t n = 0;
    for (const sim::PortAccess &a : sim::port_trace())
        if (!a.write && a.port == port)
            n++;
    return n;
}

inline size_t accesses_to(uint16_t port)
{
    size_t n = 0;
    for (const sim::PortAccess &a : sim::port_trace())
        if (a.port == port)
            n++;
    return n;
}

// A steady tone at the card's input, as the card samples it.
inline int16_t tone(uint64_t n, double hz, double amplitude)
{
    return (int16_t)std::lround(
        amplitude * std::sin(2.0 * M_PI * hz * (double)n / 43200.0));
}

}  // namespace sbtest

#endif
