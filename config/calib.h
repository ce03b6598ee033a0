// Constants computed once at start-up from the settings and the probed card,
// so that interrupt-time code only adds, subtracts and looks up integers.
#ifndef KAVIX_CONFIG_CALIB_H
#define KAVIX_CONFIG_CALIB_H

#include <stdint.h>

extern uint16_t samplerate;     // nominal card rate, 43200 Hz, never changed
extern int32_t realsamplerate;  // calibrated card rate, tenths of Hz
extern int32_t AddPhase;        // AM carrier step, 1/10000 degree per sample
extern int16_t outsignal[360];  // 3000 * sin(k degrees), truncated

// Computes realsamplerate, AddPhase and outsignal from samplerate, corfactor
// and the width of the card's transfers (`sixteen`: 1 for 16-bit ones, which
// the card runs at another offset).  Uses floating point: start-up only.
void calibrate(int16_t sixteen);

#endif
