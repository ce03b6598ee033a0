// KVCHECK, the foreground program that checks the card and the PC for
// KAVIX: it reads the settings as KAVIX does, checks the card's IRQ and DMA
// channels as the install does, measures the card's real sampling rate
// against the PC's timer and prints the -c that makes KAVIX's calibrated
// rate equal to it.  Never resident; everything as found on exit.
#ifndef KAVIX_CHECK_KVCHECK_H
#define KAVIX_CHECK_KVCHECK_H

#include <stdint.h>

// The program.  DOS starts it as main; the Linux build compiles
// check/kvcheck.cpp with main renamed kvcheck_main (CMakeLists.txt), as it
// does KAVIX's, so that tests run it by that name (sim::run_program).
int kvcheck_main(int argc, char **argv);

// Exit codes: every check of the card passed; one failed (named in the last
// line); the command line was not understood.
enum { KVCHECK_PASSED = 0, KVCHECK_FAILED = 1, KVCHECK_USAGE = 2 };

#endif
