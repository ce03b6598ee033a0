#include "cli/recording.h"

#include <errno.h>
#include <math.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>

#include "cli/driver_host.h"
#include "cli/failure.h"

namespace cli {
namespace {

enum { PIECE_FRAMES = 8192, MAX_CHANNELS = 256 };

// libsndfile opens a file whose data is shorter than its header says and
// reads what is there; it only notes it in its log, as "(should be N)" on
// the line of the size it found wrong.  Such a recording lost its end.
std::string truncation_note(SNDFILE *f)
{
    char log[8192] = "";
    sf_command(f, SFC_GET_LOG_INFO, log, sizeof log);
    for (const char *line = log; *line;) {
        const char *end = strchr(line, '\n');
        std::string l(line, end ? (size_t)(end - line) : strlen(line));
        if (l.compare(0, 4, "data") == 0 || l.compare(0, 4, "SSND") == 0) {
            size_t should = l.find("(should be ");
            size_t colon = l.find(':');
            if (should != std::string::npos && colon != std::string::npos) {
                std::string claimed = l.substr(colon + 1, should - colon - 1);
                claimed.erase(0, claimed.find_first_not_of(' '));
                claimed.erase(claimed.find_last_not_of(' ') + 1);
                std::string held = l.substr(should + 11);
                held.erase(held.find(')'));
                return "its header promises " + claimed +
                       " bytes of audio, the file holds " + held;
            }
        }
        if (!end)
            break;
        line = end + 1;
    }
    return "";
}

}  // namespace

Recording::Recording(const std::string &path, double gain_db) : path_(path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        throw Failure(path + ": " + strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw Failure(path + ": not a file");
    if (st.st_size == 0)
        throw Failure(path + ": the file is empty");
    memset(&info_, 0, sizeof info_);
    file_ = sf_open(path.c_str(), SFM_READ, &info_);
    if (!file_)
        throw Failure(path + ": not a recording libsndfile reads (" +
                      sf_strerror(nullptr) + ")");
    std::string cut = truncation_note(file_);
    if (!cut.empty()) {
        sf_close(file_);
        throw Failure(path + ": the recording is truncated: " + cut);
    }
    if (info_.frames <= 0 || info_.channels <= 0 || info_.samplerate <= 0) {
        sf_close(file_);
        throw Failure(path + ": the file holds no audio");
    }
    if (info_.channels > MAX_CHANNELS) {
        sf_close(file_);
        throw Failure(path + ": " + std::to_string(info_.channels) +
                      " channels; at most " + std::to_string(MAX_CHANNELS) +
                      " are mixed");
    }
    ratio_ = (double)CARD_RATE / info_.samplerate;
    if (!src_is_valid_ratio(ratio_)) {
        sf_close(file_);
        throw Failure(path + ": a rate of " + std::to_string(info_.samplerate) +
                      " Hz is too far from 43200 Hz to resample");
    }
    if (info_.samplerate != CARD_RATE) {
        int error = 0;
        resampler_ = src_new(SRC_SINC_FASTEST, 1, &error);
        if (!resampler_) {
            sf_close(file_);
            throw Failure(std::string("resampler: ") + src_strerror(error));
        }
    }
    scale_ = (float)(32767.0 * pow(10.0, gain_db / 20.0));
    frames_.resize((size_t)PIECE_FRAMES * info_.channels);
    mono_.resize(PIECE_FRAMES);
    resampled_.resize((size_t)(PIECE_FRAMES * ratio_) + 16);
}

Recording::~Recording()
{
    if (resampler_)
        src_delete(resampler_);
    if (file_)
        sf_close(file_);
}

double Recording::seconds() const
{
    return (double)info_.frames / info_.samplerate;
}

double Recording::done() const
{
    return std::min(1.0, (double)frames_read_ / (double)info_.frames);
}

size_t Recording::fill_mono()
{
    sf_count_t n = sf_readf_float(file_, frames_.data(), PIECE_FRAMES);
    if (n <= 0) {
        file_ended_ = true;
        return 0;
    }
    frames_read_ += n;
    const int c = info_.channels;
    for (sf_count_t k = 0; k < n; k++) {
        float sum = 0;
        for (int j = 0; j < c; j++)
            sum += frames_[(size_t)k * c + j];
        mono_[(size_t)k] = sum / (float)c;
    }
    return (size_t)n;
}

size_t Recording::read(int16_t *out, size_t n)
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
            SRC_DATA d = SRC_DATA();
            d.data_in = mono_.data() + mono_used_;
            d.input_frames = (long)(mono_count_ - mono_used_);
            d.data_out = resampled_.data();
            d.output_frames = (long)std::min(n - given, resampled_.size());
            d.src_ratio = ratio_;
            d.end_of_input = file_ended_ ? 1 : 0;
            int error = src_process(resampler_, &d);
            if (error)
                throw Failure(std::string("resampler: ") + src_strerror(error));
            mono_used_ += (size_t)d.input_frames_used;
            piece = resampled_.data();
            count = (size_t)d.output_frames_gen;
            if (file_ended_ && count == 0)
                flushed_ = true;
        }
        for (size_t k = 0; k < count; k++) {
            float s = piece[k] * scale_;
            s = std::max(-32768.0f, std::min(32767.0f, s));
            out[given + k] = (int16_t)lrintf(s);
        }
        given += count;
    }
    return given;
}

}  // namespace cli
