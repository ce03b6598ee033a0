// The start-up report with the card probe and the calibration.
#ifndef KAVIX_STARTUP_STATUS_H
#define KAVIX_STARTUP_STATUS_H

#include <stdint.h>

// Prints the settings, checks that a serial port answers at the keying port,
// probes the card and, when it answers and is set up as the settings say,
// runs the calibration.  1 when the card is ready; 0 when it is not or the
// keying port is refused (then before any card port is touched), after the
// failure line, with the calibration not run: the caller cleans up.
int16_t printsbstatus(void);

#endif
