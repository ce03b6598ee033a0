// A change of sampling rate for mono audio in floats, in pieces, with
// libsoxr: a recording's rate to the card's, and the card's output to the
// rate another program wants.
#ifndef KAVIX_CLI_RESAMPLER_H
#define KAVIX_CLI_RESAMPLER_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include <soxr.h>

namespace cli {

class resampler {
public:
    // Throws Failure when the rates are too far apart (more than 256 times).
    resampler(double from, double to);
    ~resampler();
    resampler(const resampler &) = delete;
    resampler &operator=(const resampler &) = delete;

    // Takes up to n samples of `in` (tells how many in *used) and gives up
    // to `room` samples in `out`; returns how many.  in == nullptr: the
    // input has ended, and what the filter still holds comes out (0 once
    // it is all out).
    size_t process(const float *in, size_t n, size_t *used, float *out,
                   size_t room);

private:
    soxr_t soxr_ = nullptr;
};

// Signed 16-bit samples at `from` per second as they sound at `to`, rounded
// and clipped to 16 bits.
std::vector<int16_t> resample_samples(const std::vector<int16_t> &samples,
                                      double from, double to);

}  // namespace cli

#endif
