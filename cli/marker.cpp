#include "cli/marker.h"

#include <math.h>

#include "cli/marker_format.h"

namespace cli {

// Measured: the marker sent by transmit scores 192-194 in AM and 224-246 in
// FM (both cards, 1200 and 4800 values a second, 43200, 44100 and 48000 Hz
// files), still 153-218 under white noise up to 0.3 of full scale beside a
// signal at 0.46.  Without a marker nothing scores above 57: sox's white and
// pink noise, a steady tone and silence (-189 to 0 in every mode), the bars
// and test pictures sent without it (-130 to 0), and falling 2300 -> 1500 Hz
// sweeps of 0.2 s (54 to 57, which the step of the means alone, 126, took
// for a marker).  Only what has the marker's shape
// passes, such as sox tones of 2300 then 1500 Hz (245-255 in FM).
const double LEAST_MARKER_STRENGTH = 120;

std::vector<uint8_t> start_marker(uint32_t rate)
{
    uint32_t run = marker_run(rate);
    std::vector<uint8_t> m(run, MARKER_TOP);
    m.insert(m.end(), run, MARKER_BOTTOM);
    return m;
}

marker_match find_picture_start(const std::vector<uint8_t> &values,
                                uint32_t rate)
{
    marker_match found;
    const long run = (long)marker_run(rate);
    const long n = (long)values.size();
    if (n < 2 * run)
        return found;
    std::vector<int64_t> sum((size_t)n + 1, 0), squares((size_t)n + 1, 0);
    for (long k = 0; k < n; k++) {
        int64_t v = values[(size_t)k];
        sum[(size_t)k + 1] = sum[(size_t)k] + v;
        squares[(size_t)k + 1] = squares[(size_t)k] + v * v;
    }
    // Mean and spread of the run of values [from, from + run).
    auto spread = [&](long from, double *mean) {
        double s = (double)(sum[(size_t)(from + run)] - sum[(size_t)from]);
        double q =
            (double)(squares[(size_t)(from + run)] - squares[(size_t)from]);
        *mean = s / run;
        double variance = q / run - *mean * *mean;
        return variance > 0 ? sqrt(variance) : 0.0;
    };
    // The strength of an edge at k: the run before it high, the run from it
    // on low, both flat.
    auto strength = [&](long k) {
        double high, low;
        double spread_high = spread(k - run, &high);
        double spread_low = spread(k, &low);
        return high - low - spread_high - spread_low;
    };
    for (long k = run; k + run <= n; k++) {
        double s = strength(k);
        if (s > found.strength || found.at < 0) {
            found.strength = s;
            found.at = k;
        }
        if (s < LEAST_MARKER_STRENGTH)
            continue;
        // The edge is where the strength peaks; a flat peak (levels that
        // read the same for a few values) is taken at its middle.
        long best = k, last_best = k;
        double peak = s;
        for (long j = k + 1; j <= k + run && j + run <= n; j++) {
            double t = strength(j);
            if (t > peak) {
                peak = t;
                best = last_best = j;
            } else if (t == peak && last_best == j - 1) {
                last_best = j;
            }
        }
        found.at = (best + last_best) / 2;
        found.strength = peak;
        found.start = found.at + run;
        return found;
    }
    return found;
}

}  // namespace cli
