// Frequency to picture value, shared by both FM demodulators.  The first
// table maps 1500 ... 2300 Hz linearly onto 0 ... 255; the second (receive
// mode -2) keeps 0, 1 and 2 for the sync bands around 1200, 1300 and 1100 Hz
// and gives every other frequency a value with both low bits set.  Inline
// for the demodulators, which take one per value.  The DOS build's twin
// (signal/i386/getvalue.S) takes the constants below from
// signal/i386/offsets.cpp.
#ifndef KAVIX_SIGNAL_GETVALUE_H
#define KAVIX_SIGNAL_GETVALUE_H

#include <stdint.h>

#include "platform/platform.h"

enum {
    SECOND_TABLE_MODE = -2,  // rxmode of the second value table

    // The picture band, in both tables: from PICTURE_LOW_HZ (exclusive in
    // the second table) to below PICTURE_HIGH_HZ; from there on the value is
    // PICTURE_VALUE_MAX.
    PICTURE_LOW_HZ = 1500,
    PICTURE_HIGH_HZ = 2300,
    PICTURE_VALUE_MAX = 255,
    // The first table's value: PICTURE_SCALE (f - PICTURE_LOW_HZ) /
    // PICTURE_DIVISOR, 0 below the band.
    PICTURE_SCALE = 8,
    PICTURE_DIVISOR = 25,

    // The second table: the sync bands, each up to and including its upper
    // bound, above SYNC_BANDS_FROM_HZ ...
    SYNC_BANDS_FROM_HZ = 1050,
    SYNC_1100_TO_HZ = 1150,
    SYNC_1200_TO_HZ = 1250,
    SYNC_1300_TO_HZ = 1350,
    SYNC_1100_VALUE = 2,
    SYNC_1200_VALUE = 0,
    SYNC_1300_VALUE = 1,
    // ... NOT_SYNC (both low bits set) outside them up to the picture band,
    // and in the band NOT_SYNC plus SECOND_STEP_VALUE per SECOND_STEP_HZ
    // above PICTURE_LOW_HZ.
    NOT_SYNC = 3,
    SECOND_STEP_HZ = 13,
    SECOND_STEP_VALUE = 4
};

HOT_INLINE uint8_t getvalue_inline(int16_t f, int16_t mode)
{
    if (mode != SECOND_TABLE_MODE) {
        if (f < PICTURE_LOW_HZ)
            return 0;
        if (f >= PICTURE_HIGH_HZ)
            return PICTURE_VALUE_MAX;
        return (uint8_t)((int16_t)(PICTURE_SCALE * f -
                                   PICTURE_SCALE * PICTURE_LOW_HZ) /
                         PICTURE_DIVISOR);
    }
    if (f <= SYNC_BANDS_FROM_HZ)
        return NOT_SYNC;
    if (f <= SYNC_1100_TO_HZ)
        return SYNC_1100_VALUE;
    if (f <= SYNC_1200_TO_HZ)
        return SYNC_1200_VALUE;
    if (f <= SYNC_1300_TO_HZ)
        return SYNC_1300_VALUE;
    if (f <= PICTURE_LOW_HZ)
        return NOT_SYNC;
    if (f < PICTURE_HIGH_HZ)
        return (uint8_t)((int16_t)((f - PICTURE_LOW_HZ) / SECOND_STEP_HZ) *
                             SECOND_STEP_VALUE +
                         NOT_SYNC);
    return PICTURE_VALUE_MAX;
}

#endif
