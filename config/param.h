// Option scanning and the BLASTER variable.
#ifndef KAVIX_CONFIG_PARAM_H
#define KAVIX_CONFIG_PARAM_H

#include <stdint.h>

// The rest of the first argument that begins with `option` (letters compared
// without regard to case), upper-cased; null when none does.  The text lives
// in one scratch copy that the next call overwrites.
char *scanparameters(const char *option);

// The number after the first occurrence of `letter` in `value`, in `base`;
// -1 when value is null or the letter does not occur.
int16_t search_setting(const char *value, char letter, int16_t base);

// Reads A, I, D and H from BLASTER into the four targets; always writes all.
void getsettings(uint16_t *port, uint8_t *irq, uint8_t *dma, uint8_t *highdma);

#endif
