// The far entry PUT_PIXEL.
#include "startup/seam.h"
#include "platform/sim/machine.h"

// Makes 0800:0160 run PUT_PIXEL on the REGPACK it receives, planting before returning the address.
farptr entry_put_pixel(void)
{
    farptr at =
        make_far(sim::machine::DRIVER_PSP, sim::machine::ENTRY_PUT_PIXEL_OFS);
    sim::plant(at, [](REGPACK &r) { PUT_PIXEL(&r); });
    return at;
}
