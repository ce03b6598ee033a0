// The value queue: one ring of bytes between the host's calls and the card's
// interrupt.  Single producer, single consumer, no lock: only the producer
// moves `head`, only the consumer moves `tail`, each in one 16-bit store.
#ifndef KAVIX_CORE_QUEUE_H
#define KAVIX_CORE_QUEUE_H

#include <stdint.h>

enum { QUEUE_SLOTS = 600 };  // one slot stays free: at most 599 values

extern uint8_t aqueue[QUEUE_SLOTS];
extern volatile int16_t head;  // slot the next value is written to
extern volatile int16_t tail;  // slot the next value is read from

void enqueueb(uint16_t value);  // stores the low 8 bits; dropped when full
uint8_t dequeueb(void);         // 63 when empty
int16_t queue_empty(void);
int16_t queue_full(void);
int16_t queue_items(void);
void reset_queue(void);

#endif
