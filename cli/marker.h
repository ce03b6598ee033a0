// Putting the start marker (cli/marker_format.h) in front of a picture's
// values, and finding it again in received values.
#ifndef KAVIX_CLI_MARKER_H
#define KAVIX_CLI_MARKER_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace cli {

std::vector<uint8_t> start_marker(uint32_t rate);

// Where the picture begins in values received at `rate`: just after the
// first place where a run of high values is followed by an equally long
// run of low values, as the marker is received in every mode (the levels
// differ between modes, the order does not).  -1 when there is none.
long find_picture_start(const std::vector<uint8_t> &values, uint32_t rate);

}  // namespace cli

#endif
