/*
 * Feeds mono samples to a descriptor the caller owns, through one libsndfile handle. The
 * constructor opens it, write appends and counts, and finish closes it and reports a failure.
 * Nothing may be written after finish, which leaves the handle null.
 */
#include "cli/wav_writer.h"

#include <string.h>

#include "cli/driver_host.h"
#include "cli/failure.h"

namespace cli {

card_audio_writer::card_audio_writer(int fd, bool sixteen, audio_format format,
                                     const std::string &name, int rate)
    : name_(name)
{
    SF_INFO info;
    memset(&info, 0, sizeof info);
    info.samplerate = rate;
    info.channels = 1;
    switch (format) {
    case audio_format::wav:
        // An 8-bit card's byte 200 arrives as 72 * 256 = 18432 and is stored as 200 here, but as
        // 72 in AU.
        info.format =
            SF_FORMAT_WAV | (sixteen ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_U8);
        break;
    case audio_format::rf64:
        info.format =
            SF_FORMAT_RF64 | (sixteen ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_U8);
        break;
    case audio_format::au:
        info.format =
            SF_FORMAT_AU | (sixteen ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_S8);
        break;
    case audio_format::raw:
        info.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
        break;
    }
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (!file_)
        throw Failure(name + ": " + sf_strerror(nullptr));
}

card_audio_writer::~card_audio_writer()
{
    // Still open only when finish was not reached; the close result is dropped.
    if (file_)
        sf_close(file_);
}

void card_audio_writer::write(const int16_t *samples, size_t n)
{
    sf_count_t w = sf_write_short(file_, samples, (sf_count_t)n);
    if (w != (sf_count_t)n)
        throw Failure(name_ + ": writing the audio failed (" +
                      sf_strerror(file_) + ")");
    written_ += n;
}

void card_audio_writer::finish()
{
    // Fetched before closing, which frees the handle the text is looked up by.
    std::string error = sf_strerror(file_);
    int closed = sf_close(file_);
    file_ = nullptr;
    if (closed != 0)
        throw Failure(name_ + ": writing the audio failed (" + error + ")");
}

}  // namespace cli
