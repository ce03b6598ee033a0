// The card's output as a WAV file: mono at 43200 samples per second, 16-bit
// signed or 8-bit unsigned as the card played it, written with libsndfile.
#ifndef KAVIX_CLI_WAV_WRITER_H
#define KAVIX_CLI_WAV_WRITER_H

#include <stdint.h>

#include <string>
#include <vector>

namespace cli {

// samples: signed 16-bit; for an 8-bit card each is the byte's distance
// from 128, times 256, so that the 8-bit file holds the bytes played.
void write_card_wav(int fd, const std::vector<int16_t> &samples, bool sixteen,
                    const std::string &name);

}  // namespace cli

#endif
