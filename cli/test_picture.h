// The demo's test picture, computed pixel by pixel so that the DOS test
// program can send it without holding it and the Linux side can draw the
// same picture to compare with: four bands of 24 lines, top to bottom
//   - a grey ramp, value 0 at the left to 63 at the right;
//   - eight grey bars, values 0, 9, 18, ... 63;
//   - a chequerboard of 8-pixel squares, values 0 and 63;
//   - vertical stripes, 8, 4, 2 and 1 pixels wide in the four quarters,
//     which show how sharp a change of value comes through.
// Values are the driver's FM picture values 0-63.  Plain constants and
// arithmetic, shared with the DOS test program.
#ifndef KAVIX_CLI_TEST_PICTURE_H
#define KAVIX_CLI_TEST_PICTURE_H

#include <stdint.h>

enum { TEST_PICTURE_WIDTH = 128, TEST_PICTURE_HEIGHT = 96, TEST_BAND = 24 };

inline uint8_t test_picture_value(uint32_t x, uint32_t y)
{
    const uint32_t w = TEST_PICTURE_WIDTH;
    switch (y / TEST_BAND) {
    case 0:
        return (uint8_t)((x * 63 + (w - 1) / 2) / (w - 1));
    case 1:
        return (uint8_t)(x / (w / 8) * 9);
    case 2:
        return (uint8_t)(((x / 8 + (y - 2 * TEST_BAND) / 8) & 1) * 63);
    default: {
        uint32_t quarter = x / (w / 4);  // 0 .. 3
        uint32_t width = 8u >> quarter;  // 8, 4, 2, 1
        return (uint8_t)(((x / width) & 1) * 63);
    }
    }
}

#endif
