// The transmit carrier: a phase in 1/10000 degree stepped once per sample,
// read through the one-degree sine table without interpolation.
#include "dsp/txblock.h"

#include "config/calib.h"
#include "dsp/session.h"

int16_t next_carrier_sample(int32_t step)
{
    txphase -= step;
    if (txphase < 0)
        txphase += PHASE_TURN;
    if (txphase >= PHASE_TURN)
        txphase -= PHASE_TURN;
    return outsignal[txphase / PHASE_PER_ENTRY];
}
