/*
 * Storage only; the signature's eleven characters fill its array, leaving no terminator.
 */
#include "core/sbintr.h"

uint8_t ptsrname[17];
int16_t rxmode = 0;
const char kavix_signature[11] = {'X', 'R', '5', 'T', 'Q', '-',
                                  'V', 'O', 'R', 'D', 'A'};
