// Greyscale pictures, one 8-bit value a pixel: any PNG read through
// libpng's simplified API, greyscale PNGs written with libpng.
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

// True when the bytes start with the PNG signature.
bool is_png(const std::vector<uint8_t> &bytes);

// Any PNG (grey, colour, palette, with alpha, 1 to 16 bits a channel) as
// 8-bit grey: colour converted by its luminance, transparency composed onto
// white, 16-bit channels taken as the same encoding as 8-bit ones (their
// high byte, rounded).  A greyscale PNG without a gamma of its own keeps
// its stored levels.  At most max_values pixels.  Throws Failure otherwise.
GreyPicture decode_png(const std::vector<uint8_t> &bytes, size_t max_values,
                       const std::string &name);
GreyPicture read_grey_png(const std::string &path, size_t max_values);

// Writes the picture to an open file descriptor (which stays open).
void write_grey_png(int fd, const GreyPicture &picture,
                    const std::string &name);

}  // namespace cli

#endif
