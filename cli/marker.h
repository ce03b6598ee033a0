// Putting the start marker (cli/marker_format.h) in front of a picture's
// values, and finding it again in received values.
#ifndef KAVIX_CLI_MARKER_H
#define KAVIX_CLI_MARKER_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace cli {

std::vector<uint8_t> start_marker(uint32_t rate);

// How strong a match must be to count as the marker (see marker.cpp for
// the measurements behind it).
extern const double LEAST_MARKER_STRENGTH;

struct marker_match {
    long start = -1;      // the picture's first value; -1: no marker
    long at = -1;         // the strongest or the accepted match's edge
    double strength = 0;  // of the match at `at`
};

// Where the picture begins in values received at `rate`: just after the
// first place where a flat run of high values is followed by an equally
// long flat run of low values, as the marker is received in every mode (the
// levels differ between modes, the order does not).  A match's strength is
// the difference of the two runs' means less the spread (standard
// deviation) of each, in received values 0-255.  Without a match of
// LEAST_MARKER_STRENGTH, start is -1 and `at` and `strength` tell the
// strongest there was.
marker_match find_picture_start(const std::vector<uint8_t> &values,
                                uint32_t rate);

}  // namespace cli

#endif
