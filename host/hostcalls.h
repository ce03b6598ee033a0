// The driver's resident face: the host's software interrupt and the two far
// entries.  Each takes and gives the host's registers in a register pack; the
// platform's entry stubs load and store the real registers around the call.
#ifndef KAVIX_HOST_HOSTCALLS_H
#define KAVIX_HOST_HOSTCALLS_H

#include <stdint.h>

#include "platform/platform.h"
#include "startup/seam.h"

// The entries (mainproc, GET_PIXEL, PUT_PIXEL), the signature and the name
// the host reads (ptsrname) are declared in startup/seam.h, the driver's
// side toward the platforms.

// The host's interrupt and the vector it had before the driver took it:
// set by the install, given back by the removal.
extern uint8_t oldintno;
extern farptr oldintvec;

// Function FFh: brings the card to rest, frees the environment and the
// driver's block and gives the host's vector back.
void REMOVETSR(REGPACK *r);

#endif
