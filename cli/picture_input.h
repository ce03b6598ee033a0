// The values to transmit: a PNG picture as grey levels row by row, or any
// other file as raw bytes, one value each.  "-" is standard input.
#ifndef KAVIX_CLI_PICTURE_INPUT_H
#define KAVIX_CLI_PICTURE_INPUT_H

#include <stdint.h>

#include <string>
#include <vector>

namespace cli {

struct PictureInput {
    std::vector<uint8_t> values;
    uint32_t width = 0, height = 0;  // 0 for raw values
};

// Throws Failure for a missing, unreadable or empty input, a PNG libpng
// cannot read, more than max_values values, or (unless `force`) raw values
// that start like a picture or recording format other than PNG.
PictureInput read_values(const std::string &path, size_t max_values,
                         bool force);

}  // namespace cli

#endif
