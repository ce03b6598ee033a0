// The DMA double buffer, the transfer start/stop operations and the card's
// interrupt service, which hands every finished block to the installed hook.
#ifndef KAVIX_SB_BUFFERS_H
#define KAVIX_SB_BUFFERS_H

#include <stdint.h>

#include "platform/platform.h"
#include "sb/card.h"
#include "startup/seam.h"  // mem_8, STORAGE_BYTES, inthandler

extern int16_t *const mem_16;  // mem_8 as 16-bit samples

void set_blocklength(uint16_t n);
// Places the regions behind prefixes of c8 and c16 samples; under a V86
// memory manager with VDS the transferring channel's region is locked (see
// buffers.cpp).  buffers_ready says whether it worked.
void get_buffers(int16_t c8, int16_t c16);
// The lock get_buffers took, if any, given back: the manager's translation
// on again for the channel, the region unlocked.  Every stop calls it.
void release_dma_region(void);
void install_handler_8(hookptr hook, session_state &state);
void install_handler_16(hookptr hook, session_state &state);
void start_input8(void);
void start_output8(void);
void start_input16(void);
void start_output16(void);
void stop_sound(void);
void toggleblock(volatile int16_t *p);

#endif
