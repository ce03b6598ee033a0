// The block hooks timed on this PC.
#include "check/speed.h"

#include "check/pctimer.h"
#include "config/calib.h"
#include "signal/demod.h"
#include "signal/modulate.h"
#include "signal/queue.h"
#include "session/session.h"
#include "platform/platform.h"
#include "sb/buffers.h"
#include "sb/card.h"

enum {
    // Each mode is timed over this many ticks (about a second), or, on a PC
    // that runs this many blocks sooner, up to the next tick after them.
    SPEED_TICKS = 18,
    QUICK_CALLS = 200,
    MOST_CALLS = 60000,
    HISTORY = SESSION_RX_HISTORY,
    RX_RATE10 = 48000,  // 4800 values per second, the fastest picture rate
    TX_RATE10 = 48000,
    // The share above which a mode leaves the PC too little for the rest
    // (the host program, DOS, the other interrupts).
    TIGHT_PERCENT = 80
};

struct speed_mode {
    const char *name;
    hookptr hook;
    bool sixteen;
    bool receive;
};

static const speed_mode MODES[] = {
    {"receive, quadrature FM (16-bit)", demodqfm16, true, true},
    {"receive, AM (16-bit)", demodam16, true, true},
    {"receive, zero-crossing FM (-h8, 8-bit)", demodfm8, false, true},
    {"receive, AM (-h8, 8-bit)", demodam8, false, true},
    {"transmit, FM (16-bit)", modfm16, true, false},
    {"transmit, AM (-a, 16-bit)", modam16, true, false},
    {"transmit, FM (-h8, 8-bit)", modfm8, false, false},
    {"transmit, AM (-a -h8, 8-bit)", modam8, false, false},
};

// Both blocks of a width behind a history, in the transfer storage as a
// receive session lays them out, filled with a 1900 Hz tone at the level
// the demodulators are made for (an amplitude of 1000 for 16-bit samples,
// 100 for 8-bit ones).
static void synthetic_blocks(sb_channel &ch, bool sixteen)
{
    uint16_t width = sixteen ? 2 : 1;
    ch.cyclistlength = HISTORY;
    for (int16_t b = 0; b < 2; b++) {
        uint16_t at = (uint16_t)(width * (HISTORY + b * SESSION_BLOCK));
        ch.block[b] = mem_8 + at;
        ch.blockptr[b] = far_add(far_from_near(mem_8), at);
    }
    for (int32_t n = -HISTORY; n < 2 * SESSION_BLOCK; n++) {
        double s =
            pc_sin(2.0 * 3.14159265358979323846 * 1900.0 * (double)n / 43200.0);
        if (sixteen)
            ((int16_t *)ch.block[0])[n] = (int16_t)(1000.0 * s);
        else
            ((uint8_t *)ch.block[0])[n] = (uint8_t)(128 + (int16_t)(100 * s));
    }
}

static void prepare(const speed_mode &m)
{
    card.use16bit = m.sixteen ? 1 : 0;
    calibrate(card.use16bit);
    prepare_tx_tables();
    reset_session_state();
    session.rxmode = 1;
    session.datarate10 = m.receive ? RX_RATE10 : TX_RATE10;
    synthetic_blocks(m.sixteen ? card.ch16 : card.ch8, m.sixteen);
    for (int16_t i = 0; i < QUEUE_SLOTS; i++)
        session.queue.aqueue[i] = (uint8_t)(i % 64);
}

// One block as the card's interrupt hands it.  The interrupts stay on,
// which no card's interrupt uses meanwhile, so that the BIOS counts every
// tick of a block that takes longer than one.
static void run_block(const speed_mode &m, int16_t b)
{
    sb_channel &ch = m.sixteen ? card.ch16 : card.ch8;
    ch.curblock = b;
    if (!m.receive)  // full: every value of the block synthesised
        session.queue.tail = (int16_t)((session.queue.head + 1) % QUEUE_SLOTS);
    m.hook(session, ch.block[b]);
    if (m.receive)
        reset_queue(session.queue);
}

// Microseconds per block, or -1 when the PC's timer did not move.  From one
// tick to a later one, counting the blocks run between them.
static double block_microseconds(const speed_mode &m)
{
    uint32_t start = wait_for_tick(2);
    uint16_t count_at_start = pit_count();
    uint32_t previous = start;
    uint32_t now = start;
    uint32_t calls = 0;
    for (; calls < MOST_CALLS; calls++) {
        run_block(m, (int16_t)(calls & 1));
        now = bios_tick_count();
        if (now - start >= SPEED_TICKS)
            break;
        if (calls + 1 >= QUICK_CALLS) {
            if (now != previous)
                break;  // a tick just came: the time is whole ticks
            if (now == start && pit_count() == count_at_start)
                return -1;  // the timer stands still
        }
        previous = now;
    }
    if (now == start)
        return -1;
    return (double)(now - start) * PIT_CLOCKS_PER_TICK * 1e6 / PIT_HZ /
           (double)(calls + 1);
}

void report_speed(void)
{
    double period_us = (double)SESSION_BLOCK * 1e6 / (double)samplerate;
    int16_t use16bit = card.use16bit;
    pc_printf("\nThis PC's speed: the share of a block (%.1f ms) each mode "
              "takes\n",
              period_us / 1000.0);
    for (const speed_mode &m : MODES) {
        prepare(m);
        double us = block_microseconds(m);
        if (us < 0) {
            pc_printf("    %-40s not timed: the PC's timer stands still\n",
                      m.name);
            continue;
        }
        double percent = us * 100.0 / period_us;
        const char *verdict = percent >= 100             ? "does not fit"
                              : percent >= TIGHT_PERCENT ? "fits, just"
                                                         : "fits";
        pc_printf("    %-40s %5.0f %%  %s\n", m.name, percent, verdict);
    }
    pc_printf("A mode that does not fit loses values; %d %% and more leaves "
              "the host\nprogram little time.\n",
              TIGHT_PERCENT);
    card.use16bit = use16bit;
    calibrate(use16bit);
}
