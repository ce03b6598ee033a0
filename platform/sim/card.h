// Inside the simulated PC: what the card's mixer needs of its DSP.
#ifndef KAVIX_PLATFORM_SIM_CARD_H
#define KAVIX_PLATFORM_SIM_CARD_H

#include <stdint.h>

namespace sim {
namespace machine {

// Mixer register 82h: bit 0 an 8-bit, bit 1 a 16-bit block interrupt pending.
uint8_t card_interrupt_status();
bool mixer_read(uint16_t port, uint8_t *value);
bool mixer_write(uint16_t port, uint8_t value);
void reset_mixer();

}  // namespace machine
}  // namespace sim

#endif
