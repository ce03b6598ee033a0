// The card's output as audio: mono at 43200 samples per second, written
// with libsndfile.
#ifndef KAVIX_CLI_WAV_WRITER_H
#define KAVIX_CLI_WAV_WRITER_H

#include <stdint.h>

#include <string>
#include <vector>

namespace cli {

enum class audio_format {
    wav,  // 16-bit signed or 8-bit unsigned as the card played it
    au,   // the same in Sun AU (8-bit signed), which can go into a pipe
    raw,  // no header: signed 16-bit little-endian samples
};

// samples: signed 16-bit; for an 8-bit card each is the byte's distance
// from 128, times 256, so that an 8-bit file holds the bytes played.  rate:
// the samples' rate, the card's unless they were resampled.
void write_card_audio(int fd, const std::vector<int16_t> &samples, bool sixteen,
                      audio_format format, const std::string &name,
                      int rate = 43200);

}  // namespace cli

#endif
