// Synthesised audio for tests of the receive and transmit hooks.
//
// A signal is a function of the absolute sample index (counted from the
// start of a reception), so consecutive blocks continue it seamlessly and
// the history in front of each block holds exactly the samples that came
// before it.  The blocks are laid out in the driver's transfer storage
// (mem_8) as the receive buffers are: history, block 0, block 1, with
// card.ch8.blockptr / card.ch16.blockptr pointing at the first sample of
// each block.
#ifndef KAVIX_TESTS_SUPPORT_SIGNAL_H
#define KAVIX_TESTS_SUPPORT_SIGNAL_H

#include <stdint.h>

#include <functional>
#include <vector>

#include "sb/hook.h"

namespace sig {

enum { BLOCK = 1500, RX_HISTORY = 80 };

// Sample n of a signal, about the zero line (0 for 16-bit samples, 128 for
// 8-bit ones, which to8 adds).
typedef std::function<double(int64_t n)> Wave;

// amplitude * sin(2 pi hz n / rate + phase).
Wave tone(double hz, double amplitude, double phase = 0.0,
          double rate = 43200.0);
// A constant level.
Wave level(double value);

// A wave value as a sample: rounded to nearest, clipped to the width.
int16_t to16(double v);
uint8_t to8(double v);  // 128 + v

// Places the two blocks of each width in mem_8 with `history` samples in
// front of block 0, sets card.ch8.blockptr / card.ch16.blockptr and
// card.ch8.cyclistlength / card.ch16.cyclistlength.  The 8-bit and 16-bit
// layouts share the storage; use one width at a time.
void layout8(int16_t history = RX_HISTORY);
void layout16(int16_t history = RX_HISTORY);

// Near pointers to sample 0 of block b, and of the block the latest fill
// made current.
uint8_t *block8(int b);
int16_t *block16(int b);
const uint8_t *current8();
const int16_t *current16();

// Fills block b and the `history` samples in front of it with samples
// first - history ... first + 1499 of w, and makes b the current block
// (card.ch8.curblock / card.ch16.curblock), as the card's interrupt does
// before a hook.
void fill8(int b, int64_t first, const Wave &w, int16_t history = RX_HISTORY);
void fill16(int b, int64_t first, const Wave &w, int16_t history = RX_HISTORY);

// The hooks are handed the session (session/session.h) and the block.
// Runs a receive hook over `blocks` consecutive blocks of w (block k holds
// samples 1500 k ... 1500 k + 1499, alternating between block 0 and 1) and
// returns every value it queued, emptying the queue after each block so
// that nothing is dropped.
std::vector<uint8_t> receive8(hookptr hook, int blocks, const Wave &w);
std::vector<uint8_t> receive16(hookptr hook, int blocks, const Wave &w);

// Runs a transmit hook over `blocks` blocks (alternating 0 and 1) and
// returns the samples it left in them, one block after the other.  `refill`
// (if set) runs before each block, e.g. to keep the queue topped up.
std::vector<uint8_t> transmit8(hookptr hook, int blocks,
                               const std::function<void()> &refill = nullptr);
std::vector<int16_t> transmit16(hookptr hook, int blocks,
                                const std::function<void()> &refill = nullptr);

// Puts values into the value queue (dropping what does not fit).
void enqueue_all(const std::vector<uint8_t> &values);

// The frequency of a stretch of samples about a zero line, measured
// independently of the driver: linear-interpolated zero crossings, the
// first to the last rising one.  0 when fewer than two rising crossings.
double measure_hz(const std::vector<double> &samples, double rate = 43200.0);

}  // namespace sig

#endif
