// A recording as the card's input hears it: any file libsndfile reads, at any
// rate and with any number of channels, mixed to mono (or one channel of
// it), resampled to the card's 43200 samples per second and scaled to signed
// 16-bit samples.  Read in pieces, so that a long recording is never held
// whole.  "-" (or a pipe's name) is a stream: what arrives is the recording.
#ifndef KAVIX_CLI_RECORDING_H
#define KAVIX_CLI_RECORDING_H

#include <stdint.h>

#include <string>
#include <vector>

#include <memory>

#include <sndfile.h>

#include "cli/resampler.h"

namespace cli {

// Headerless input: signed 16-bit little-endian samples at `rate` (0: the
// input has a header), interleaved when there are several channels.
struct raw_format {
    int rate = 0;
    int channels = 1;
};

// The level of samples at full scale 1.0 (before the gain).
struct level_stats {
    uint64_t count = 0;
    uint64_t clipped = 0;  // at full scale, where a clipped recording stays
    double peak = 0;
    double sum_squares = 0;
    // The mean square of each tenth of a second (at the card's rate), for
    // the RMS of the signal without the silences around and between.
    std::vector<double> tenths;
    double tenth_sum = 0;
    uint32_t tenth_count = 0;
    void add(const float *s, size_t n);
    double peak_db() const;
    double rms_db() const;
    // The RMS over the tenths within 20 dB of the loudest: the signal's
    // level however much silence the recording holds.
    double signal_rms_db() const;
    double clipped_share() const { return count ? (double)clipped / count : 0; }
};

class Recording {
public:
    // Throws Failure when the file is missing, empty, truncated, not audio
    // or at a rate that cannot be resampled.  gain_db scales the input
    // (full scale is 32767 at 0 dB).  channel: the one heard, from 1; 0
    // mixes them all (their mean).  A truncated file (fewer frames than its
    // header declares) may be found only when read() reaches its end.
    Recording(const std::string &path, double gain_db, raw_format raw,
              int channel = 0);
    ~Recording();
    Recording(const Recording &) = delete;
    Recording &operator=(const Recording &) = delete;

    // Up to `n` samples at 43200 Hz; fewer only at the end, 0 after it.
    size_t read(int16_t *out, size_t n);
    // The same unscaled, full scale 1.0, the gain not applied.
    size_t read_float(float *out, size_t n);
    // Reads up to `n` samples ahead, which read() then gives first, and
    // returns their level (for -g auto on a stream).
    level_stats read_ahead(size_t n);
    void set_gain(double gain_db);
    // The level of all that read() has given.
    const level_stats &heard() const { return heard_; }

    int file_rate() const { return info_.samplerate; }
    int64_t frames() const { return stream_ ? -1 : (int64_t)info_.frames; }
    int channels() const { return info_.channels; }
    double seconds() const;  // how much has been read so far
    // The share of the file read so far, 0..1; -1 for a stream, whose
    // length is not known.
    double done() const;
    bool stream() const { return stream_; }

private:
    void fail(const std::string &why);  // closes the file, throws
    size_t fill_mono();                 // next piece of the file, mixed to mono
    std::string path_;
    bool stream_ = false;
    int64_t declared_ = -1;  // frames the header declares; -1: not known
    SF_INFO info_;
    SNDFILE *file_ = nullptr;
    std::unique_ptr<resampler> resampler_;
    double ratio_ = 1;
    int channel_ = 0;
    float scale_ = 32767;
    std::vector<float> frames_, mono_, resampled_;
    std::vector<float> ahead_;  // read ahead by read_ahead(), given first
    size_t ahead_used_ = 0;
    level_stats heard_;
    size_t mono_used_ = 0, mono_count_ = 0;
    int64_t frames_read_ = 0;
    bool file_ended_ = false, flushed_ = false;
};

}  // namespace cli

#endif
