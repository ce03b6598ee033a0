// The quadrature FM value walk in C++ (the DOS build has it in assembly).
#include "signal/qfmvalues.h"

#include "signal/demod.h"
#include "signal/getvalue.h"
#include "signal/rxblock.h"

// The 50 frequencies behind a value, as a running sum: the read position
// moves by a few samples per value, so the sum loses the entries it leaves
// and gains those it reaches instead of being summed afresh (the first value
// of a block, and steps longer than half the window, sum afresh).
struct qfm_window {
    int16_t start;  // freq index of the window's first entry; -1: none yet
    int32_t sum;
    int16_t mode;  // the receive mode
    explicit qfm_window(int16_t rxmode) : start(-1), sum(0), mode(rxmode) {}
    HOT_INLINE uint8_t value_at(int16_t loc)
    {
        int16_t to = (int16_t)(loc + 1);
        int16_t moved = (int16_t)(to - start);
        if (start < 0 || moved > QFM_SLIDE_LIMIT) {
            sum = 0;
            for (int16_t i = 0; i < QFM_AVERAGE; i++)
                sum += qfm.freq[to + i];
        } else {
            for (int16_t i = start; i < to; i++)
                sum += qfm.freq[i + QFM_AVERAGE] - qfm.freq[i];
        }
        start = to;
        return getvalue_inline(qfm_hz(sum), mode);
    }
};

void qfm_values(session_state &s, const void *)
{
    qfm_window window(s.rxmode);
    rx_walk(s, [&window](int16_t loc) { return window.value_at(loc); });
}
