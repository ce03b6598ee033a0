#include "config/calib.h"

uint16_t samplerate = 43200;
int32_t realsamplerate = 0;
int32_t AddPhase = 0;
int16_t outsignal[360];
