// The receive walk over a value function in C++ (the DOS build has it in
// assembly).
#include "signal/rxblock.h"

void rx_walk_values(session_state &s, const void *block, rx_value_fn value_at)
{
    const rx_block b = {block, s.rxmode};
    rx_walk(s, [&b, value_at](int16_t loc) { return value_at(loc, b); });
}
