// How a received value maps back to the picture value 0-63 that was sent,
// through the driver's tables: FM sends value v as 1500 + 13 v Hz and reads
// f as 0.32 (f - 1500), so v = r / 4.16; its second table reads the level
// 4 v + 3; AM sends an amplitude of v * 3000 / 7 (16-bit) and reads three
// times the mean absolute deviation of an 18-sample window of the 2400 Hz
// carrier in 8-bit units, 3.165 v.
#ifndef KAVIX_CLI_LEVELS_H
#define KAVIX_CLI_LEVELS_H

#include <stdint.h>

#include <string>

namespace cli {

// True for the receive modes the mapping knows: am, fm, fm2.
bool known_receive_mode(const std::string &mode);

// The value sent (0-63, not rounded) that reads as `received` in the mode.
double sent_value_of(uint8_t received, const std::string &mode);

// The picture level 0-255 of a received value: the value sent, scaled as
// transmit scales pixels to values (v * 255 / 63), rounded and kept in range.
uint8_t picture_level(uint8_t received, const std::string &mode);

}  // namespace cli

#endif
