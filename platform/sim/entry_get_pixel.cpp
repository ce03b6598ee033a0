// The far entry GET_PIXEL.
#include "startup/seam.h"
#include "platform/sim/machine.h"

// Plants a handler at a fixed driver-segment address that lends GET_PIXEL its REGPACK by pointer.
farptr entry_get_pixel(void)
{
    farptr at =
        make_far(sim::machine::DRIVER_PSP, sim::machine::ENTRY_GET_PIXEL_OFS);
    sim::plant(at, [](REGPACK &r) { GET_PIXEL(&r); });
    return at;
}
