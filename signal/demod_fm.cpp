// Zero-crossing FM reception (8-bit): the tone's frequency from the zero
// crossings in the 50 samples up to the read position.  A side of the zero
// line counts only after three samples in a row, so noise around the line
// makes no crossings; the newest and the oldest crossing are placed to a
// hundredth of a sample by linear interpolation.  A block's walk finds the
// crossings in one pass forward (fm8_walk), a single value scans back.
#include "signal/demod.h"

#include "signal/fm8scan.h"
#include "signal/rxblock.h"

int16_t fm8_frequency(const session_state &s, const void *block)
{
    return fm8_frequency_at((const uint8_t *)block + s.currentloc);
}

static HOT_CALL uint8_t fm8_at(int16_t loc, const rx_block &b)
{
    return getvalue(fm8_frequency_at((const uint8_t *)b.samples + loc),
                    b.rxmode);
}

void demodsample_fm8(session_state &s, const void *block)
{
    rx_block b = {block, s.rxmode};
    s.currentvalue = fm8_at(s.currentloc, b);
}

void demodfm8(session_state &s, void *block)
{
    fm8_walk(s, block);
}
