// The driver's resident face: the host's software interrupt and the two far
// entries.  Each takes and gives the host's registers in a register pack; the
// platform's entry stubs load and store the real registers around the call.
#ifndef KAVIX_HOST_HOSTCALLS_H
#define KAVIX_HOST_HOSTCALLS_H

#include <stdint.h>

#include "platform/platform.h"
#include "startup/seam.h"

// The entries (mainproc, GET_PIXEL, PUT_PIXEL), the signature, the name the
// host reads (ptsrname) and the host's interrupt (oldintno) are declared in
// startup/seam.h, the driver's side toward the platforms.

// The vector the host's interrupt had before the driver took it: set by the
// install, given back by the removal.
extern farptr oldintvec;

// Function FFh: while the driver's vectors are still its own, brings the
// card to rest, frees the environment and the driver's block and gives the
// host's vector back; otherwise changes nothing and answers AH = 0, AL =
// the vector another program took over.
void REMOVETSR(REGPACK *r);

#endif
