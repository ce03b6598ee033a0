#include "sb/setup.h"

float sbversion = 0;
int16_t support16bit = 0;
int16_t use16bit = 0;
