// The DMA double buffer, the transfer start/stop operations and the card's
// interrupt service, which hands every finished block to the installed hook.
#ifndef KAVIX_SB_BUFFERS_H
#define KAVIX_SB_BUFFERS_H

#include <stdint.h>

#include "platform/platform.h"
#include "startup/seam.h"  // mem_8, STORAGE_BYTES, inthandler

extern int16_t *const mem_16;  // mem_8 as 16-bit samples

extern uint16_t blocklength;   // samples per block
extern uint16_t bufferlength;  // 2 * blocklength
extern int16_t cyclist8length;
extern int16_t cyclist16length;

// Far pointers to the first sample of each region and of each block.
extern farptr buf_8;
extern farptr buf_16;
extern farptr blockptr_8[2];
extern farptr blockptr_16[2];

// 1 when the latest get_buffers placed the regions; 0 before the first and
// after a request that does not fit the storage.  Transfers start only then.
extern int16_t buffers_ready;

extern uint32_t buffer8_addr, buffer16_addr;
extern uint16_t buffer8_page, buffer8_ofs;
extern uint16_t buffer16_page, buffer16_ofs;

// Between interrupts the block the card is transferring; while a hook runs,
// the block the card has just finished.
extern volatile int16_t curblock_8, curblock_16;
// 0 input running, 1 output running, 2 stopped.
enum { STATUS_INPUT = 0, STATUS_OUTPUT = 1, STATUS_STOPPED = 2 };
extern volatile int16_t current8status, current16status;

// A block hook: called once per finished block from the card's interrupt,
// with interrupts disabled.  (One code segment: a code pointer is the hook's
// whole address, replaced in one store the interrupt cannot split.)
typedef void (*hookptr)(void);
extern hookptr volatile handler_8;
extern hookptr volatile handler_16;

void set_blocklength(uint16_t n);
void get_buffers(int16_t c8, int16_t c16);
void install_handler_8(hookptr hook);
void install_handler_16(hookptr hook);
void start_input8(void);
void start_output8(void);
void start_input16(void);
void start_output16(void);
void stop_sound(void);
void toggleblock(volatile int16_t *p);

#endif
