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

struct value_queue {
    uint8_t aqueue[QUEUE_SLOTS];
    volatile int16_t head;  // slot the next value is written to
    volatile int16_t tail;  // slot the next value is read from
};

// One side of the queue for one or many values in a row: it reads both
// indices once, moves its own in a register and publishes it in one store
// at the end.  enqueueb and dequeueb are one value each; a block hook takes
// or gives a whole block's values this way, as the only side running while
// it works (the card's interrupt holds off the host), with the same results
// as one enqueueb / dequeueb per value.
struct queue_writer {
    // The slots as addresses: the one the next value goes to, the reader's,
    // and the ring's ends, so that a value costs no index arithmetic and the
    // queue need not stay in a register.
    uint8_t *h, *t, *ring, *end;
    explicit queue_writer(value_queue &q)
        : h(q.aqueue + q.head), t(q.aqueue + q.tail), ring(q.aqueue),
          end(q.aqueue + QUEUE_SLOTS)
    {
    }
    HOT_INLINE void put(uint8_t value)
    {
        uint8_t *n = h + 1;
        if (n == end)
            n = ring;
        if (n == t)
            return;  // full: the value is dropped
        *h = value;
        h = n;
    }
    void publish(value_queue &q) { q.head = (int16_t)(h - ring); }
};

struct queue_reader {
    value_queue &q;
    int16_t h, t;
    explicit queue_reader(value_queue &queue)
        : q(queue), h(queue.head), t(queue.tail)
    {
    }
    HOT_INLINE uint8_t take()
    {
        if (t == h)
            return QUEUE_EMPTY_VALUE;
        uint8_t v = q.aqueue[t];
        t = (int16_t)(t + 1);
        if (t >= QUEUE_SLOTS)
            t = 0;
        return v;
    }
    void publish() { q.tail = t; }
};

// Inline: the host's far entries take one value per call, and the session
// is one static object, so that these compile to direct accesses.  The
// producer writes the slot before it moves `head`; the consumer reads the
// slot before it moves `tail`.  Each index is read once per operation and
// written in one 16-bit store, so the host's side and the card's interrupt
// can use the queue at the same time without a lock.

inline int16_t queue_successor(int16_t i)
{
    int16_t n = (int16_t)(i + 1);
    if (n >= QUEUE_SLOTS)
        n = 0;
    return n;
}

// One value in; false (and the value dropped) when the queue is full.  The
// host's PUT_PIXEL, which tells the host which it was.
inline bool queue_put(value_queue &q, uint8_t value)
{
    int16_t h = q.head;
    int16_t n = queue_successor(h);
    if (n == q.tail)
        return false;
    q.aqueue[h] = value;
    q.head = n;
    return true;
}

// One value out; false when the queue is empty.  The host's GET_PIXEL.
inline bool queue_take(value_queue &q, uint8_t &value)
{
    int16_t t = q.tail;
    if (t == q.head)
        return false;
    value = q.aqueue[t];
    q.tail = queue_successor(t);
    return true;
}

// Stores the low 8 bits; dropped when full.
inline void enqueueb(value_queue &q, uint16_t value)
{
    queue_put(q, (uint8_t)value);
}

// QUEUE_EMPTY_VALUE when empty.
inline uint8_t dequeueb(value_queue &q)
{
    uint8_t v = QUEUE_EMPTY_VALUE;
    queue_take(q, v);
    return v;
}

inline int16_t queue_empty(const value_queue &q)
{
    return q.head == q.tail ? 1 : 0;
}

inline int16_t queue_full(const value_queue &q)
{
    int16_t h = q.head;
    return queue_successor(h) == q.tail ? 1 : 0;
}

inline int16_t queue_items(const value_queue &q)
{
    int16_t h = q.head;
    int16_t t = q.tail;
    int16_t n = (int16_t)(h - t);
    if (n < 0)
        n = (int16_t)(n + QUEUE_SLOTS);
    return n;
}

inline void reset_queue(value_queue &q)
{
    q.tail = 0;
    q.head = 0;
}

#endif
