// The signal processing's session state.
#include "signal/state.h"

int32_t datarate10 = 0;
int16_t rxmode = 0;
int32_t txphase = 0;
int32_t txphase1 = 0;
