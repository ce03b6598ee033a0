// The start-up's interrupt-line probes: each counts its line's interrupts
// and sends the end of interrupt, to both controllers for lines 8-15.
#include "platform/sim/machine.h"

namespace {
uint8_t hits[16];
}

uint8_t line_probe_count(uint8_t line)
{
    return hits[line & 15];
}

void clear_line_probes(void)
{
    for (uint8_t &h : hits)
        h = 0;
}

farptr entry_line_probe(uint8_t line)
{
    line &= 15;
    farptr at = make_far(sim::machine::DRIVER_PSP,
                         (uint16_t)(sim::machine::ENTRY_LINE_PROBE_OFS + line));
    sim::plant(at, [line](REGPACK &) {
        hits[line] = (uint8_t)(hits[line] + 1);
        if (line >= 8)
            outportb(0xA0, 0x20);
        outportb(0x20, 0x20);
    });
    return at;
}
