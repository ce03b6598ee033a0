#include "sb/buffers.h"

uint8_t mem_8[STORAGE_BYTES] __attribute__((aligned(16)));
int16_t *const mem_16 = (int16_t *)mem_8;

uint16_t blocklength = 0;
uint16_t bufferlength = 0;
int16_t cyclist8length = 0;
int16_t cyclist16length = 0;

farptr buf_8;
farptr buf_16;
farptr blockptr_8[2];
farptr blockptr_16[2];

uint32_t buffer8_addr, buffer16_addr;
uint16_t buffer8_page, buffer8_ofs;
uint16_t buffer16_page, buffer16_ofs;

volatile int16_t curblock_8 = 0, curblock_16 = 0;
volatile int16_t current8status = STATUS_STOPPED;
volatile int16_t current16status = STATUS_STOPPED;

hookptr volatile handler_8 = 0;
hookptr volatile handler_16 = 0;
