#include "config/settings.h"

uint16_t SBPort = 0x220;
uint8_t SBIRQNumber = 5;
uint8_t SBDMA = 1;
uint8_t SBHighDMA = 255;
uint16_t KeyingPort = 0;
int16_t corfactor = 0;
int16_t txmodefm = 1;
