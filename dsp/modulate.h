// Transmit: the block hooks that turn queued values into audio.
#ifndef KAVIX_DSP_MODULATE_H
#define KAVIX_DSP_MODULATE_H

void modam16(void);
void modam8(void);
void modfm16(void);
void modfm8(void);

#endif
