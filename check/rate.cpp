// The rate measurement: the driver's output transfer of silence, counted.
#include "check/rate.h"

#include "check/pctimer.h"
#include "config/calib.h"
#include "config/settings.h"
#include "session/session.h"
#include "platform/platform.h"
#include "sb/buffers.h"
#include "sb/card.h"
#include "sb/setup.h"

enum {
    NO_16BIT_CHANNEL = 8,  // as -h8: the card transfers 8-bit samples
    TICKS_PER_SECOND_X10 = 182,
    // The longest gap between two block interrupts that counts as running:
    // a block lasts 35 ms at the driver's rate.
    STALL_TICKS = 18
};

static volatile uint32_t blocks_done;

// The block hook of the measurement: the blocks stay silence, as
// get_buffers filled them.
static void count_block(session_state &, void *)
{
    blocks_done = blocks_done + 1;
}

static uint16_t dma_count(const sb_channel &ch)
{
    outportb(ch.clrptrport(), 0);
    uint8_t low = inportb(ch.countport());
    uint8_t high = inportb(ch.countport());
    return (uint16_t)(low | high << 8);
}

struct snapshot {
    uint32_t ticks;
    uint32_t clocks;   // into the tick
    uint32_t samples;  // since the transfer began
};

// The samples the transfer has moved, from the blocks the hook counted and
// the place of the DMA in the ring.  A block the card has finished whose
// interrupt has not been served yet shows as the DMA beyond the block the
// handler expects.
static uint32_t samples_moved(uint32_t blocks, int16_t current, uint16_t count)
{
    uint32_t ring = card.bufferlength;
    uint32_t length = card.blocklength;
    uint32_t place = (ring - 1 - count + ring) % ring;
    uint32_t start = (uint32_t)current * length;
    uint32_t into = (place + ring - start) % ring;
    return blocks * length + into;
}

// Taken right after a tick, with the interrupts off only for the reads.
static snapshot take_snapshot(const sb_channel &ch, bool twice)
{
    snapshot s;
    for (;;) {
        uint32_t before = bios_tick_count();
        disable();
        uint16_t pit = pit_count();
        uint32_t blocks = blocks_done;
        int16_t current = ch.curblock;
        uint16_t count = dma_count(ch);
        enable();
        uint32_t after = bios_tick_count();
        if (before != after)
            continue;  // a tick came between: its count is not this one's
        s.ticks = before;
        s.clocks = clocks_into_tick(pit, twice);
        s.samples = samples_moved(blocks, current, count);
        return s;
    }
}

// Waits for the next tick while the blocks keep coming; false when they
// stopped for STALL_TICKS ticks.
static bool next_tick_running(uint32_t *last_blocks, uint32_t *quiet_ticks)
{
    uint32_t before = bios_tick_count();
    if (wait_for_tick(2) == before)
        return false;  // the PC's timer does not tick
    uint32_t blocks = blocks_done;
    if (blocks == *last_blocks) {
        if (++*quiet_ticks >= STALL_TICKS)
            return false;
    } else {
        *quiet_ticks = 0;
    }
    *last_blocks = blocks;
    return true;
}

rate_result measure_rate(bool sixteen, uint16_t seconds, bool pit_twice)
{
    rate_result r;
    r.ran = false;
    r.hz = 0;
    r.error_hz = 0;
    r.samples = 0;
    r.seconds = 0;
    int16_t dma16 = sixteen ? (int16_t)SBHighDMA : (int16_t)NO_16BIT_CHANNEL;
    if (!init_sb((int16_t)SBPort, SBIRQNumber, SBDMA, dma16, samplerate))
        return r;
    set_blocklength(SESSION_BLOCK);
    get_buffers(SESSION_TX_HISTORY, SESSION_TX_HISTORY);
    if (card.buffers_ready != 1)
        return r;
    blocks_done = 0;
    sb_channel &ch = sixteen ? card.ch16 : card.ch8;
    if (sixteen) {
        install_handler_16(count_block, session);
        start_output16();
    } else {
        install_handler_8(count_block, session);
        start_output8();
    }

    // The first block's interrupt shows that the transfer runs; the
    // measurement starts on the tick after it.
    uint32_t last_blocks = 0;
    uint32_t quiet = 0;
    bool running = true;
    while (running && blocks_done == 0)
        running = next_tick_running(&last_blocks, &quiet);
    snapshot first = {0, 0, 0};
    if (running) {
        running = next_tick_running(&last_blocks, &quiet);
        first = take_snapshot(ch, pit_twice);
    }
    uint32_t ticks = ((uint32_t)seconds * TICKS_PER_SECOND_X10 + 9) / 10;
    for (uint32_t k = 0; running && k < ticks; k++)
        running = next_tick_running(&last_blocks, &quiet);
    snapshot last = running ? take_snapshot(ch, pit_twice) : first;
    stop_sound();
    install_handler_8(0, session);
    install_handler_16(0, session);
    if (!running)
        return r;

    double clocks = (double)(last.ticks - first.ticks) * PIT_CLOCKS_PER_TICK +
                    (double)last.clocks - (double)first.clocks;
    double samples = (double)(last.samples - first.samples);
    if (clocks <= 0 || samples <= 0)
        return r;
    r.ran = true;
    r.samples = last.samples - first.samples;
    r.seconds = clocks / PIT_HZ;
    r.hz = samples / r.seconds;
    double step = pit_twice ? 2.0 : 1.0;
    r.error_hz = r.hz * (2.0 / samples + 2.0 * step / clocks);
    return r;
}

int16_t correction_for(double hz, bool sixteen)
{
    // KAVIX's rate with no correction, in tenths of Hz, from its own code;
    // the correction is what the measured rate adds to it.
    int16_t kept = corfactor;
    corfactor = 0;
    calibrate(sixteen ? 1 : 0);
    int32_t uncorrected = realsamplerate;
    corfactor = kept;
    double tenths = hz * 10.0 + 0.5;
    int32_t measured = (int32_t)tenths;
    int32_t c = measured - uncorrected;
    if (c > 32767)
        c = 32767;
    if (c < -32768)
        c = -32768;
    return (int16_t)c;
}
