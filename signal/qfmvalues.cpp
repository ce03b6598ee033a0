// The quadrature FM value walk in C++ (the DOS build has it in assembly):
// the preparation left the reading at every position, so a value is one
// look-up.
#include "signal/qfmvalues.h"

#include "signal/demod.h"
#include "signal/getvalue.h"
#include "signal/rxblock.h"

void qfm_values(session_state &s, const void *)
{
    const int16_t mode = s.rxmode;
    const int16_t *hz = qfm.slot + QFM_FRONT;
    rx_walk(s,
            [hz, mode](int16_t loc) { return getvalue_inline(hz[loc], mode); });
}
