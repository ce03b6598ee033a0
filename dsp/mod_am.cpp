// AM transmission: a carrier of one Nth of the card rate (about 2400 Hz)
// whose amplitude is the value, at a fixed 4800 values per second.  A block
// is modulated only when more than 300 values wait, so that a picture line
// is not broken by a queue that runs dry in mid-block; otherwise it is
// silence and nothing is taken.
#include "dsp/modulate.h"

#include "dsp/queue.h"
#include "dsp/txblock.h"
#include "dsp/txfill.h"
#include "platform/platform.h"
#include "sb/buffers.h"

enum { AM_MIN_QUEUED = 300 };

template <typename Sample> static bool modulated(Sample *out, Sample silence)
{
    if (queue_items() > AM_MIN_QUEUED)
        return true;
    for (int16_t j = 0; j < TX_BLOCK; j++)
        out[j] = silence;
    return false;
}

void modam16(void)
{
    int16_t *out = (int16_t *)far_to_near(blockptr_16[curblock_16]);
    if (modulated<int16_t>(out, 0))
        txfill_am16(out);
}

void modam8(void)
{
    uint8_t *out = (uint8_t *)far_to_near(blockptr_8[curblock_8]);
    if (modulated<uint8_t>(out, 128))
        txfill_am8(out);
}
