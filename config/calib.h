// Constants computed once at start-up from the settings and the probed card,
// so that interrupt-time code only adds, subtracts and looks up integers.
#ifndef KAVIX_CONFIG_CALIB_H
#define KAVIX_CONFIG_CALIB_H

#include <stdint.h>

extern uint16_t samplerate;     // nominal card rate, 43200 Hz, never changed
extern int32_t realsamplerate;  // calibrated card rate, tenths of Hz
extern int32_t AddPhase;        // AM carrier step, 1/10000 degree per sample

// The sine table, 3000 * sin(k degrees) truncated, as the steps from one
// entry to the next (from 0 before entry 0): no step exceeds 53, so the
// table stays resident in half the bytes, and the transmit start makes the
// full table from it (sine_from_steps) where only a transmission needs it.
extern int8_t outsignal_steps[360];
void sine_from_steps(int16_t table[360]);

// Computes realsamplerate, AddPhase and outsignal_steps from samplerate,
// corfactor and the width of the card's transfers (`sixteen`: 1 for 16-bit
// ones, which the card runs at another offset).  Uses floating point:
// start-up only.
void calibrate(int16_t sixteen);

#endif
