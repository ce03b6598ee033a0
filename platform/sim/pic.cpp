// The two 8259 interrupt controllers of a PC/AT: master at 20h/21h (vectors
// 08h-0Fh), slave at A0h/A1h (vectors 70h-77h) cascaded on master line 2.
// Edge-triggered requests, fully nested priority (line 0 highest), mask
// register, non-specific and specific end of interrupt, IRR/ISR reads.
#include <stdio.h>

#include "platform/sim/machine.h"

namespace sim {
namespace machine {
namespace {

struct Pic {
    uint8_t imr;
    uint8_t irr;
    uint8_t isr;
    uint8_t level;  // the request lines as the devices drive them
    bool read_isr;  // OCW3 chose ISR for reads of the command port
    int eois;
};

Pic pics[2];

// Lowest set bit, the highest priority; 8 when none.
int first_bit(uint8_t bits)
{
    for (int b = 0; b < 8; b++)
        if (bits & (1 << b))
            return b;
    return 8;
}

// The line a controller would hand out now, or -1.  A line in service
// blocks itself and every line of lower priority.
int pending_line(const Pic &p, uint8_t extra_request)
{
    int b = first_bit((p.irr | extra_request) & ~p.imr);
    if (b == 8)
        return -1;
    if (p.isr & ((2 << b) - 1))
        return -1;
    return b;
}

void check_eoi_sent(int controller, int line)
{
    if (pics[controller].isr & (1 << line)) {
        char text[96];
        snprintf(text, sizeof text,
                 "IRQ %d: the handler returned without an end of interrupt "
                 "to the %s controller",
                 controller * 8 + line, controller ? "slave" : "master");
        complain(text);
    }
}

}  // namespace

void reset_pic()
{
    for (int k = 0; k < 2; k++) {
        pics[k] = Pic();
        pics[k].imr = 0xFF;
    }
    pics[0].imr = 0xFB;  // only the cascade open
}

void irq_line(uint8_t irq, bool level)
{
    // An AT routes the bus's IRQ 2 pin to slave line 1 (IRQ 9).
    if (irq == 2)
        irq = 9;
    Pic &p = pics[irq >> 3];
    uint8_t bit = (uint8_t)(1 << (irq & 7));
    if (level && !(p.level & bit) &&
        !(irq == (card().irq == 2 ? 9 : card().irq) && take_lost_delivery()))
        p.irr |= bit;
    if (!level)
        p.irr &= (uint8_t)~bit;  // a request withdrawn before it was taken
    p.level = level ? (uint8_t)(p.level | bit) : (uint8_t)(p.level & ~bit);
    deliver_interrupts();
}

void deliver_interrupts()
{
    while (get_if()) {
        Pic &m = pics[0];
        Pic &s = pics[1];
        int sl = pending_line(s, 0);
        int ml = pending_line(m, sl >= 0 ? 4 : 0);
        if (ml < 0)
            return;
        if (ml == 2 && sl >= 0) {
            m.isr |= 4;
            s.isr |= (uint8_t)(1 << sl);
            s.irr &= (uint8_t) ~(1 << sl);
            hardware_interrupt((uint8_t)(0x70 + sl));
            check_eoi_sent(1, sl);
            check_eoi_sent(0, 2);
        } else {
            m.isr |= (uint8_t)(1 << ml);
            m.irr &= (uint8_t) ~(1 << ml);
            hardware_interrupt((uint8_t)(0x08 + ml));
            check_eoi_sent(0, ml);
        }
    }
}

bool pic_read(uint16_t port, uint8_t *value)
{
    int k;
    if (port == 0x20 || port == 0x21)
        k = 0;
    else if (port == 0xA0 || port == 0xA1)
        k = 1;
    else
        return false;
    const Pic &p = pics[k];
    if (port & 1)
        *value = p.imr;
    else
        *value = p.read_isr ? p.isr : p.irr;
    return true;
}

bool pic_write(uint16_t port, uint8_t value)
{
    int k;
    if (port == 0x20 || port == 0x21)
        k = 0;
    else if (port == 0xA0 || port == 0xA1)
        k = 1;
    else
        return false;
    Pic &p = pics[k];
    if (port & 1) {
        p.imr = value;
    } else if (value == 0x20) {
        int b = first_bit(p.isr);
        if (b < 8)
            p.isr &= (uint8_t) ~(1 << b);
        p.eois++;
    } else if ((value & 0xF8) == 0x60) {
        p.isr &= (uint8_t) ~(1 << (value & 7));
    } else if (value == 0x0A || value == 0x0B) {
        p.read_isr = value == 0x0B;
    } else {
        char text[64];
        snprintf(text, sizeof text,
                 "8259 at %02Xh: command %02Xh the simulation does not know",
                 port, value);
        complain(text);
    }
    deliver_interrupts();
    return true;
}

}  // namespace machine

uint8_t pic_mask(int controller)
{
    machine::ensure_power();
    return machine::pics[controller ? 1 : 0].imr;
}

int eoi_count(int controller)
{
    machine::ensure_power();
    return machine::pics[controller ? 1 : 0].eois;
}

}  // namespace sim
