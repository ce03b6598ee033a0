// The start-up report with the card probe and the calibration.
#ifndef KAVIX_CONFIG_STATUS_H
#define KAVIX_CONFIG_STATUS_H

// Prints the settings, probes the card and runs the calibration.  Returns
// only when the card is ready; otherwise prints the failure, sets the host's
// vector back and ends the program with exit code 1.
void printsbstatus(void);

#endif
