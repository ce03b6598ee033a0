// What the receive hooks share: the block being demodulated, as a near
// pointer fixed once per block, and the walk of the read position through it.
#ifndef KAVIX_DSP_RXBLOCK_H
#define KAVIX_DSP_RXBLOCK_H

#include <stdint.h>

// Sample 0 of the block the card has just filled; the history lies at
// negative indices in front of it.
extern const uint8_t *rxblock8;
extern const int16_t *rxblock16;

// Point rxblock8 / rxblock16 at blockptr_8[curblock_8] / blockptr_16[curblock_16].
void bind_rxblock8(void);
void bind_rxblock16(void);

// Whole samples of a value step that did not fit into currentloc; zero for
// every step the 16-bit read position can hold.
extern int32_t locpending;

// The value loop every receive hook runs over its block: one value per
// position of currentloc, queued, then the carry into the next block.
void rx_walk_block(void (*demodsample)(void));

#endif
