// The driver's resident face: the host's software interrupt and the two far
// entries.  Each takes and gives the host's registers in a register pack; the
// platform's entry stubs load and store the real registers around the call.
#ifndef KAVIX_HOST_HOSTCALLS_H
#define KAVIX_HOST_HOSTCALLS_H

#include <stdint.h>

#include "host/protocol.h"
#include "platform/platform.h"

extern uint8_t ptsrname[17];  // length-prefixed copy of the name
// The host's interrupt and the vector it had before the driver took it:
// set by the install, given back by the removal.
extern uint8_t oldintno;
extern farptr oldintvec;

// Signature at offset 2 of the interrupt entry, 11 bytes, no terminator.
extern const char kavix_signature[KAVIX_SIGNATURE_BYTES];

// Entered from the assembly stubs (platform/dos/entries.S), by these names.
extern "C" {
void mainproc(REGPACK *r);  // dispatcher, function code in AH
void GET_PIXEL(REGPACK *r);
void PUT_PIXEL(REGPACK *r);
}

// Function FFh: brings the card to rest, frees the environment and the
// driver's block and gives the host's vector back.
void REMOVETSR(REGPACK *r);

#endif
