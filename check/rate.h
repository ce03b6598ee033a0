// The card's real sampling rate: the driver's own output transfer of
// silence, its samples counted by the block interrupts and the DMA
// controller's count register, timed against the PC's timer.
#ifndef KAVIX_CHECK_RATE_H
#define KAVIX_CHECK_RATE_H

#include <stdint.h>

struct rate_result {
    bool ran;          // the transfer ran from the first tick to the last
    double hz;         // the measured rate
    double error_hz;   // its uncertainty: three standard errors of the line
                       // fitted through the snapshots, and a sample and a
                       // timer step over the whole time
    uint32_t samples;  // counted from the first snapshot to the last
    double seconds;    // by the PC's timer
};

// Runs the output transfer of silence of one width (`sixteen`: on the 16-bit
// channel) on the card as the settings give it, for at least `seconds` of
// the PC's time (ends on BIOS ticks), and stops it.  Nothing is keyed.  Not
// ran when the card could not be set up or its block interrupts stopped
// (none for a second).
rate_result measure_rate(bool sixteen, uint16_t seconds, bool pit_twice);

// The correction (-c) that makes KAVIX's calibrated rate for this width the
// measured one, by the driver's own calibration.  Clamped to what -c takes.
int16_t correction_for(double hz, bool sixteen);

#endif
