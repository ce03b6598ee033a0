// The value queue: one ring of bytes between the host's calls and the card's
// interrupt.  Single producer, single consumer, no lock: only the producer
// moves `head`, only the consumer moves `tail`, each in one 16-bit store.
#ifndef KAVIX_SIGNAL_QUEUE_H
#define KAVIX_SIGNAL_QUEUE_H

#include <stdint.h>

#include "platform/platform.h"

enum {
    QUEUE_SLOTS = 600,      // one slot stays free: at most 599 values
    QUEUE_EMPTY_VALUE = 63  // what a read of an empty queue gives
};

extern uint8_t aqueue[QUEUE_SLOTS];
extern volatile int16_t head;  // slot the next value is written to
extern volatile int16_t tail;  // slot the next value is read from

void enqueueb(uint16_t value);  // stores the low 8 bits; dropped when full
uint8_t dequeueb(void);         // QUEUE_EMPTY_VALUE when empty
int16_t queue_empty(void);
int16_t queue_full(void);
int16_t queue_items(void);
void reset_queue(void);

// One side of the queue for one or many values in a row: it reads both
// indices once, moves its own in a register and publishes it in one store
// at the end.  enqueueb and dequeueb are one value each; a block hook takes
// or gives a whole block's values this way, as the only side running while
// it works (the card's interrupt holds off the host), with the same results
// as one enqueueb / dequeueb per value.
struct QueueWriter {
    int16_t h, t;
    QueueWriter() : h(head), t(tail) {}
    HOT_INLINE void put(uint8_t value)
    {
        int16_t n = (int16_t)(h + 1);
        if (n >= QUEUE_SLOTS)
            n = 0;
        if (n == t)
            return;  // full: the value is dropped
        aqueue[h] = value;
        h = n;
    }
    void publish() { head = h; }
};

struct QueueReader {
    int16_t h, t;
    QueueReader() : h(head), t(tail) {}
    HOT_INLINE uint8_t take()
    {
        if (t == h)
            return QUEUE_EMPTY_VALUE;
        uint8_t v = aqueue[t];
        t = (int16_t)(t + 1);
        if (t >= QUEUE_SLOTS)
            t = 0;
        return v;
    }
    void publish() { tail = t; }
};

#endif
