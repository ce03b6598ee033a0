/*
 * Synthesises sample blocks, runs the driver's hooks over them and collects the results. A layout
 * function has to run first, because the fills and runners work from the block pointers and
 * history length it stores in the shared card state. On receive, a Wave is sampled into a block,
 * the hook is called on it, and drain() moves what was queued in the session into the result. On
 * transmit, the samples are copied out of the block after the hook returns.
 */
#include "tests/support/signal.h"
#include "session/session.h"

#include <math.h>

#include "signal/queue.h"
#include "platform/platform.h"
#include "sb/buffers.h"

namespace sig {

Wave tone(double hz, double amplitude, double phase, double rate)
{
    return [=](int64_t n) {
        return amplitude * sin(2.0 * M_PI * hz * (double)n / rate + phase);
    };
}

Wave level(double value)
{
    return [=](int64_t) { return value; };
}

int16_t to16(double v)
{
    // Halves round upward: 2.5 gives 3 and -2.5 gives -2. Clipping happens while the value is
    // still a double, since casting one that is out of range is undefined.
    double r = floor(v + 0.5);
    if (r > 32767)
        r = 32767;
    if (r < -32768)
        r = -32768;
    return (int16_t)r;
}

uint8_t to8(double v)
{
    // The zero line is added before clipping, so 200 becomes 328 and is held at 255.
    double r = floor(v + 0.5) + 128;
    if (r > 255)
        r = 255;
    if (r < 0)
        r = 0;
    return (uint8_t)r;
}

void layout8(int16_t history)
{
    farptr base = far_from_near(mem_8);
    card.ch8.blockptr[0] = far_add(base, (uint16_t)history);
    card.ch8.blockptr[1] = far_add(card.ch8.blockptr[0], BLOCK);
    card.ch8.cyclistlength = history;
}

void layout16(int16_t history)
{
    farptr base = far_from_near(mem_8);
    // Offsets are twice the sample count: with a history of 80, block 0 starts 160 past the base
    // and block 1 another 3000.
    card.ch16.blockptr[0] = far_add(base, (uint16_t)(2 * history));
    card.ch16.blockptr[1] = far_add(card.ch16.blockptr[0], 2 * BLOCK);
    card.ch16.cyclistlength = history;
}

uint8_t *block8(int b)
{
    return (uint8_t *)far_to_near(card.ch8.blockptr[b]);
}

int16_t *block16(int b)
{
    return (int16_t *)far_to_near(card.ch16.blockptr[b]);
}

void fill8(int b, int64_t first, const Wave &w, int16_t history)
{
    uint8_t *x = block8(b);
    // Negative indexes reach the history. For block 1 they overwrite the tail of block 0, with the
    // same values if the blocks are consecutive.
    for (int i = -history; i < BLOCK; i++)
        x[i] = to8(w(first + i));
    card.ch8.curblock = (int16_t)b;
}

void fill16(int b, int64_t first, const Wave &w, int16_t history)
{
    int16_t *x = block16(b);
    for (int i = -history; i < BLOCK; i++)
        x[i] = to16(w(first + i));
    card.ch16.curblock = (int16_t)b;
}

const uint8_t *current8()
{
    return block8(card.ch8.curblock);
}

const int16_t *current16()
{
    return block16(card.ch16.curblock);
}

static void drain(std::vector<uint8_t> &out)
{
    while (!queue_empty(session.queue))
        out.push_back(dequeueb(session.queue));
}

std::vector<uint8_t> receive8(hookptr hook, int blocks, const Wave &w)
{
    std::vector<uint8_t> out;
    for (int k = 0; k < blocks; k++) {
        // Passing the laid-out history, not the default, keeps the fill from writing in front of
        // the storage when the layout used a shorter one.
        fill8(k & 1, (int64_t)k * BLOCK, w, card.ch8.cyclistlength);
        hook(session, block8(k & 1));
        drain(out);
    }
    return out;
}

std::vector<uint8_t> receive16(hookptr hook, int blocks, const Wave &w)
{
    std::vector<uint8_t> out;
    for (int k = 0; k < blocks; k++) {
        fill16(k & 1, (int64_t)k * BLOCK, w, card.ch16.cyclistlength);
        hook(session, block16(k & 1));
        drain(out);
    }
    return out;
}

std::vector<uint8_t> transmit8(hookptr hook, int blocks,
                               const std::function<void()> &refill)
{
    std::vector<uint8_t> out;
    for (int k = 0; k < blocks; k++) {
        // Calling an empty std::function would throw.
        if (refill)
            refill();
        card.ch8.curblock = (int16_t)(k & 1);
        hook(session, block8(k & 1));
        const uint8_t *x = block8(k & 1);
        out.insert(out.end(), x, x + BLOCK);
    }
    return out;
}

std::vector<int16_t> transmit16(hookptr hook, int blocks,
                                const std::function<void()> &refill)
{
    std::vector<int16_t> out;
    for (int k = 0; k < blocks; k++) {
        if (refill)
            refill();
        card.ch16.curblock = (int16_t)(k & 1);
        hook(session, block16(k & 1));
        const int16_t *x = block16(k & 1);
        out.insert(out.end(), x, x + BLOCK);
    }
    return out;
}

void enqueue_all(const std::vector<uint8_t> &values)
{
    for (uint8_t v : values)
        enqueueb(session.queue, v);
}

double measure_hz(const std::vector<double> &s, double rate)
{
    double first = -1, last = -1;
    int rising = 0;
    for (size_t i = 1; i < s.size(); i++) {
        // A sample of exactly zero ends a crossing but cannot start one, so it is not counted
        // twice.
        if (s[i - 1] < 0 && s[i] >= 0) {
            // With -1 at index 4 and 3 at index 5, t is 4.25.
            double t = (double)(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (rising == 0)
                first = t;
            last = t;
            rising++;
        }
    }
    if (rising < 2)
        return 0;
    // Crossings enclose one period fewer than their count: 11 of them spread over 1000 samples at
    // 43200 give 432 Hz.
    return (rising - 1) * rate / (last - first);
}

}  // namespace sig
