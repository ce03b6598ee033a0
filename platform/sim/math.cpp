// The sine the driver's start-up uses for its table.
#include <math.h>

#include "platform/platform.h"

double pc_sin(double x)
{
    return sin(x);
}
