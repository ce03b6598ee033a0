// The card settings, decided once at start-up from defaults, BLASTER and the
// command line, and fixed while resident.
#ifndef KAVIX_CONFIG_SETTINGS_H
#define KAVIX_CONFIG_SETTINGS_H

#include <stdint.h>

extern uint16_t SBPort;      // card base port
extern uint8_t SBIRQNumber;  // card interrupt line
extern uint8_t SBDMA;        // 8-bit DMA channel
extern uint8_t SBHighDMA;    // 16-bit DMA channel; above 7: none
extern uint16_t KeyingPort;  // base of the keying line's port; 0: no keying
extern int16_t corfactor;    // correction of the card rate, tenths of Hz
extern int16_t txmodefm;     // 1 = FM transmit, 0 = AM

void checkforsbprm(void);

#endif
