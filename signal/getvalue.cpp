// The frequency-to-value mapping as a plain function.
#include "signal/demod.h"

#include "signal/getvalue.h"

uint8_t getvalue(int16_t f, int16_t mode)
{
    return getvalue_inline(f, mode);
}
