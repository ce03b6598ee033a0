// The card's interrupt service: every finished block goes to the installed
// hook, with the samples that came before it in front of it during input.
#include "platform/platform.h"
#include "sb/buffers.h"
#include "sb/dsp.h"
#include "sb/sbregs.h"

void toggleblock(volatile int16_t *p)
{
    *p = (*p == 0) ? 1 : 0;
}

// Block 0 follows block 1 in time but lies before it: the end of block 1
// goes into the prefix, so that block 0 too has its past in front of it.
template <typename Sample>
static HOT_INLINE void copy_history(const sb_channel &ch)
{
    Sample *block0 = (Sample *)ch.block[0];
    int16_t history = ch.cyclistlength;
    pc_memcpy(block0 - history, block0 + card.bufferlength - history,
              (size_t)history * sizeof(Sample));
}

// A finished block of one width: to the hook while the transfer runs, and
// acknowledged either way.  Inlined for each channel, where the accesses
// are to fixed addresses: the interrupt costs what two written-out copies
// cost.
template <typename Sample>
static HOT_INLINE void serve_block(sb_channel &ch, const uint16_t &ackport,
                                   bool running)
{
    if (running) {
        if (ch.status == STATUS_INPUT && ch.curblock == 1)
            copy_history<Sample>(ch);
        hookptr hook = ch.handler;
        if (hook)
            hook(*card.hookstate, ch.block[ch.curblock]);
        toggleblock(&ch.curblock);
    }
    inportb(ackport);
}

// Only a running transfer has a block for its hook: before the first
// session, or after a stop, a hook would work on regions that are not there
// or no longer filled.  A width shown pending is acknowledged either way, so
// that the card can raise its next block interrupt.
void inthandler(void)
{
    uint8_t pending = pending_blocks();
    bool running8 = card.ch8.status != STATUS_STOPPED;
    bool running16 = card.ch16.status != STATUS_STOPPED;
    if (pending == 0) {
        // A misread of 82h or a lost request: the running width may still
        // wait for its acknowledge, and without it the card interrupts no
        // more.  Reading the port with nothing pending is harmless.
        if (running8)
            inportb(card.ack8port);
        if (running16)
            inportb(card.ack16port);
    }
    if (pending & PENDING_8BIT)
        serve_block<uint8_t>(card.ch8, card.ack8port, running8);
    if (pending & PENDING_16BIT)
        serve_block<int16_t>(card.ch16, card.ack16port, running16);
    // Both controllers, whatever the line: a non-specific end of interrupt
    // that finds nothing in service changes nothing.
    outportb(PIC2_COMMAND, PIC_EOI);
    outportb(PIC1_COMMAND, PIC_EOI);
}
