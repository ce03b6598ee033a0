// This PC's speed for each of the driver's block hooks: the share of a
// block period each takes on a synthetic block of its mode's signal, timed
// by the PC's timer.  Information: a mode that does not fit fails nothing.
#ifndef KAVIX_CHECK_SPEED_H
#define KAVIX_CHECK_SPEED_H

// Times every hook and prints a line for each with its share and verdict.
// About a second of the PC's time per mode.
void report_speed(void);

#endif
