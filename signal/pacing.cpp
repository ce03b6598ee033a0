// Receive pacing: the read position walks through the blocks in steps of
// realsamplerate / datarate10 samples, the remainder carried in locfraction,
// so that no value is gained or lost over any length of reception.
#include "config/calib.h"
#include "signal/demod.h"
#include "signal/rxblock.h"

// Highest read position the 16-bit index can hold.
enum { LOC_LIMIT = 32767 };

// Moves loc forward by up to n samples; what does not fit waits in
// locpending and is taken up as the blocks go by.
static void advance(session_state &s, int16_t &loc, int32_t n)
{
    int32_t room = (int32_t)LOC_LIMIT - loc;
    if (n > room) {
        s.locpending += n - room;
        n = room;
    }
    loc = (int16_t)(loc + n);
}

void IncreaseLoc(session_state &s, int16_t &loc)
{
    if (s.datarate10 <= 0)
        return;  // no value rate: nothing to step by
    s.locfraction += realsamplerate;
    // As many whole data periods as the remainder holds, stopping at
    // equality so that locfraction stays between 1 and datarate10; one
    // division instead of one subtraction per sample.
    if (s.locfraction <= s.datarate10)
        return;
    int32_t n = (s.locfraction - 1) / s.datarate10;
    s.locfraction -= n * s.datarate10;
    advance(s, loc, n);
}

int16_t rx_long_step(session_state &s, int16_t loc)
{
    IncreaseLoc(s, loc);
    return loc;
}

void rx_finish_block(session_state &s, int16_t loc)
{
    loc = (int16_t)(loc - RX_BLOCK);
    if (s.locpending > 0) {
        int32_t n = s.locpending;
        s.locpending = 0;
        advance(s, loc, n);
    }
    s.currentloc = loc;
}
