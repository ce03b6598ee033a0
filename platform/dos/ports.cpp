// I/O ports, the interrupt flag and the millisecond wait.
#include "platform/platform.h"

uint8_t inportb(uint16_t port)
{
    uint8_t v;
    asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port));
    return v;
}

void outportb(uint16_t port, uint8_t value)
{
    asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

void disable(void)
{
    asm volatile("cli" : : : "memory");
}

void enable(void)
{
    asm volatile("sti" : : : "memory");
}

namespace {
// Channel 0 of the timer, latched: it counts down at 1.193182 MHz and wraps
// every 55 ms, whatever the interrupt flag is.
uint16_t timer0(void)
{
    outportb(0x43, 0x00);
    uint8_t lo = inportb(0x40);
    uint8_t hi = inportb(0x40);
    return (uint16_t)(lo | (hi << 8));
}
}  // namespace

// Counts the timer's decrements.  The BIOS runs channel 0 as a square wave,
// which steps the count by 2 per clock: 2387 steps a millisecond.  Were it
// stepping by 1, the wait would only be longer.  Reads are far less than a
// wrap apart, so each difference is the count that passed.
void delay(uint16_t ms)
{
    uint32_t need = (uint32_t)ms * 2387;
    uint32_t passed = 0;
    uint16_t prev = timer0();
    while (passed < need) {
        uint16_t now = timer0();
        passed += (uint16_t)(prev - now);
        prev = now;
    }
}
