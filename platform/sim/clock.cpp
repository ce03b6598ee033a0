// The sample clock: the machine's only notion of time.  Each sample moves
// the card by one sample clock.
#include "platform/sim/machine.h"

namespace sim {
namespace machine {
namespace {
uint64_t samples = 0;
}

void reset_clock()
{
    samples = 0;
}

}  // namespace machine

void run(uint64_t n)
{
    machine::ensure_power();
    for (uint64_t k = 0; k < n; k++) {
        machine::dsp_tick();
        machine::samples++;
    }
}

uint64_t now()
{
    return machine::samples;
}

}  // namespace sim

// Busy wait: the machine goes on running for at least that long.
void delay(uint16_t ms)
{
    sim::run(((uint64_t)ms * 43200 + 999) / 1000);
}
