// The zero-crossing FM walk's pass forward (fm8_crossings) against the scan
// back from each position (fm8_frequency_at): the same frequency at every
// position a walk steps to, on blocks whose runs of same-side samples are
// mostly short, where the two ways of counting crossings part if they ever
// do.  The steps between positions mix the walk's usual few samples with
// jumps past a whole window, which restart the pass.  The bounds that let
// the DOS build's pass use narrow divisions (signal/i386/fm8scan.S) are
// checked on every window as well.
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

// What the assembly's divisions rely on: fractions of 0 ... 100 (DIV r8),
// at most 15 crossings counted over a span of 200 ... 4500 with at least 200
// per crossing, and at the calibrated rates a product below 2^32 whose
// quotient fits 16 bits (DIV r16).
void check_bounds(const fm8_crossings &c, bool calibrated)
{
    uint8_t kept = (uint8_t)(c.tail - c.head);
    if (kept > FM_RING)
        fuzz::fail("%d crossings kept", kept);
    for (uint8_t k = c.head; k != c.tail; k++)
        if (c.fraction[k & (FM_RING - 1)] > FM_CROSSING_STEPS)
            fuzz::fail("fraction %d", c.fraction[k & (FM_RING - 1)]);
    if (kept < 2)
        return;
    int o = c.head & (FM_RING - 1), n = (c.tail - 1) & (FM_RING - 1);
    int32_t counted = kept - 1;
    int32_t span = FM_CROSSING_STEPS * (c.end[n] - c.end[o]) + c.fraction[o] -
                   c.fraction[n];
    if (counted > 15 || span < 200 * counted || span > 4500)
        fuzz::fail("%d crossings over %d", counted, span);
    uint64_t product =
        (uint64_t)counted * (uint64_t)realsamplerate * (FM_HZ_SCALE / 2);
    if (calibrated && (product >> 32 != 0 || product / span > 0xFFFF))
        fuzz::fail("%d crossings over %d at %d", counted, span, realsamplerate);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // The rates the calibration can give (corrections of -32768 ... 32767),
    // and beyond, up to where the C++'s products still fit.
    const bool calibrated = in.ConsumeBool();
    realsamplerate = calibrated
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
        check_bounds(c, calibrated);
        if (k > 4 * BLOCK)
            break;  // steps of 0 only
    }
    return 0;
}
