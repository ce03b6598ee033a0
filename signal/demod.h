// Receive: the block hooks that turn audio into picture values, paced from
// the calibrated card rate to the host's data rate.
#ifndef KAVIX_SIGNAL_DEMOD_H
#define KAVIX_SIGNAL_DEMOD_H

#include <stdint.h>

#include "signal/state.h"

enum { RX_BLOCK = SESSION_BLOCK };  // samples per block, as the hooks take it

extern int16_t currentloc;    // read position within the current block
extern uint8_t currentvalue;  // the value just demodulated
extern int32_t locfraction;   // remainder of the resampler

void IncreaseLoc(int16_t &loc);

// Per-value demodulators: read the current block at and before currentloc,
// leave the value in currentvalue.
void demodsample_am8(void);
void demodsample_am16(void);
void demodsample_fm8(void);
void demodsample_qfm16(void);

// Frequency in Hz to value; follows rxmode.  The DOS build has it in
// assembly (platform/dos/getvalue.S) instead of getvalue.cpp.
extern "C" uint8_t getvalue(int16_t f);

// The frequencies behind demodsample_fm8 and demodsample_qfm16, in Hz, at
// currentloc of the current block (the value is getvalue of them).
int16_t fm8_frequency(void);
int16_t qfm16_frequency(void);

// Quadrature FM: per-block preparation and its work arrays.
enum { QFM_ENTRIES = 1550 };
extern int16_t ich[QFM_ENTRIES], qch[QFM_ENTRIES];
extern int16_t ichdt[QFM_ENTRIES], qchdt[QFM_ENTRIES];
extern int16_t ampl[QFM_ENTRIES], freq[QFM_ENTRIES];
void processqfm16(void);

// The receive block hooks.
void demodam8(void);
void demodam16(void);
void demodfm8(void);
void demodqfm16(void);

#endif
