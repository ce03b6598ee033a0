// The PC's time base as a program reads it: the BIOS tick count at
// 0040:006Ch, which IRQ 0 counts 18.2 times a second, and the 8254's
// channel 0 between two ticks, which divides 1 193 182 Hz by 65536.
#ifndef KAVIX_CHECK_PCTIMER_H
#define KAVIX_CHECK_PCTIMER_H

#include <stdint.h>

enum : uint32_t { PIT_HZ = 1193182, PIT_CLOCKS_PER_TICK = 65536 };

uint32_t bios_tick_count(void);

// Channel 0's count, latched (00h at 43h) and read low byte, high byte.
uint16_t pit_count(void);

// Whether channel 0 steps by 2 (mode 3, the BIOS's square wave: two
// passes through the count per tick) rather than by 1 (mode 2).  Watched
// over two ticks: in mode 3 an even divisor shows only even counts.  Every
// PC's BIOS sets one of the two.
bool pit_counts_twice(void);

// The 8254 clocks since the latest tick for a count latched in the first
// pass after it (the caller takes it soon after a tick).
uint32_t clocks_into_tick(uint16_t count, bool twice);

// Waits for the tick count to change, for at most `ticks` ticks' worth of
// milliseconds.  The new count, or the old one when it did not change.
uint32_t wait_for_tick(uint32_t ticks);

#endif
