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
void get_buffers(int16_t c8, int16_t c16);
void install_handler_8(hookptr hook, session_state &state);
void install_handler_16(hookptr hook, session_state &state);
void start_input8(void);
void start_output8(void);
void start_input16(void);
void start_output16(void);
void stop_sound(void);
void toggleblock(volatile int16_t *p);

#endif
