// Sine on the x87 (start-up only).  The result is stored as a double so that
// the value is the same double precision the Linux build computes with.
#include "platform/platform.h"

double pc_sin(double x)
{
    volatile double r;
    asm("fsin" : "=t"(r) : "0"(x));
    return r;
}
