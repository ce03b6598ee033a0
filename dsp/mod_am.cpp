// AM transmission: a carrier of one Nth of the card rate (about 2400 Hz)
// whose amplitude is the value, at a fixed 4800 values per second.  A block
// is modulated only when more than 300 values wait, so that a picture line
// is not broken by a queue that runs dry in mid-block; otherwise it is
// silence and nothing is taken.
#include "dsp/modulate.h"

#include "config/calib.h"
#include "core/queue.h"
#include "dsp/session.h"
#include "dsp/txblock.h"
#include "platform/platform.h"
#include "sb/buffers.h"

enum { AM_PACE = 48000, AM_MIN_QUEUED = 300 };

void modam16(void)
{
    int16_t *out = (int16_t *)far_to_near(blockptr_16[curblock_16]);
    int16_t j = 0;
    if (queue_items() <= AM_MIN_QUEUED) {
        for (j = 0; j < TX_BLOCK; j++)
            out[j] = 0;
        return;
    }
    while (j < TX_BLOCK) {
        int32_t v = dequeueb();
        txphase1 += realsamplerate;
        while (txphase1 > AM_PACE && j < TX_BLOCK) {
            txphase1 -= AM_PACE;
            int32_t s = next_carrier_sample(AddPhase);
            // Values above 76 overflow the sample and wrap.
            out[j++] = (int16_t)((v * s) / 7);
        }
    }
}

void modam8(void)
{
    uint8_t *out = (uint8_t *)far_to_near(blockptr_8[curblock_8]);
    int16_t j = 0;
    if (queue_items() <= AM_MIN_QUEUED) {
        for (j = 0; j < TX_BLOCK; j++)
            out[j] = 128;
        return;
    }
    while (j < TX_BLOCK) {
        int32_t v = dequeueb();
        txphase1 += realsamplerate;
        while (txphase1 > AM_PACE && j < TX_BLOCK) {
            txphase1 -= AM_PACE;
            int32_t s = next_carrier_sample(AddPhase);
            out[j++] = (uint8_t)((v * s) / 1792 + 128);
        }
    }
}
