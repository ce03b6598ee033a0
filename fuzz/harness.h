// What the fuzz targets share: a freshly loaded driver for every input, the
// simulated PC's invariants, and a stop that libFuzzer records as a finding.
#ifndef KAVIX_FUZZ_HARNESS_H
#define KAVIX_FUZZ_HARNESS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "startup/seam.h"  // kavix_main

namespace fuzz {

// The driver's globals exactly as the program file has them at load, as
// every input must find them (a DOS program is loaded afresh each time).
void fresh_driver();

// Reports a broken invariant and stops: libFuzzer keeps the input.
[[noreturn]] void fail(const char *what, ...);

farptr vector(uint8_t v);
std::vector<farptr> all_vectors();

// No vector of the table leads into memory DOS has as free (the planted
// foreign program, which owns no block of the simulated DOS, aside).
void check_no_vector_into_free_memory(const char *when);

// An entry of the driver: the interrupt entry, GET_PIXEL, PUT_PIXEL or the
// card's interrupt routine.
bool is_driver_entry(farptr p);

// Another resident program with the signature on vector `v`, whose
// function 0 names it with `name` behind the length byte `length`; its
// removal gives the vector back.  One at a time (replaced by the next).
void plant_foreign(uint8_t v, const std::string &name, uint8_t length);

// The command line and environment a byte string gives: pieces separated by
// 00 bytes, each at most `most` bytes.
std::vector<std::string> split(const std::string &bytes, size_t pieces,
                               size_t most);

}  // namespace fuzz

#endif
