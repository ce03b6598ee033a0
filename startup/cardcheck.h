// The install's check of the card's interrupt line and DMA channels against
// the settings, so that a card set up otherwise than the settings say is
// refused instead of installed to deliver nothing.
#ifndef KAVIX_STARTUP_CARDCHECK_H
#define KAVIX_STARTUP_CARDCHECK_H

#include <stdint.h>

// Checks the card that init_sb has just set up against these settings (the
// line as configured, 2 meaning 9; the 8-bit channel sessions use; the
// 16-bit one, used when the card transfers 16-bit samples).  A DSP 4 card
// answers from its mixer's select registers; earlier cards, and those whose
// registers are missing, by a test interrupt and a test transfer.  Prints
// one line for each thing that could not be checked, and on a mismatch the
// one message that names what the card answered and what the settings say.
// 0 on a mismatch; an inconclusive test never refuses.  Vectors, masks and
// DMA channels are left as init_sb left them, the card idle at its rate.
int16_t check_card_settings(int16_t irq, int16_t dma8, int16_t dma16);

#endif
