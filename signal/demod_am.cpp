// AM reception: the value is the strength of the tone in the 18 samples up
// to the read position, three times their mean absolute deviation about
// their own mean (so a DC offset does not count), clipped at 255.
#include "signal/demod.h"

#include "signal/amvalue.h"
#include "signal/rxblock.h"

static uint8_t am8_at(int16_t loc)
{
    return am_value8(rxblock8 + loc - (AM_WINDOW - 1));
}

static uint8_t am16_at(int16_t loc)
{
    return am_value16(rxblock16 + loc - (AM_WINDOW - 1));
}

void demodsample_am8(void)
{
    currentvalue = am8_at(currentloc);
}

void demodsample_am16(void)
{
    currentvalue = am16_at(currentloc);
}

void demodam8(void)
{
    bind_rxblock8();
    rx_walk_values(am8_at);
}

void demodam16(void)
{
    bind_rxblock16();
    rx_walk_values(am16_at);
}
