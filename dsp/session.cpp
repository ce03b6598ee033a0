/*
 * Defines the data rate and transmit phase state, zero at load.
 */
#include "dsp/session.h"

int32_t datarate10 = 0;
int32_t txphase = 0;
int32_t txphase1 = 0;
