// Zero-crossing FM reception (8-bit): the tone's frequency from the zero
// crossings in the 50 samples up to the read position.  A side of the zero
// line counts only after three samples in a row, so noise around the line
// makes no crossings; the newest and the oldest crossing are placed to a
// hundredth of a sample by linear interpolation.
#include "signal/demod.h"

#include "signal/fm8scan.h"
#include "signal/rxblock.h"

int16_t fm8_frequency(void)
{
    return fm8_frequency_at(rxblock8 + currentloc);
}

static uint8_t fm8_at(int16_t loc)
{
    return getvalue(fm8_frequency_at(rxblock8 + loc));
}

void demodsample_fm8(void)
{
    currentvalue = fm8_at(currentloc);
}

void demodfm8(void)
{
    bind_rxblock8();
    rx_walk_values(fm8_at);
}
