// The host's software-interrupt entry: the short jump and the signature by
// which a resident copy is found, then the dispatcher.
#include "startup/seam.h"
#include "platform/sim/machine.h"

farptr entry_mainproc(void)
{
    using namespace sim::machine;
    farptr at = make_far(DRIVER_PSP, ENTRY_MAINPROC_OFS);
    uint8_t bytes[2 + KAVIX_SIGNATURE_BYTES] = {0xEB, 0x0B};
    for (int k = 0; k < KAVIX_SIGNATURE_BYTES; k++)
        bytes[2 + k] = (uint8_t)kavix_signature[k];
    sim::plant(
        at, [](REGPACK &r) { mainproc(&r); }, bytes, sizeof bytes);
    return at;
}
