// AM transmission: a carrier of one Nth of the card rate (about 2400 Hz)
// whose amplitude is the value, at a fixed 4800 values per second.  A block
// is modulated only when more than 300 values wait, so that a picture line
// is not broken by a queue that runs dry in mid-block; otherwise it is
// silence and nothing is taken, and a value the last block cut off is
// dropped with the samples it was still owed: the pacing starts afresh, as
// at a transmit start, with the next value.
#include "signal/modulate.h"

#include "signal/queue.h"
#include "signal/txblock.h"
#include "signal/txfill.h"
#include "platform/platform.h"

enum { AM_MIN_QUEUED = 300 };

// Both widths: the block just played refilled by `fill`, or silence.
template <typename Sample>
static void modam(session_state &s, void *block, Sample silence,
                  void (*fill)(session_state &, Sample *))
{
    Sample *out = (Sample *)block;
    if (queue_items(s.queue) > AM_MIN_QUEUED) {
        fill(s, out);
        return;
    }
    for (int16_t j = 0; j < TX_BLOCK; j++)
        out[j] = silence;
    s.txphase1 = 0;
}

void modam16(session_state &s, void *block)
{
    modam<int16_t>(s, block, 0, txfill_am16);
}

void modam8(session_state &s, void *block)
{
    modam<uint8_t>(s, block, AM8_SILENCE, txfill_am8);
}
