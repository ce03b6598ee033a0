// The value queue.  The producer writes the slot before it moves `head`; the
// consumer reads the slot before it moves `tail`.  Each index is read once
// per operation and written in one 16-bit store, so the host's side and the
// card's interrupt can use the queue at the same time without a lock.
#include "signal/queue.h"

volatile int16_t head = 0;
volatile int16_t tail = 0;
uint8_t aqueue[QUEUE_SLOTS];

static int16_t successor(int16_t i)
{
    int16_t n = (int16_t)(i + 1);
    if (n >= QUEUE_SLOTS)
        n = 0;
    return n;
}

void enqueueb(uint16_t value)
{
    QueueWriter w;
    w.put((uint8_t)value);
    w.publish();
}

uint8_t dequeueb(void)
{
    QueueReader r;
    uint8_t v = r.take();
    r.publish();
    return v;
}

int16_t queue_empty(void)
{
    return head == tail ? 1 : 0;
}

int16_t queue_full(void)
{
    int16_t h = head;
    return successor(h) == tail ? 1 : 0;
}

int16_t queue_items(void)
{
    int16_t h = head;
    int16_t t = tail;
    int16_t n = (int16_t)(h - t);
    if (n < 0)
        n = (int16_t)(n + QUEUE_SLOTS);
    return n;
}

void reset_queue(void)
{
    tail = 0;
    head = 0;
}
