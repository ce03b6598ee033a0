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

// One width's transfer as the interrupt serves it, by the addresses of its
// globals, so that one body serves both widths.  The body is inlined for
// each, where the compiler turns the table into direct accesses: the
// interrupt costs what two written-out copies cost.
struct block_service {
    volatile int16_t *status;
    volatile int16_t *curblock;
    hookptr volatile *handler;
    const farptr *buf;
    const farptr *blockptr;  // two
    const int16_t *history;  // samples of the prefix
    const uint16_t *ackport;
};

static const block_service service8 = {
    &current8status, &curblock_8,     &handler_8, &buf_8,
    blockptr_8,      &cyclist8length, &ack8port};
static const block_service service16 = {
    &current16status, &curblock_16,     &handler_16, &buf_16,
    blockptr_16,      &cyclist16length, &ack16port};

// Block 0 follows block 1 in time but lies before it: the end of block 1
// goes into the prefix, so that block 0 too has its past in front of it.
template <typename Sample>
static HOT_INLINE void copy_history(const block_service &w)
{
    Sample *block0 = (Sample *)far_to_near(*w.buf);
    int16_t history = *w.history;
    pc_memcpy(block0 - history, block0 + bufferlength - history,
              (size_t)history * sizeof(Sample));
}

// A finished block of one width: to the hook while the transfer runs, and
// acknowledged either way.
template <typename Sample>
static HOT_INLINE void serve_block(const block_service &w, bool running)
{
    if (running) {
        if (*w.status == STATUS_INPUT && *w.curblock == 1)
            copy_history<Sample>(w);
        hookptr hook = *w.handler;
        if (hook)
            hook(*hookstate, far_to_near(w.blockptr[*w.curblock]));
        toggleblock(w.curblock);
    }
    inportb(*w.ackport);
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
    if (pending & PENDING_8BIT)
        serve_block<uint8_t>(service8, running8);
    if (pending & PENDING_16BIT)
        serve_block<int16_t>(service16, running16);
    // Both controllers, whatever the line: a non-specific end of interrupt
    // that finds nothing in service changes nothing.
    outportb(PIC2_COMMAND, PIC_EOI);
    outportb(PIC1_COMMAND, PIC_EOI);
}
