// Greyscale PNG pictures of picture values, one 8-bit value a pixel, read
// and written with libpng.
#ifndef KAVIX_CLI_PNG_IO_H
#define KAVIX_CLI_PNG_IO_H

#include <stdint.h>

#include <string>
#include <vector>

namespace cli {

struct GreyPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> values;  // row by row
};

// True when the file starts with the PNG signature.
bool looks_like_png(const std::string &path);

// Reads a greyscale PNG (1 to 16 bits a pixel, alpha dropped, 16-bit
// values taken to their high byte, no gamma applied: the stored levels are
// the values).  At most max_values pixels.  Throws Failure otherwise.
GreyPicture read_grey_png(const std::string &path, size_t max_values);

// Writes the picture to an open file descriptor (which stays open).
void write_grey_png(int fd, const GreyPicture &picture,
                    const std::string &name);

}  // namespace cli

#endif
