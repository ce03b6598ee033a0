// The zero-crossing scan in C++ (the DOS build has it in assembly).
#include "signal/fm8scan.h"

#include "config/calib.h"
#include "platform/platform.h"
#include "signal/rxblock.h"

// Where the side that q[0], q[1] and q[2] confirmed began, in
// FM_CROSSING_STEPS per sample back from x: the line through q[3] (the last
// sample on the old side) and q[2] meets the zero line there.
static HOT_INLINE int32_t crossing_back(const uint8_t *x, const uint8_t *q)
{
    int16_t a = q[3], b = q[2];
    int32_t fraction = ((int32_t)FM_CROSSING_STEPS * (a - ZERO_LINE)) / (a - b);
    // a and b lie on either side of the zero line: 0 <= fraction <= 100.
    return fraction + (int32_t)FM_CROSSING_STEPS * (int16_t)(x - q) -
           3 * FM_CROSSING_STEPS;
}

// crossings half-periods in span / FM_CROSSING_STEPS samples of a clock of
// realsamplerate / FM_RATE_STEPS Hz.
static HOT_INLINE int16_t fm8_hz(int16_t crossings, int32_t span)
{
    return (int16_t)(((int32_t)crossings * realsamplerate * FM_HZ_SCALE) /
                     (2 * span));
}

// The scan runs from the read position back.  Which side is confirmed, and
// how many samples of the other side have been seen in a row, is the place
// in the code rather than variables: each label reads one sample and goes on
// to the state it leads to.  A side change before any crossing is the newest
// crossing; each one after it counts, the last being the oldest.
int16_t fm8_frequency_at(const uint8_t *x)
{
    const uint8_t *p = x;  // the next sample to read
    const uint8_t *const end = x - FM_SCAN;
    const uint8_t *newest = 0, *oldest = 0;
    int16_t crossings = 0;

#define NEXT(to_above, to_below)                                               \
    do {                                                                       \
        if (p == end)                                                          \
            goto done;                                                         \
        if (*p-- > ZERO_LINE)                                                  \
            goto to_above;                                                     \
        goto to_below;                                                         \
    } while (0)

    // No side confirmed yet: runs of one or two on either side.
    NEXT(none_above1, none_below1);
none_above1:
    NEXT(none_above2, none_below1);
none_above2:
    NEXT(first_above, none_below1);
none_below1:
    NEXT(none_above1, none_below2);
none_below2:
    NEXT(none_above1, first_below);

    // A side confirmed, no crossing yet; counting samples of the other side.
first_above:
    NEXT(first_above, first_above_b1);
first_above_b1:
    NEXT(first_above, first_above_b2);
first_above_b2:
    NEXT(first_above, newest_below);
first_below:
    NEXT(first_below_a1, first_below);
first_below_a1:
    NEXT(first_below_a2, first_below);
first_below_a2:
    NEXT(newest_above, first_below);

newest_below:
    newest = p + 1;
    goto later_below;
newest_above:
    newest = p + 1;
    goto later_above;

    // Every further side change counts.
later_above:
    NEXT(later_above, later_above_b1);
later_above_b1:
    NEXT(later_above, later_above_b2);
later_above_b2:
    NEXT(later_above, crossed_below);
later_below:
    NEXT(later_below_a1, later_below);
later_below_a1:
    NEXT(later_below_a2, later_below);
later_below_a2:
    NEXT(crossed_above, later_below);

crossed_below:
    oldest = p + 1;
    crossings++;
    goto later_below;
crossed_above:
    oldest = p + 1;
    crossings++;
    goto later_above;
#undef NEXT

done:
    if (crossings == 0)
        return 0;
    return fm8_hz(crossings,
                  crossing_back(x, oldest) - crossing_back(x, newest));
}

void fm8_crossings_start(fm8_crossings &c, const void *block, int16_t loc)
{
    c.samples = (const uint8_t *)block;
    c.next = (int16_t)(loc - (FM_SCAN - 1));
    c.last_long = c.side = c.run = 0;
    c.head = c.tail = 0;
}

int16_t fm8_crossings_frequency(fm8_crossings &c, int16_t loc)
{
    if (c.next < loc - (FM_SCAN - 1))
        fm8_crossings_start(c, c.samples, loc);
    const uint8_t *x = c.samples;
    for (; c.next <= loc; c.next++) {
        int8_t v = x[c.next] > ZERO_LINE ? 1 : -1;
        if (v != c.side) {
            if (c.run == 3)
                c.long_end = (int16_t)(c.next - 1);
            c.side = v;
            c.run = 0;
        }
        if (c.run < 3 && ++c.run == 3) {
            if (c.last_long == -v) {
                // The older side's last sample and the newer side's first.
                int16_t b = x[c.long_end], a = x[c.long_end + 1];
                uint8_t k = (uint8_t)(c.tail++ & (FM_RING - 1));
                c.end[k] = c.long_end;
                c.fraction[k] =
                    (uint8_t)((FM_CROSSING_STEPS * (a - ZERO_LINE)) / (a - b));
            }
            c.last_long = v;
        }
    }
    while (c.head != c.tail && c.end[c.head & (FM_RING - 1)] < loc - FM_KEEP)
        c.head++;
    uint8_t kept = (uint8_t)(c.tail - c.head);
    if (kept < 2)
        return 0;
    uint8_t o = (uint8_t)(c.head & (FM_RING - 1)),
            n = (uint8_t)((c.tail - 1) & (FM_RING - 1));
    // crossing_back's difference: the sample steps between the two ends,
    // and each one's fraction before the sample after its end.
    return fm8_hz(kept - 1, FM_CROSSING_STEPS * (c.end[n] - c.end[o]) +
                                c.fraction[o] - c.fraction[n]);
}

void fm8_walk(session_state &s, const void *block)
{
    fm8_crossings c;
    fm8_crossings_start(c, block, s.currentloc);
    const int16_t mode = s.rxmode;
    rx_walk(s, [&c, mode](int16_t loc) {
        return getvalue(fm8_crossings_frequency(c, loc), mode);
    });
}
