// The block hooks in their plain form, with their own state, for the
// equivalence test.
#ifndef KAVIX_TESTS_SIGNAL_REFERENCE_HOOKS_H
#define KAVIX_TESTS_SIGNAL_REFERENCE_HOOKS_H

#include <stdint.h>

#include "signal/demod.h"

namespace ref {

extern int16_t currentloc;
extern uint8_t currentvalue;
extern int32_t locfraction;
extern int32_t locpending;
extern int32_t txphase;
extern int32_t txphase1;
extern uint8_t txvalue;  // the value in progress
extern int16_t ich[QFM_ENTRIES], qch[QFM_ENTRIES];
extern int16_t ichdt[QFM_ENTRIES], qchdt[QFM_ENTRIES];
extern int16_t ampl[QFM_ENTRIES], freq[QFM_ENTRIES];

void demodam8(session_state &s, void *block);
void demodam16(session_state &s, void *block);
void demodfm8(session_state &s, void *block);
void demodqfm16(session_state &s, void *block);
void modam16(session_state &s, void *block);
void modam8(session_state &s, void *block);
void modfm16(session_state &s, void *block);
void modfm8(session_state &s, void *block);

}  // namespace ref

#endif
