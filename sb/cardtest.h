// The card's side of the start-up's check of its interrupt line and DMA
// channels against the settings: raising a test interrupt and running a
// short test transfer.  Start-up only: nothing resident calls them.
#ifndef KAVIX_SB_CARDTEST_H
#define KAVIX_SB_CARDTEST_H

#include <stdint.h>

// Reads both acknowledge ports (the 16-bit one from DSP 4 on), so that no
// interrupt of the card is left pending.
void acknowledge_card(void);

// Asks the DSP for an 8-bit (wide: 16-bit, DSP 4 only) interrupt.
void raise_test_interrupt(bool wide);

// Runs a short single-cycle output of silence, 8-bit (wide: 16-bit, DSP 4
// only), with every DMA channel a card can use for it (0, 1, 3 or 5, 6, 7)
// set up to serve it, and watches their count registers for a bounded
// time.  Returns the channel that moved, `configured` when that one did, or
// -1 when none did.  Every channel it set up is masked again, the DSP is
// reset and nothing of the card is left pending.
int16_t test_transfer_channel(int16_t configured, bool wide);

#endif
