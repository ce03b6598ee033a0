// The frequency-to-value mapping as a plain function.
#include "dsp/demod.h"

#include "dsp/getvalue.h"

uint8_t getvalue(int16_t f)
{
    return getvalue_inline(f);
}
