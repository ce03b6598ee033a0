// Inside the simulated PC: DOS's memory chain and the program's blocks.
#ifndef KAVIX_PLATFORM_SIM_DOS_H
#define KAVIX_PLATFORM_SIM_DOS_H

#include <stdint.h>

#include "platform/sim/machine.h"

namespace sim {
namespace machine {

// The layout of conventional memory: DOS, the program's environment block,
// the program (PSP at DRIVER_PSP), then free memory up to 640 KB.
enum : uint16_t {
    FIRST_MCB = 0x0600,
    ENV_PARAGRAPHS = 0x003F,
    ENV_MCB = DRIVER_PSP - 1 - ENV_PARAGRAPHS - 1,
    ENV_SEGMENT = ENV_MCB + 1,
    TOP_SEGMENT = 0xA000,
};

void build_memory_chain();
// Makes [segment, segment + paragraphs) a block of `owner`; false when that
// memory is not free.
bool claim_block(uint16_t segment, uint16_t paragraphs, uint16_t owner);
void resize_block(uint16_t segment, uint16_t paragraphs);  // DOS 4Ah
void free_owned_by(uint16_t psp);  // what DOS does when a program ends

}  // namespace machine
}  // namespace sim

#endif
