// Time per 1500-sample block of every block hook, and that time as a
// fraction of the block period (1500 / 43200 s = 34.7 ms) in the counter
// "period_fraction".  The hooks run with interrupts disabled on the PC and must
// finish well inside one period.
//
//   kavix_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <math.h>

#include <chrono>

#include "config/calib.h"
#include "config/settings.h"
#include "signal/demod.h"
#include "signal/modulate.h"
#include "signal/queue.h"
#include "session/session.h"
#include "platform/platform.h"
#include "sb/buffers.h"
#include "sb/setup.h"

static const double BLOCK_PERIOD = SESSION_BLOCK / 43200.0;

// Wall time of the benchmark's loop per block, over the block period.
struct Stopwatch {
    std::chrono::steady_clock::time_point start =
        std::chrono::steady_clock::now();
    void report(benchmark::State &state) const
    {
        std::chrono::duration<double> t =
            std::chrono::steady_clock::now() - start;
        state.counters["period_fraction"] =
            t.count() / (double)state.iterations() / BLOCK_PERIOD;
    }
};

// Both blocks of each width in the transfer storage, 80 samples of history
// in front of block 0, as the receive buffers are laid out.
static void layout(void)
{
    farptr base = far_from_near(mem_8);
    card.ch8.blockptr[0] = far_add(base, 80);
    card.ch8.blockptr[1] = far_add(card.ch8.blockptr[0], SESSION_BLOCK);
    card.ch16.blockptr[0] = far_add(base, 2 * 80);
    card.ch16.blockptr[1] = far_add(card.ch16.blockptr[0], 2 * SESSION_BLOCK);
}

// A 1900 Hz tone over history, block 0 and block 1, continuous throughout.
static void fill_tone(bool sixteen)
{
    for (int n = -80; n < 2 * SESSION_BLOCK; n++) {
        double s = sin(2 * M_PI * 1900 * n / 43200);
        if (sixteen)
            ((int16_t *)far_to_near(card.ch16.blockptr[0]))[n] =
                (int16_t)(8000 * s);
        else
            ((uint8_t *)far_to_near(card.ch8.blockptr[0]))[n] =
                (uint8_t)(128 + 100 * s);
    }
}

static void prepare(int16_t sixteen)
{
    card.use16bit = sixteen;
    corfactor = 0;
    calibrate(sixteen);
    prepare_tx_tables();
    reset_session_state();
    session.rxmode = 1;
    layout();
}

// Sample 0 of block b of the width in use, as the card's interrupt hands it.
static void *block_of(bool sixteen, int16_t b)
{
    return far_to_near(sixteen ? card.ch16.blockptr[b] : card.ch8.blockptr[b]);
}

// Receive: a 1900 Hz tone in both blocks, values at the host rate given as
// the benchmark's argument (values per second).
static void receive(benchmark::State &state, hookptr hook, bool sixteen)
{
    prepare(sixteen ? 1 : 0);
    session.datarate10 = (int32_t)state.range(0) * 10;
    fill_tone(sixteen);
    int16_t b = 0;
    Stopwatch watch;
    for (auto _ : state) {
        card.ch8.curblock = card.ch16.curblock = b;
        hook(session, block_of(sixteen, b));
        reset_queue(session.queue);
        b ^= 1;
    }
    watch.report(state);
}

// Transmit: the queue kept full of picture values (a whole ring of them),
// so every block is synthesised.
static void transmit(benchmark::State &state, hookptr hook, bool sixteen)
{
    prepare(sixteen ? 1 : 0);
    session.datarate10 = 48000;
    for (int i = 0; i < QUEUE_SLOTS; i++)
        session.queue.aqueue[i] = (uint8_t)(i % 64);
    int16_t b = 0;
    Stopwatch watch;
    for (auto _ : state) {
        // full: 599 values
        session.queue.tail = (int16_t)((session.queue.head + 1) % QUEUE_SLOTS);
        card.ch8.curblock = card.ch16.curblock = b;
        hook(session, block_of(sixteen, b));
        b ^= 1;
    }
    watch.report(state);
}

static void BM_demodam8(benchmark::State &s)
{
    receive(s, demodam8, false);
}
static void BM_demodam16(benchmark::State &s)
{
    receive(s, demodam16, true);
}
static void BM_demodfm8(benchmark::State &s)
{
    receive(s, demodfm8, false);
}
static void BM_demodqfm16(benchmark::State &s)
{
    receive(s, demodqfm16, true);
}
static void BM_modam8(benchmark::State &s)
{
    transmit(s, modam8, false);
}
static void BM_modam16(benchmark::State &s)
{
    transmit(s, modam16, true);
}
static void BM_modfm8(benchmark::State &s)
{
    transmit(s, modfm8, false);
}
static void BM_modfm16(benchmark::State &s)
{
    transmit(s, modfm16, true);
}

BENCHMARK(BM_demodam8)->Arg(1200)->Arg(4800);
BENCHMARK(BM_demodam16)->Arg(1200)->Arg(4800);
BENCHMARK(BM_demodfm8)->Arg(1200)->Arg(4800);
BENCHMARK(BM_demodqfm16)->Arg(1200)->Arg(4800);
BENCHMARK(BM_modam8);
BENCHMARK(BM_modam16);
BENCHMARK(BM_modfm8);
BENCHMARK(BM_modfm16);
