// The interrupt vector table at 0000:0000 and DOS's get/set vector calls
// (35h/25h), which read and write it at once.
#include "platform/sim/machine.h"

farptr getvect(uint8_t vector)
{
    uint32_t at = (uint32_t)vector * 4;
    return make_far(sim::peekw(at + 2), sim::peekw(at));
}

void setvect(uint8_t vector, farptr handler)
{
    uint32_t at = (uint32_t)vector * 4;
    sim::pokew(at, handler.off);
    sim::pokew(at + 2, handler.seg);
}
