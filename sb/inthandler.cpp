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
static void copy_history_8(void)
{
    uint8_t *block0 = (uint8_t *)far_to_near(buf_8);
    pc_memcpy(block0 - cyclist8length, block0 + bufferlength - cyclist8length,
              (size_t)cyclist8length);
}

static void copy_history_16(void)
{
    int16_t *block0 = (int16_t *)far_to_near(buf_16);
    pc_memcpy(block0 - cyclist16length, block0 + bufferlength - cyclist16length,
              (size_t)cyclist16length * 2);
}

// Only a running transfer has a block for its hook: before the first
// session, or after a stop, a hook would work on regions that are not there
// or no longer filled.  A width shown pending is acknowledged either way, so
// that the card can raise its next block interrupt.
void inthandler(void)
{
    uint8_t pending = pending_blocks();
    bool running8 = current8status != STATUS_STOPPED;
    bool running16 = current16status != STATUS_STOPPED;
    if (pending == 0) {
        // A misread of 82h or a lost request: the running width may still
        // wait for its acknowledge, and without it the card interrupts no
        // more.  Reading the port with nothing pending is harmless.
        if (running8)
            inportb(ack8port);
        if (running16)
            inportb(ack16port);
    }
    if (pending & PENDING_8BIT) {
        if (running8) {
            if (current8status == STATUS_INPUT && curblock_8 == 1)
                copy_history_8();
            hookptr hook = handler_8;
            if (hook)
                hook();
            toggleblock(&curblock_8);
        }
        inportb(ack8port);
    }
    if (pending & PENDING_16BIT) {
        if (running16) {
            if (current16status == STATUS_INPUT && curblock_16 == 1)
                copy_history_16();
            hookptr hook = handler_16;
            if (hook)
                hook();
            toggleblock(&curblock_16);
        }
        inportb(ack16port);
    }
    // Both controllers, whatever the line: a non-specific end of interrupt
    // that finds nothing in service changes nothing.
    outportb(PIC2_COMMAND, PIC_EOI);
    outportb(PIC1_COMMAND, PIC_EOI);
}
