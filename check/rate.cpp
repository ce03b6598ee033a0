// The rate measurement: the driver's output transfer of silence, counted.
#include "check/rate.h"

#include "check/numbers.h"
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
    STALL_TICKS = 18,
    // Reads of the DMA count while waiting for it to move: a few
    // milliseconds on any PC.
    DMA_STEP_READS = 1000,
    SNAPSHOT_TRIES = 4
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

// Until the DMA controller's count moves on, for a bounded number of reads:
// some emulated cards move it in steps of a millisecond's worth of samples,
// and right after a step it tells where the transfer is.  A real card moves
// it every sample.
static void wait_for_dma_step(const sb_channel &ch)
{
    uint16_t start = dma_count(ch);
    for (uint16_t k = 0; k < DMA_STEP_READS; k++) {
        if (dma_count(ch) != start)
            return;
    }
}

// Taken right after a tick and a step of the DMA count, with the interrupts
// off only for the reads.
static snapshot take_snapshot(const sb_channel &ch, bool twice)
{
    snapshot s;
    // A tick between the reads means another try; ticks are 55 ms apart, so
    // the last of a few tries is taken as it is.
    for (int tries = 0;; tries++) {
        wait_for_dma_step(ch);
        uint32_t before = bios_tick_count();
        disable();
        uint16_t pit = pit_count();
        uint32_t blocks = blocks_done;
        int16_t current = ch.curblock;
        uint16_t count = dma_count(ch);
        enable();
        uint32_t after = bios_tick_count();
        if (before != after && tries < SNAPSHOT_TRIES)
            continue;  // a tick came between: its count is not this one's
        s.ticks = before;
        s.clocks = clocks_into_tick(pit, twice);
        s.samples = samples_moved(blocks, current, count);
        return s;
    }
}

static double clocks_between(const snapshot &a, const snapshot &b)
{
    return (double)(b.ticks - a.ticks) * PIT_CLOCKS_PER_TICK +
           (double)b.clocks - (double)a.clocks;
}

// The least-squares line through the snapshots, samples over clocks, kept
// as running means and co-moments, which lose nothing to the size of the
// counts.
struct line_fit {
    double n = 0, mean_x = 0, mean_y = 0, sxx = 0, sxy = 0, syy = 0;

    void add(double x, double y)
    {
        n += 1;
        double dx = x - mean_x;
        double dy = y - mean_y;
        mean_x += dx / n;
        mean_y += dy / n;
        sxx += dx * (x - mean_x);
        sxy += dx * (y - mean_y);
        syy += dy * (y - mean_y);
    }
    double slope() const { return sxy / sxx; }
    double slope_error() const
    {
        double residual = syy - slope() * sxy;
        if (residual < 0)
            residual = 0;
        return square_root(residual / (n - 2) / sxx);
    }
};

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
    // measurement starts on the tick after it and takes a snapshot on every
    // tick up to the last.
    uint32_t last_blocks = 0;
    uint32_t quiet = 0;
    bool running = true;
    while (running && blocks_done == 0)
        running = next_tick_running(&last_blocks, &quiet);
    uint32_t ticks = ((uint32_t)seconds * TICKS_PER_SECOND_X10 + 9) / 10;
    snapshot first = {0, 0, 0};
    snapshot last = first;
    line_fit fit;
    for (uint32_t k = 0; running && k <= ticks; k++) {
        running = next_tick_running(&last_blocks, &quiet);
        if (!running)
            break;
        last = take_snapshot(ch, pit_twice);
        if (k == 0)
            first = last;
        fit.add(clocks_between(first, last),
                (double)(last.samples - first.samples));
    }
    stop_sound();
    install_handler_8(0, session);
    install_handler_16(0, session);

    double clocks = clocks_between(first, last);
    double samples = (double)(last.samples - first.samples);
    if (!running || fit.n < 3 || clocks <= 0 || samples <= 0)
        return r;
    r.ran = true;
    r.samples = last.samples - first.samples;
    r.seconds = clocks / PIT_HZ;
    r.hz = fit.slope() * PIT_HZ;
    // Three standard errors of the fitted slope (how far the snapshots
    // scatter about the line: a card that moves its count in steps scatters
    // by them), and a sample and a timer step over the whole time.
    double step = pit_twice ? 2.0 : 1.0;
    r.error_hz = 3.0 * fit.slope_error() * PIT_HZ +
                 r.hz * (1.0 / samples + step / clocks);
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
