// Receive pacing: the read position walks through the blocks in steps of
// realsamplerate / datarate10 samples, the remainder carried in locfraction,
// so that no value is gained or lost over any length of reception.
#include "signal/demod.h"

#include "config/calib.h"
#include "signal/queue.h"
#include "signal/rxblock.h"
#include "signal/state.h"

int16_t currentloc = 0;
uint8_t currentvalue = 0;
int32_t locfraction = 0;
int32_t locpending = 0;

// Highest read position the 16-bit index can hold.
enum { LOC_LIMIT = 32767 };

// Moves loc forward by up to n samples; what does not fit waits in
// locpending and is taken up as the blocks go by.
static void advance(int16_t &loc, int32_t n)
{
    int32_t room = (int32_t)LOC_LIMIT - loc;
    if (n > room) {
        locpending += n - room;
        n = room;
    }
    loc = (int16_t)(loc + n);
}

void IncreaseLoc(int16_t &loc)
{
    if (datarate10 <= 0)
        return;  // no value rate: nothing to step by
    locfraction += realsamplerate;
    // As many whole data periods as the remainder holds, stopping at
    // equality so that locfraction stays between 1 and datarate10; one
    // division instead of one subtraction per sample.
    if (locfraction <= datarate10)
        return;
    int32_t n = (locfraction - 1) / datarate10;
    locfraction -= n * datarate10;
    advance(loc, n);
}

int16_t rx_long_step(int16_t loc)
{
    IncreaseLoc(loc);
    return loc;
}

void rx_finish_block(int16_t loc)
{
    loc = (int16_t)(loc - RX_BLOCK);
    if (locpending > 0) {
        int32_t n = locpending;
        locpending = 0;
        advance(loc, n);
    }
    currentloc = loc;
}

void rx_walk_values(uint8_t (*value_at)(int16_t loc))
{
    rx_walk(value_at);
}
