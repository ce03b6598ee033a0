// The BIOS tick count and the 8254's channel 0.
#include "check/pctimer.h"

#include "platform/platform.h"

enum : uint16_t {
    PIT_COUNTER0 = 0x40,
    PIT_CONTROL = 0x43,
    PIT_LATCH0 = 0x00,
    BIOS_DATA_SEGMENT = 0x40,
    BIOS_TICK_COUNT = 0x6C,
    // A tick lasts 54.9 ms; the waits count whole milliseconds.
    TICK_MS = 55,
    TICK_READ_TRIES = 4
};

uint32_t bios_tick_count(void)
{
    farptr p = make_far(BIOS_DATA_SEGMENT, BIOS_TICK_COUNT);
    // Twice alike, so that a tick between the two words is not half seen
    // (a few tries: ticks are 55 ms apart).
    uint32_t a = 0;
    for (int k = 0; k < TICK_READ_TRIES; k++) {
        a = far_peekw(p) | (uint32_t)far_peekw(far_add(p, 2)) << 16;
        uint32_t b = far_peekw(p) | (uint32_t)far_peekw(far_add(p, 2)) << 16;
        if (a == b)
            break;
    }
    return a;
}

uint16_t pit_count(void)
{
    outportb(PIT_CONTROL, PIT_LATCH0);
    uint8_t low = inportb(PIT_COUNTER0);
    uint8_t high = inportb(PIT_COUNTER0);
    return (uint16_t)(low | high << 8);
}

uint32_t wait_for_tick(uint32_t ticks)
{
    uint32_t start = bios_tick_count();
    uint32_t ms = ticks * TICK_MS;
    for (uint32_t k = 0; k < ms; k++) {
        uint32_t now = bios_tick_count();
        if (now != start)
            return now;
        delay(1);
    }
    return bios_tick_count();
}

bool pit_counts_twice(void)
{
    uint32_t start = bios_tick_count();
    uint32_t ms = 3 * TICK_MS;
    for (uint32_t k = 0; k < ms && bios_tick_count() - start < 2; k++) {
        if (pit_count() & 1)
            return false;
        delay(1);
    }
    return true;
}

uint32_t clocks_into_tick(uint16_t count, bool twice)
{
    // 0 stands for 65536, the count just loaded.
    uint32_t gone = (uint16_t)(0u - count);
    return twice ? gone / 2 : gone;
}
