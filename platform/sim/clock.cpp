// The machine's time: the card's sample clock and the PC's own time base,
// the 8254's channel 0 with the BIOS tick.  The card's clock runs against
// the PC's at the rate its commands asked for, times its crystal's error.
#include <algorithm>

#include "platform/sim/machine.h"

namespace sim {
namespace machine {
namespace {

enum : uint32_t {
    PIT_HZ = 1193182,
    PIT_DIVISOR = 65536,  // the BIOS's: one tick every 65536 clocks
    BIOS_TICK_COUNT = 0x46C,
    PIT_COUNTER0 = 0x40,
    PIT_CONTROL = 0x43
};

uint64_t samples = 0;
// 8254 input clocks since power on, in 2^-32 of a clock: a sample adds an
// integer (a division and a floating-point addition per sample cost the
// recordings' reception a third of its time), and the rounding of the step
// loses less than a clock in 2^32 samples.  128 bits: 64 would wrap after
// 2^32 clocks, an hour, and the BIOS tick's count would never catch up.
typedef unsigned __int128 pit_time;
pit_time pit_fx = 0;
const int FX = 32;
uint64_t ticked = 0;   // clocks up to the latest BIOS tick
bool latched = false;  // a latch command holds the count
uint16_t latch = 0;
bool high_next = false;  // the next read of port 40h gives the high byte

uint16_t counter0()
{
    // Down from 65536 (read as 0) to 1.
    return (uint16_t)(PIT_DIVISOR - (pit_fx >> FX) % PIT_DIVISOR);
}

// What the BIOS's handler of IRQ 0 does, and the request of the line.  The
// line is masked at power on and no BIOS code is modelled, so a program that
// opens it hooks vector 08h first.
void bios_tick()
{
    uint32_t n = 0;
    for (int k = 0; k < 4; k++)
        n |= (uint32_t)read_byte(BIOS_TICK_COUNT + k) << (8 * k);
    n++;
    for (int k = 0; k < 4; k++)
        write_byte(BIOS_TICK_COUNT + k, (uint8_t)(n >> (8 * k)));
    irq_line(0, true);
    irq_line(0, false);
}

// The step of one sample of the card's clock, kept for the rate and crystal
// it was worked out for.
uint64_t pit_step(uint32_t rate, double crystal)
{
    static uint32_t known_rate = 0;
    static double known_crystal = 0;
    static uint64_t step = 0;
    if (rate != known_rate || crystal != known_crystal) {
        known_rate = rate;
        known_crystal = crystal;
        step = (uint64_t)((double)PIT_HZ / ((double)rate * crystal) *
                              (double)(1ull << FX) +
                          0.5);
    }
    return step;
}

// How many samples of `step` can pass before the one that brings the next
// BIOS tick.
uint64_t samples_before_tick(uint64_t step)
{
    pit_time next = (pit_time)(ticked + PIT_DIVISOR) << FX;
    if (pit_fx >= next)
        return 0;
    return (uint64_t)((next - pit_fx - 1) / step);
}

void advance_pc_time()
{
    pit_fx += pit_step(card_clock_rate(), faults().crystal);
    while ((pit_fx >> FX) - ticked >= PIT_DIVISOR) {
        ticked += PIT_DIVISOR;
        bios_tick();
    }
}

}  // namespace

void reset_clock()
{
    samples = 0;
    pit_fx = 0;
    ticked = 0;
    latched = false;
    high_next = false;
}

// Channel 0 only: its counter at 40h, read low byte then high byte, and the
// latch command (00h) at 43h.  The other channels are not modelled.
bool pit_read(uint16_t port, uint8_t *value)
{
    if (port != PIT_COUNTER0)
        return false;
    uint16_t count = latched ? latch : counter0();
    *value = high_next ? (uint8_t)(count >> 8) : (uint8_t)count;
    if (high_next)
        latched = false;
    high_next = !high_next;
    return true;
}

bool pit_write(uint16_t port, uint8_t value)
{
    if (port != PIT_CONTROL)
        return port == PIT_COUNTER0;
    if ((value & 0xF0) == 0x00) {
        latch = counter0();
        latched = true;
        high_next = false;
    } else {
        complain("8254: only the latch of channel 0 is modelled");
    }
    return true;
}

}  // namespace machine

void run(uint64_t n)
{
    using namespace machine;
    ensure_power();
    uint64_t k = 0;
    while (k < n) {
        // The samples before the next BIOS tick go in one stretch, as far
        // as the card lets them; the sample that ticks, or ends a block,
        // goes alone.
        uint64_t step = pit_step(card_clock_rate(), faults().crystal);
        uint64_t quiet = std::min(n - k, samples_before_tick(step));
        uint64_t moved = quiet ? dsp_run_quiet(samples, quiet) : 0;
        if (moved) {
            samples += moved;
            pit_fx += (pit_time)moved * step;
            k += moved;
            continue;
        }
        dsp_tick();
        samples++;
        advance_pc_time();
        k++;
    }
}

uint64_t now()
{
    return machine::samples;
}

uint64_t pit_clocks()
{
    machine::ensure_power();
    return (uint64_t)(machine::pit_fx >> machine::FX);
}

uint32_t bios_ticks()
{
    machine::ensure_power();
    return (uint32_t)peekw(machine::BIOS_TICK_COUNT) |
           (uint32_t)peekw(machine::BIOS_TICK_COUNT + 2) << 16;
}

}  // namespace sim

// Busy wait: the machine goes on running for at least that long.
void delay(uint16_t ms)
{
    sim::run(((uint64_t)ms * 43200 + 999) / 1000);
}
