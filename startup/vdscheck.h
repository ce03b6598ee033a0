// The install's check that the card's DMA will reach the driver's storage
// under a V86 memory manager, so that a driver loaded high is refused rather
// than installed to record into, and play from, memory that is not its own.
#ifndef KAVIX_STARTUP_VDSCHECK_H
#define KAVIX_STARTUP_VDSCHECK_H

#include <stdint.h>

// On a card that init_sb has just set up, for the 8-bit channel sessions
// use.  In real mode, and in V86 mode for a driver in conventional memory
// without VDS, there is nothing to check.  In V86 mode with VDS the receive
// and the transmit regions are each locked once and given back.  Without
// VDS in upper memory, or where one of them locks at no placement, prints
// the one message that says to load the driver low or to give the memory
// manager VDS, and returns 0.
int16_t check_dma_memory(int16_t dma8);

#endif
