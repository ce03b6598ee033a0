// AM reception: the value is the strength of the tone in the 18 samples up
// to the read position, three times their mean absolute deviation about
// their own mean (so a DC offset does not count), clipped at 255.
#include "signal/demod.h"

#include "signal/amvalue.h"
#include "signal/rxblock.h"

static HOT_CALL uint8_t am8_at(int16_t loc, const rx_block &b)
{
    return am_value8((const uint8_t *)b.samples + loc - (AM_WINDOW - 1));
}

static HOT_CALL uint8_t am16_at(int16_t loc, const rx_block &b)
{
    return am_value16((const int16_t *)b.samples + loc - (AM_WINDOW - 1));
}

void demodsample_am8(session_state &s, const void *block)
{
    rx_block b = {block, s.rxmode};
    s.currentvalue = am8_at(s.currentloc, b);
}

void demodsample_am16(session_state &s, const void *block)
{
    rx_block b = {block, s.rxmode};
    s.currentvalue = am16_at(s.currentloc, b);
}

void demodam8(session_state &s, void *block)
{
    rx_walk_values(s, block, am8_at);
}

void demodam16(session_state &s, void *block)
{
    rx_walk_values(s, block, am16_at);
}
