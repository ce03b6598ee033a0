#include "cli/marker.h"

#include "cli/marker_format.h"

namespace cli {
namespace {

// The least difference between the means of the two runs, in received
// values (0-255).  The marker gives about 200 in AM and 240 or more in FM;
// noise, silence and a steady tone give next to nothing.
const double LEAST_STEP = 100;

}  // namespace

std::vector<uint8_t> start_marker(uint32_t rate)
{
    uint32_t run = marker_run(rate);
    std::vector<uint8_t> m(run, MARKER_TOP);
    m.insert(m.end(), run, MARKER_BOTTOM);
    return m;
}

long find_picture_start(const std::vector<uint8_t> &values, uint32_t rate)
{
    const long run = (long)marker_run(rate);
    const long n = (long)values.size();
    if (n < 2 * run)
        return -1;
    std::vector<long> sum((size_t)n + 1, 0);
    for (long k = 0; k < n; k++)
        sum[(size_t)k + 1] = sum[(size_t)k] + values[(size_t)k];
    // The step at k: mean of the run before k less the mean of the run
    // from k on.
    auto step = [&](long k) {
        return (double)((sum[(size_t)k] - sum[(size_t)(k - run)]) -
                        (sum[(size_t)(k + run)] - sum[(size_t)k])) /
               run;
    };
    for (long k = run; k + run <= n; k++) {
        if (step(k) < LEAST_STEP)
            continue;
        // The edge is where the step peaks; a flat peak (levels that read
        // the same for a few values) is taken at its middle.
        long best = k, last_best = k;
        double peak = step(k);
        for (long j = k + 1; j <= k + run && j + run <= n; j++) {
            double s = step(j);
            if (s > peak) {
                peak = s;
                best = last_best = j;
            } else if (s == peak && last_best == j - 1) {
                last_best = j;
            }
        }
        return (best + last_best) / 2 + run;
    }
    return -1;
}

}  // namespace cli
