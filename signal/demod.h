// Receive: the block hooks that turn audio into picture values, paced from
// the calibrated card rate to the host's data rate.  Each is handed the
// session's state and sample 0 of the block just filled.
#ifndef KAVIX_SIGNAL_DEMOD_H
#define KAVIX_SIGNAL_DEMOD_H

#include <stdint.h>

#include "platform/platform.h"
#include "signal/state.h"

enum { RX_BLOCK = SESSION_BLOCK };  // samples per block, as the hooks take it

void IncreaseLoc(session_state &s, int16_t &loc);

// Per-value demodulators: read the block at and before s.currentloc, leave
// the value in s.currentvalue.
void demodsample_am8(session_state &s, const void *block);
void demodsample_am16(session_state &s, const void *block);
void demodsample_fm8(session_state &s, const void *block);
void demodsample_qfm16(session_state &s);  // after processqfm16

// Frequency in Hz to value; `mode` is the receive mode, -2 choosing the
// second table.  The DOS build has it in assembly (signal/i386/getvalue.S)
// instead of getvalue.cpp.
extern "C" HOT_CALL uint8_t getvalue(int16_t f, int16_t mode);

// The frequencies behind demodsample_fm8 and demodsample_qfm16, in Hz, at
// s.currentloc (the value is getvalue of them).
int16_t fm8_frequency(const session_state &s, const void *block);
int16_t qfm16_frequency(const session_state &s);

// Quadrature FM: per-block preparation and its work slots (their layout in
// signal/qfmpasses.h); after the preparation, slot QFM_FRONT + loc holds the
// frequency in Hz read at position loc.
enum { QFM_ENTRIES = 1550, QFM_FRONT = 46, QFM_AHEAD = 7 };
struct qfm_arrays {
    int16_t slot[QFM_FRONT + QFM_ENTRIES + QFM_AHEAD];
};
extern qfm_arrays qfm;
void processqfm16(const void *block);

// The receive block hooks.
void demodam8(session_state &s, void *block);
void demodam16(session_state &s, void *block);
void demodfm8(session_state &s, void *block);
void demodqfm16(session_state &s, void *block);

#endif
