// The values to transmit: a greyscale PNG row by row, or any other file as
// raw bytes, one value each.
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

// Throws Failure for a missing, unreadable or empty file, a PNG that is not
// greyscale, or more than max_values values.
PictureInput read_values(const std::string &path, size_t max_values);

}  // namespace cli

#endif
