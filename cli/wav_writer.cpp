#include "cli/wav_writer.h"

#include <string.h>

#include <sndfile.h>

#include "cli/driver_host.h"
#include "cli/failure.h"

namespace cli {

void write_card_audio(int fd, const std::vector<int16_t> &samples, bool sixteen,
                      audio_format format, const std::string &name, int rate)
{
    SF_INFO info;
    memset(&info, 0, sizeof info);
    info.samplerate = rate;
    info.channels = 1;
    switch (format) {
    case audio_format::wav:
        info.format =
            SF_FORMAT_WAV | (sixteen ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_U8);
        break;
    case audio_format::au:
        info.format =
            SF_FORMAT_AU | (sixteen ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_S8);
        break;
    case audio_format::raw:
        info.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
        break;
    }
    SNDFILE *f = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (!f)
        throw Failure(name + ": " + sf_strerror(nullptr));
    sf_count_t n =
        sf_write_short(f, samples.data(), (sf_count_t)samples.size());
    bool complete = n == (sf_count_t)samples.size();
    std::string error = sf_strerror(f);
    if (sf_close(f) != 0 || !complete)
        throw Failure(name + ": writing the audio failed (" + error + ")");
}

}  // namespace cli
