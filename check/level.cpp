// The input level: the driver's receive transfer with a hook that keeps
// the peak and the sum of squares of every sample.
#include "check/level.h"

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
    TICKS_PER_SECOND_X10 = 182,
    STALL_TICKS = 18,  // no block for about a second: nothing recorded
    // Below this peak (in 16-bit steps) the input counts as silence: the
    // card's own noise on a line input with nothing connected stays well
    // under it.
    SILENT_PEAK = 8
};

// The levels of the demodulators' windows, peak in dB below full scale:
// the quadrature demodulator (16-bit) reads right only within a few dB of
// -30 dBFS, an amplitude of about 1000, and collapses below -33; the
// zero-crossing one (8-bit) reads best loud, down to -9 dBFS, short of
// clipping.
struct level_window {
    const char *demodulator;
    double lowest, highest, best;  // dBFS
};
static const level_window QUADRATURE = {"quadrature FM (16-bit)", -33.0, -27.0,
                                        -30.0};
static const level_window ZERO_CROSSING = {"zero-crossing FM (8-bit)", -9.0,
                                           -1.0, -5.0};

// Kept by the hook in the card's interrupt: integers only.  Samples in
// 16-bit steps.
struct level_sums {
    int16_t lowest, highest;
    int64_t sum;
    uint64_t squares;
    uint32_t samples;
    uint32_t blocks;
};
static level_sums sums;

template <typename Sample>
static void add_block(const Sample *p, int32_t offset, int16_t scale)
{
    level_sums s = sums;
    for (uint16_t n = 0; n < card.blocklength; n++) {
        int16_t v = (int16_t)(((int32_t)p[n] - offset) * scale);
        if (v < s.lowest)
            s.lowest = v;
        if (v > s.highest)
            s.highest = v;
        s.sum += v;
        s.squares += (uint32_t)((int32_t)v * v);
    }
    s.samples += card.blocklength;
    s.blocks++;
    sums = s;
}

static void level_block16(session_state &, void *block)
{
    add_block((const int16_t *)block, 0, 1);
}

// 8-bit samples scaled to 16-bit steps, as the 8-bit transfer takes them.
static void level_block8(session_state &, void *block)
{
    add_block((const uint8_t *)block, 128, 256);
}

// The recording; false when no block came.
static bool record(uint16_t seconds)
{
    sums.lowest = 32767;
    sums.highest = -32768;
    sums.sum = 0;
    sums.squares = 0;
    sums.samples = 0;
    sums.blocks = 0;
    if (!init_sb((int16_t)SBPort, SBIRQNumber, SBDMA, SBHighDMA, samplerate))
        return false;
    bool sixteen = card.use16bit == 1;
    set_blocklength(SESSION_BLOCK);
    get_buffers(SESSION_RX_HISTORY, SESSION_RX_HISTORY);
    if (card.buffers_ready != 1)
        return false;
    if (sixteen) {
        install_handler_16(level_block16, session);
        start_input16();
    } else {
        install_handler_8(level_block8, session);
        start_input8();
    }
    uint32_t ticks = ((uint32_t)seconds * TICKS_PER_SECOND_X10 + 9) / 10;
    uint32_t quiet = 0;
    uint32_t seen = 0;
    for (uint32_t k = 0; k < ticks && quiet < STALL_TICKS; k++) {
        uint32_t before = bios_tick_count();
        if (wait_for_tick(2) == before)
            break;  // the PC's timer does not tick
        disable();
        uint32_t blocks = sums.blocks;
        enable();
        quiet = blocks == seen ? quiet + 1 : 0;
        seen = blocks;
    }
    stop_sound();
    install_handler_8(0, session);
    install_handler_16(0, session);
    return sums.blocks > 0;
}

void report_level(uint16_t seconds)
{
    pc_printf("\nInput level, recording %u s as a receive session does ...\n",
              (unsigned)seconds);
    if (!card.can_receive) {
        pc_printf("This card cannot receive at KAVIX's rate: no input "
                  "level.\n");
        return;
    }
    if (!record(seconds)) {
        pc_printf("The card recorded nothing (DOSBox, for one, does not "
                  "record).\n");
        return;
    }
    // The width the recording ran in is the one KAVIX will use.
    const level_window &w = card.use16bit == 1 ? QUADRATURE : ZERO_CROSSING;
    if (sums.highest - sums.lowest < 2 * SILENT_PEAK) {
        pc_printf("The input is silent: is the radio connected, and the "
                  "mixer's input on?\n");
        return;
    }
    // About the mean, which a card's input may be offset by.
    double n = (double)sums.samples;
    double mean = (double)sums.sum / n;
    double rms = square_root((double)sums.squares / n - mean * mean);
    double high = (double)sums.highest - mean;
    double low = mean - (double)sums.lowest;
    double peak = high > low ? high : low;
    double peak_db = decibels(peak / 32768.0);
    double rms_db = decibels(rms / 32768.0);
    pc_printf("Peak %.0f (%.1f dBFS), RMS %.0f (%.1f dBFS).\n", peak, peak_db,
              rms, rms_db);
    double change = w.best - peak_db;
    if (peak_db >= w.lowest && peak_db <= w.highest) {
        pc_printf("Inside the window of the %s demodulator (peak %.0f to "
                  "%.0f dBFS).\n",
                  w.demodulator, w.lowest, w.highest);
        return;
    }
    pc_printf("Outside the window of the %s demodulator (peak %.0f to %.0f "
              "dBFS):\n",
              w.demodulator, w.lowest, w.highest);
    pc_printf("%s the mixer's input gain by %.0f dB.\n",
              change > 0 ? "raise" : "lower", change > 0 ? change : -change);
}
