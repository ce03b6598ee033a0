/*
 * Converts mono float audio between sampling rates through one soxr stream, whose filter keeps its
 * state from call to call. The caller hands process() successive pieces, moves on by the count
 * reported as used, then passes a null input until nothing more comes out. resample_samples() runs
 * that whole cycle over samples held in memory.
 */
#include "cli/resampler.h"

#include <math.h>

#include <algorithm>
#include <string>

#include "cli/failure.h"

namespace cli {

resampler::resampler(double from, double to)
{
    // Written as a negation so that a NaN rate, which fails every comparison, is refused too.
    if (!(from > 0 && to > 0 && to / from <= 256 && from / to <= 256))
        throw Failure("resampler: no change of rate from " +
                      std::to_string(from) + " to " + std::to_string(to));
    // The low quality recipe (16-bit precision, a wider roll-off at the top
    // of the band) is finer than the card's samples and far above the
    // signals' 1100-2400 Hz, and the quickest after the cubic one.  One
    // thread: the command runs beside others.
    soxr_error_t error = nullptr;
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_LQ, 0);
    soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_ = soxr_create(from, to, 1, &error, &io, &quality, &runtime);
    if (!soxr_ || error)
        throw Failure(std::string("resampler: ") +
                      (error ? error : "not created"));
}

resampler::~resampler()
{
    soxr_delete(soxr_);
}

size_t resampler::process(const float *in, size_t n, size_t *used, float *out,
                          size_t room)
{
    size_t done_in = 0, done_out = 0;
    soxr_error_t error =
        soxr_process(soxr_, in, in ? n : 0, &done_in, out, room, &done_out);
    if (error)
        throw Failure(std::string("resampler: ") + error);
    if (used)
        *used = done_in;
    return done_out;
}

std::vector<int16_t> resample_samples(const std::vector<int16_t> &samples,
                                      double from, double to)
{
    enum { PIECE = 8192 };
    resampler r(from, to);
    std::vector<int16_t> out;
    out.reserve((size_t)((double)samples.size() * to / from) + PIECE);
    std::vector<float> in(PIECE), piece((size_t)(PIECE * (to / from)) + 64);
    size_t next = 0;
    for (;;) {
        size_t n = std::min((size_t)PIECE, samples.size() - next);
        // The floats keep the 16-bit range, not 1.0 as full scale; the clipping below relies on
        // it.
        for (size_t k = 0; k < n; k++)
            in[k] = samples[next + k];
        size_t used = 0;
        size_t got = r.process(n ? in.data() : nullptr, n, &used, piece.data(),
                               piece.size());
        // Samples offered but not taken are offered again in the next round.
        next += used;
        // Filtering can overshoot full scale: unclipped, 32800 would wrap to -32736 in the cast.
        for (size_t k = 0; k < got; k++)
            out.push_back((int16_t)lrintf(
                std::max(-32768.0f, std::min(32767.0f, piece[k]))));
        // No output while input remains is not the end: the filter may still be filling.
        if (n == 0 && got == 0)
            break;
    }
    return out;
}

}  // namespace cli
