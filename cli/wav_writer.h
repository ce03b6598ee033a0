// The card's output as audio: mono at 43200 samples per second, written
// with libsndfile as it is played, so that memory stays the same for any
// length.
#ifndef KAVIX_CLI_WAV_WRITER_H
#define KAVIX_CLI_WAV_WRITER_H

#include <stdint.h>

#include <string>

#include <sndfile.h>

namespace cli {

enum class audio_format {
    wav,  // 16-bit signed or 8-bit unsigned as the card played it
    // The same with 64-bit sizes, for more than a WAV header's 4 GiB (13.8
    // hours of 16-bit samples), which would wrap and read back short.
    rf64,
    au,   // the same in Sun AU (8-bit signed), which can go into a pipe
    raw,  // no header: signed 16-bit little-endian samples
};

class card_audio_writer {
public:
    // Starts the file on the open descriptor (which stays open); name is
    // for messages; rate is the samples' rate, the card's unless they were
    // resampled.  Throws Failure.
    card_audio_writer(int fd, bool sixteen, audio_format format,
                      const std::string &name, int rate = 43200);
    ~card_audio_writer();
    card_audio_writer(const card_audio_writer &) = delete;
    card_audio_writer &operator=(const card_audio_writer &) = delete;

    // samples: signed 16-bit; for an 8-bit card each is the byte's
    // distance from 128, times 256, so that an 8-bit file holds the bytes
    // played.
    void write(const int16_t *samples, size_t n);
    // Completes the header.
    void finish();
    uint64_t written() const { return written_; }

private:
    SNDFILE *file_ = nullptr;
    std::string name_;
    uint64_t written_ = 0;
};

}  // namespace cli

#endif
