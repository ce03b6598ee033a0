// The card's hardware-interrupt entry.  The registers of the interrupted
// program are not the handler's business: it gets none.
#include "platform/sim/machine.h"
#include "startup/seam.h"

farptr entry_inthandler(void)
{
    farptr at =
        make_far(sim::machine::DRIVER_PSP, sim::machine::ENTRY_INTHANDLER_OFS);
    sim::plant(at, [](REGPACK &) { inthandler(); });
    return at;
}
