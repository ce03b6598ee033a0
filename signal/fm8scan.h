// The zero-crossing scan of 8-bit FM reception: the tone's frequency in Hz
// from the 50 samples up to x (x[0] the newest, x[-49] the oldest), 0 when
// they hold fewer than two crossings.  The hot part of FM reception on 8-bit
// cards, taken once per value; the DOS build has it in assembly
// (signal/i386/fm8scan.S, which takes the constants below from
// signal/i386/offsets.cpp) instead of fm8scan.cpp, held to the same values by
// the bit-exactness test of the DOS image.
#ifndef KAVIX_SIGNAL_FM8SCAN_H
#define KAVIX_SIGNAL_FM8SCAN_H

#include <stdint.h>

enum {
    FM_SCAN = 50,     // samples scanned
    ZERO_LINE = 128,  // the 8-bit samples' zero
    // Where a crossing lies, in FM_CROSSING_STEPS per sample; realsamplerate
    // counts FM_RATE_STEPS per Hz, so that crossings / 2 over span steps
    // is crossings * realsamplerate * FM_HZ_SCALE / (2 span) Hz.
    FM_CROSSING_STEPS = 100,
    FM_RATE_STEPS = 10,
    FM_HZ_SCALE = FM_CROSSING_STEPS / FM_RATE_STEPS
};
static_assert(FM_CROSSING_STEPS % FM_RATE_STEPS == 0, "FM_HZ_SCALE is exact");

extern "C" int16_t fm8_frequency_at(const uint8_t *x);

// The same frequencies for a walk through a block, whose windows overlap:
// the crossings each window's scan would confirm depend only on the runs of
// same-side samples, so one pass forward over the block finds them all, each
// window taking the ones that lie in it.  Going forward, a run is long once
// three samples in a row lie on one side; the scan back from x confirms a
// crossing at the newer end of a long run R exactly when the next long run P
// after R lies on the other side, three samples of R lie in the window
// (R's last sample at least x - FM_KEEP) and three of P do too (P's third
// sample at most x, when the pass finds the crossing).  A window's crossings
// are so the ones the pass found up to x that end at or after x - FM_KEEP;
// the first window starts the pass at its oldest sample, and so can any
// later one (the runs before a window do not change what lies in it).
//
// Two crossings' last samples lie at least 3 apart (the newer one's run is
// long), so a window keeps at most 15 of them (x - 47 ... x - 5), and a pass
// over n new samples finds at most ceil(n / 3) (each at a long run's third
// sample): with the pass restarted when it would take more than FM_SCAN new
// samples, FM_RING crossings always suffice.
enum {
    FM_KEEP = FM_SCAN - 3,  // a crossing's last sample from x back, at most
    FM_RING = 32            // crossings kept, a power of two
};
static_assert(15 + (FM_SCAN + 2) / 3 <= FM_RING,
              "the ring holds the crossings");

// The pass, by position in a block (negative in the history before it).  The
// DOS build has only fm8_walk (in assembly, with the same state in place and
// registers); these serve the Linux build's walk and the tests.
struct fm8_crossings {
    const uint8_t *samples;  // sample 0 of the block
    int16_t next;            // the next sample to take
    int16_t long_end;        // the last sample of the last long run, once ended
    int8_t last_long;        // that run's side: 1 above, -1 below, 0 none yet
    int8_t side;             // the current run's side
    int8_t run;              // its length, counted up to 3
    uint8_t head, tail;      // the crossings kept, free-running ring indices
    int16_t end[FM_RING];    // each one's last sample on the older side
    uint8_t fraction[FM_RING];  // and where it lies before the next sample
};
void fm8_crossings_start(fm8_crossings &c, const void *block, int16_t loc);
// The frequency at loc, as fm8_frequency_at gives it; loc never decreases
// from one call to the next.
int16_t fm8_crossings_frequency(fm8_crossings &c, int16_t loc);

struct session_state;
// demodfm8's walk: the value at every position the pacing steps to.
extern "C" void fm8_walk(session_state &s, const void *block);

#endif
