// Byte-wide access to the card's DSP and mixer.
#ifndef KAVIX_SB_DSP_H
#define KAVIX_SB_DSP_H

#include <stdint.h>

#include "sb/card.h"
#include "sb/sbregs.h"

// A DSP that stops answering must not hold the PC: each wait for a status
// bit gives up after this many reads of the status port.
enum { DSP_WAIT_READS = 100000 };

void write_dsp(int16_t value);
int16_t read_dsp(void);  // 0 when the DSP does not answer
int16_t read_mixer(int16_t reg);
int16_t reset_dsp(void);  // 1 when the DSP answered the reset
uint8_t time_constant(uint16_t rate);
void set_rate(uint16_t rate);
// The block interrupts the card shows pending, as PENDING_8BIT and
// PENDING_16BIT: both, or neither, when a glitch says so.
uint8_t pending_blocks(void);

#endif
