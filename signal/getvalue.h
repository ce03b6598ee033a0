// Frequency to picture value, shared by both FM demodulators.  The first
// table maps 1500 ... 2300 Hz linearly onto 0 ... 255; the second (receive
// mode -2) keeps 0, 1 and 2 for the sync bands around 1200, 1300 and 1100 Hz
// and gives every other frequency a value with both low bits set.  Inline
// for the demodulators, which take one per value.
#ifndef KAVIX_SIGNAL_GETVALUE_H
#define KAVIX_SIGNAL_GETVALUE_H

#include <stdint.h>

#include "platform/platform.h"

enum { SECOND_TABLE_MODE = -2 };  // rxmode of the second value table

HOT_INLINE uint8_t getvalue_inline(int16_t f, int16_t mode)
{
    if (mode != SECOND_TABLE_MODE) {
        if (f < 1500)
            return 0;
        if (f >= 2300)
            return 255;
        return (uint8_t)((int16_t)(8 * f - 12000) / 25);
    }
    if (f <= 1050)
        return 3;
    if (f <= 1150)
        return 2;
    if (f <= 1250)
        return 0;
    if (f <= 1350)
        return 1;
    if (f <= 1500)
        return 3;
    if (f < 2300)
        return (uint8_t)((int16_t)((f - 1500) / 13) * 4 + 3);
    return 255;
}

#endif
