// The zero-crossing FM walk's pass forward (fm8_crossings) against the scan
// back from each position (fm8_frequency_at): the same frequency at every
// position a walk steps to, on blocks whose runs of same-side samples are
// mostly short, where the two ways of counting crossings part if they ever
// do.  The steps between positions mix the walk's usual few samples with
// jumps past a whole window, which restart the pass.
#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

#include "config/calib.h"
#include "fuzz/harness.h"
#include "signal/fm8scan.h"

namespace {

enum { HISTORY = 80, BLOCK = 1500 };

// A sample on one side of the zero line: mostly next to it or at the ends,
// where the interpolation's dividend and divisor are extreme.
uint8_t sample_on(bool above, uint32_t r)
{
    static const uint8_t ABOVE[] = {129, 130, 255, 254, 192};
    static const uint8_t BELOW[] = {128, 127, 0, 1, 64};
    uint32_t pick = r % 8;
    if (pick < 5)
        return above ? ABOVE[pick] : BELOW[pick];
    uint8_t off = (uint8_t)(r >> 8) % 128;  // 0 ... 127
    return above ? (uint8_t)(129 + off) : (uint8_t)(128 - off);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // The rates the calibration can give (corrections of -32768 ... 32767),
    // and beyond, up to where the C++'s products still fit.
    realsamplerate = in.ConsumeBool()
                         ? in.ConsumeIntegralInRange<int32_t>(401114, 466649)
                         : in.ConsumeIntegralInRange<int32_t>(1, 10000000);
    uint32_t seed = in.ConsumeIntegral<uint32_t>();
    int longest = in.ConsumeIntegralInRange<int>(1, 8);  // run length
    std::vector<uint8_t> steps;
    for (int n = in.ConsumeIntegralInRange<int>(1, 8); n > 0; n--)
        steps.push_back(in.ConsumeBool()
                            ? in.ConsumeIntegralInRange<uint8_t>(0, 12)
                            : in.ConsumeIntegral<uint8_t>());
    int16_t loc =
        in.ConsumeIntegralInRange<int16_t>(FM_SCAN - 1 - HISTORY, BLOCK - 1);

    // Runs of random lengths on alternating sides, then the input's own
    // bytes over the front of them.
    std::vector<uint8_t> buffer(HISTORY + BLOCK);
    bool above = seed & 1;
    for (size_t k = 0; k < buffer.size(); above = !above) {
        seed = seed * 1103515245u + 12345u;
        for (int n = 1 + (int)(seed >> 16) % longest;
             n > 0 && k < buffer.size(); n--) {
            seed = seed * 1103515245u + 12345u;
            buffer[k++] = sample_on(above, seed >> 8);
        }
    }
    std::vector<uint8_t> raw = in.ConsumeRemainingBytes<uint8_t>();
    for (size_t k = 0; k < raw.size() && k < buffer.size(); k++)
        buffer[k] = raw[k];

    const uint8_t *block = buffer.data() + HISTORY;
    fm8_crossings c;
    fm8_crossings_start(c, block, loc);
    for (size_t k = 0; loc < BLOCK;
         loc = (int16_t)(loc + steps[k++ % steps.size()])) {
        int16_t scanned = fm8_frequency_at(block + loc);
        int16_t passed = fm8_crossings_frequency(c, loc);
        if (scanned != passed)
            fuzz::fail("at %d: the scan gives %d Hz, the pass %d Hz", loc,
                       scanned, passed);
        if (k > 4 * BLOCK)
            break;  // steps of 0 only
    }
    return 0;
}
