#include "cli/recording.h"

#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "cli/driver_host.h"
#include "cli/failure.h"

namespace cli {
namespace {

enum { PIECE_FRAMES = 8192, MAX_CHANNELS = 256 };

// A header's length read by libsndfile without the file's size to check it
// against: opened normally, libsndfile quietly shortens the length of a
// WAV, AIFF or AU file whose data ends before its header says, so the
// length it declares has to come from an opening that cannot know better.
// Lengths a header gives as "unknown" (OGG has none, streamed AU files say
// so, W64 and others then come out absurd) are taken as not known.
struct header_only {
    int fd;
};

sf_count_t unknown_length(void *)
{
    return SF_COUNT_MAX;
}

sf_count_t seek_to(sf_count_t offset, int whence, void *h)
{
    return lseek(((header_only *)h)->fd, offset, whence);
}

sf_count_t read_some(void *to, sf_count_t n, void *h)
{
    return read(((header_only *)h)->fd, to, (size_t)n);
}

sf_count_t where(void *h)
{
    return lseek(((header_only *)h)->fd, 0, SEEK_CUR);
}

int64_t declared_frames(const std::string &path)
{
    const int64_t LONGEST = (int64_t)1 << 40;  // 800 years at 43200 Hz
    header_only h = {open(path.c_str(), O_RDONLY)};
    if (h.fd < 0)
        return -1;
    SF_VIRTUAL_IO io = {unknown_length, seek_to, read_some, nullptr, where};
    SF_INFO info;
    memset(&info, 0, sizeof info);
    SNDFILE *f = sf_open_virtual(&io, SFM_READ, &info, &h);
    int64_t frames = f && info.frames > 0 && info.frames < LONGEST
                         ? (int64_t)info.frames
                         : -1;
    if (f)
        sf_close(f);
    close(h.fd);
    return frames;
}

// libmpg123, which libsndfile decodes MPEG audio with, prints notes on
// standard error (resyncing on damaged data): standard error points at
// /dev/null while libsndfile's calls run, and the command says what failed.
// /dev/null is opened once: this runs for every piece read.
struct quiet_stderr {
    int saved = dup(STDERR_FILENO);
    quiet_stderr()
    {
        static const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved >= 0 && null >= 0)
            dup2(null, STDERR_FILENO);
    }
    ~quiet_stderr()
    {
        if (saved >= 0) {
            dup2(saved, STDERR_FILENO);
            close(saved);
        }
    }
};

// An ID3 tag or an MPEG audio frame header at the start of a file.
bool looks_like_mpeg(int fd)
{
    uint8_t b[4];
    if (pread(fd, b, sizeof b, 0) != (ssize_t)sizeof b)
        return false;
    return (b[0] == 'I' && b[1] == 'D' && b[2] == '3') ||
           (b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x18) != 0x08 &&
            (b[1] & 0x06) != 0);
}

// lrintf(s) for |s| <= 2^22, which the loop that scales each sample keeps
// in line (lrintf is a library call here): added to 1.5 * 2^23, s falls
// where floats are whole numbers and is rounded to the nearest, ties to
// even as lrintf does.
inline int32_t nearest(float s)
{
    const float WHOLE = 12582912.0f;
    return (int32_t)((s + WHOLE) - WHOLE);
}

const char STREAM_FORMATS[] =
    "from a pipe libsndfile reads WAV, AU and OGG, not FLAC; raw samples "
    "need --raw-rate";

}  // namespace

void Recording::fail(const std::string &why)
{
    if (file_)
        sf_close(file_);
    file_ = nullptr;
    throw Failure(path_ + ": " + why);
}

Recording::Recording(const std::string &path, double gain_db, raw_format raw,
                     int channel)
    : path_(path == "-" ? "standard input" : path), channel_(channel)
{
    memset(&info_, 0, sizeof info_);
    if (raw.rate > 0) {
        info_.samplerate = raw.rate;
        info_.channels = raw.channels;
        info_.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
    }
    int fd = STDIN_FILENO;
    if (path != "-") {
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            throw Failure(path + ": " + strerror(errno));
        stream_ = S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode);
        if (!S_ISREG(st.st_mode) && !stream_)
            throw Failure(path + ": not a file");
        if (!stream_ && st.st_size == 0)
            throw Failure(path + ": the file is empty");
        fd = open(path.c_str(), O_RDONLY);
        if (fd < 0)
            throw Failure(path + ": " + strerror(errno));
    } else {
        stream_ = true;
    }
    const bool mpeg = !stream_ && raw.rate == 0 && looks_like_mpeg(fd);
    {
        quiet_stderr quiet;
        file_ =
            sf_open_fd(fd, SFM_READ, &info_, path != "-" ? SF_TRUE : SF_FALSE);
    }
    if (!file_) {
        std::string why = sf_strerror(nullptr);
        if (path != "-")
            close(fd);
        if (mpeg)
            throw Failure(path_ + ": an MPEG audio file (MP3) that libsndfile "
                                  "cannot decode: damaged, or not audio");
        throw Failure(path_ + ": not a recording libsndfile reads (" + why +
                      (stream_ ? "; " + std::string(STREAM_FORMATS) : "") +
                      ")");
    }
    if (!stream_ && raw.rate == 0) {
        declared_ = declared_frames(path);
        if (declared_ > info_.frames)
            fail("the recording is truncated: its header declares " +
                 std::to_string(declared_) + " frames, the file holds " +
                 std::to_string((long long)info_.frames));
    }
    if (info_.channels <= 0 || info_.samplerate <= 0 ||
        (!stream_ && info_.frames <= 0))
        fail("the file holds no audio");
    if (info_.channels > MAX_CHANNELS)
        fail(std::to_string(info_.channels) + " channels; at most " +
             std::to_string(MAX_CHANNELS) + " are mixed");
    if (channel_ > info_.channels)
        fail("--channel " + std::to_string(channel_) + ": the recording has " +
             std::to_string(info_.channels) +
             (info_.channels == 1 ? " channel" : " channels"));
    ratio_ = (double)CARD_RATE / info_.samplerate;
    if (ratio_ > 256 || ratio_ < 1.0 / 256)
        fail("a rate of " + std::to_string(info_.samplerate) +
             " Hz is too far from 43200 Hz to resample");
    if (info_.samplerate != CARD_RATE)
        resampler_.reset(new resampler(info_.samplerate, CARD_RATE));
    set_gain(gain_db);
    frames_.resize((size_t)PIECE_FRAMES * info_.channels);
    mono_.resize(PIECE_FRAMES);
    resampled_.resize((size_t)(PIECE_FRAMES * ratio_) + 16);
}

Recording::~Recording()
{
    if (file_)
        sf_close(file_);
}

double Recording::seconds() const
{
    return (double)frames_read_ / info_.samplerate;
}

double Recording::done() const
{
    if (stream_)
        return -1;
    return std::min(1.0, (double)frames_read_ / (double)info_.frames);
}

size_t Recording::fill_mono()
{
    sf_count_t n;
    {
        quiet_stderr quiet;
        n = sf_readf_float(file_, frames_.data(), PIECE_FRAMES);
    }
    if (n <= 0) {
        file_ended_ = true;
        if (frames_read_ == 0)
            fail(stream_ ? "no audio arrived" : "the file holds no audio");
        // A decoder that stops early (FLAC on damaged data) also leaves
        // fewer frames than declared.
        if (declared_ > frames_read_)
            fail("the recording is truncated: its header declares " +
                 std::to_string(declared_) + " frames, " +
                 std::to_string(frames_read_) + " could be read");
        return 0;
    }
    frames_read_ += n;
    const int c = info_.channels;
    if (channel_ > 0) {
        for (sf_count_t k = 0; k < n; k++)
            mono_[(size_t)k] = frames_[(size_t)k * c + channel_ - 1];
        return (size_t)n;
    }
    if (c == 1) {
        // The mean of one channel, as the loop below works it out (0 + s,
        // which makes -0 +0), in a loop the compiler vectorises.
        for (sf_count_t k = 0; k < n; k++)
            mono_[(size_t)k] = 0.0f + frames_[(size_t)k];
        return (size_t)n;
    }
    for (sf_count_t k = 0; k < n; k++) {
        float sum = 0;
        for (int j = 0; j < c; j++)
            sum += frames_[(size_t)k * c + j];
        mono_[(size_t)k] = sum / (float)c;
    }
    return (size_t)n;
}

void level_stats::add(const float *s, size_t n)
{
    // A run at a time up to the end of a tenth, the sums in locals: every
    // sample of both passes of -g auto goes through here.  The same
    // additions in the same order, so the same sums.
    const uint32_t TENTH = CARD_RATE / 10;
    double top = peak, all = sum_squares, tenth = tenth_sum;
    uint64_t full = clipped;
    size_t k = 0;
    while (k < n) {
        size_t run = std::min(n - k, (size_t)(TENTH - tenth_count));
        for (size_t end = k + run; k < end; k++) {
            double a = fabs(s[k]);
            top = std::max(top, a);
            all += a * a;
            tenth += a * a;
            // A 16-bit recording clipped at +32767 or -32768 reads 0.99997
            // or 1.
            full += a >= 32767.0 / 32768;
        }
        tenth_count += (uint32_t)run;
        if (tenth_count == TENTH) {
            tenths.push_back(tenth / tenth_count);
            tenth = 0;
            tenth_count = 0;
        }
    }
    peak = top;
    sum_squares = all;
    tenth_sum = tenth;
    clipped = full;
    count += n;
}

double level_stats::peak_db() const
{
    return peak > 0 ? 20 * log10(peak) : -INFINITY;
}

double level_stats::rms_db() const
{
    return count && sum_squares > 0 ? 10 * log10(sum_squares / count)
                                    : -INFINITY;
}

double level_stats::signal_rms_db() const
{
    std::vector<double> all = tenths;
    if (tenth_count > 0)
        all.push_back(tenth_sum / tenth_count);
    double loudest = 0;
    for (double t : all)
        loudest = std::max(loudest, t);
    double sum = 0;
    size_t n = 0;
    for (double t : all)
        if (t >= loudest / 100) {
            sum += t;
            n++;
        }
    return n && sum > 0 ? 10 * log10(sum / n) : -INFINITY;
}

void Recording::set_gain(double gain_db)
{
    scale_ = (float)(32767.0 * pow(10.0, gain_db / 20.0));
}

level_stats Recording::read_ahead(size_t n)
{
    ahead_.resize(n);
    size_t got = 0;
    while (got < n) {
        size_t k = read_float(ahead_.data() + got, n - got);
        if (k == 0)
            break;
        got += k;
    }
    ahead_.resize(got);
    ahead_used_ = 0;
    level_stats stats;
    stats.add(ahead_.data(), got);
    return stats;
}

size_t Recording::read(int16_t *out, size_t n)
{
    float piece[BLOCK];
    size_t given = 0;
    while (given < n) {
        size_t count = std::min(n - given, (size_t)BLOCK);
        if (ahead_used_ < ahead_.size()) {
            count = std::min(count, ahead_.size() - ahead_used_);
            memcpy(piece, ahead_.data() + ahead_used_, count * sizeof *piece);
            ahead_used_ += count;
        } else {
            count = read_float(piece, count);
            if (count == 0)
                break;
        }
        heard_.add(piece, count);
        for (size_t k = 0; k < count; k++) {
            float s = piece[k] * scale_;
            s = std::max(-32768.0f, std::min(32767.0f, s));
            out[given + k] = (int16_t)nearest(s);
        }
        given += count;
    }
    return given;
}

size_t Recording::read_float(float *out, size_t n)
{
    size_t given = 0;
    while (given < n) {
        if (mono_used_ == mono_count_) {
            if (flushed_)
                break;
            mono_used_ = 0;
            mono_count_ = file_ended_ ? 0 : fill_mono();
            if (!resampler_ && mono_count_ == 0)
                break;
        }
        const float *piece;
        size_t count;
        if (!resampler_) {
            piece = mono_.data() + mono_used_;
            count = std::min(n - given, mono_count_ - mono_used_);
            mono_used_ += count;
        } else {
            size_t used = 0;
            count = resampler_->process(
                file_ended_ ? nullptr : mono_.data() + mono_used_,
                mono_count_ - mono_used_, &used, resampled_.data(),
                std::min(n - given, resampled_.size()));
            mono_used_ += used;
            piece = resampled_.data();
            if (file_ended_ && count == 0)
                flushed_ = true;
        }
        memcpy(out + given, piece, count * sizeof *out);
        given += count;
    }
    return given;
}

}  // namespace cli
