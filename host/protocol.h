// The driver's signature: the 11 bytes behind the short jump at the entry of
// the host's interrupt, by which a host (and a second start of KAVIX) knows
// the driver.  A macro, so that the assembly entry (platform/dos/entries.S)
// lays down the same text that kavix_signature (core/sbintr.h) holds.
#ifndef KAVIX_HOST_PROTOCOL_H
#define KAVIX_HOST_PROTOCOL_H

#define KAVIX_SIGNATURE "XR5TQ-VORDA"
#define KAVIX_SIGNATURE_BYTES 11

#endif
