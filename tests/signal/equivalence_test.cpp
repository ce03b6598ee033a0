// The block hooks against their plain form (reference_hooks.cpp): over a
// table of signals, rates, card corrections and queue levels, several blocks
// in a row, every queued value, every transmitted sample and every piece of
// state the next block depends on must be identical.
#include <math.h>
#include <string.h>

#include <random>
#include <string>

#include "fixture.h"
#include "session/session.h"
#include "tests/signal/reference_hooks.h"

// Runs each hook twice on the same block, first the plain form and then the fast one, and compares
// what they leave behind. The plain form keeps its positions and phases in ref:: variables and the
// fast one in session, but both work on session.queue, so the queue is saved before the first run
// and put back before the second. The two states are made equal once per combination and then run
// on separately through the blocks, so a difference in carried state also shows in later blocks.
typedef Signal Equivalence;

namespace {

enum { BLOCKS = 5 };

struct QueueImage {
    uint8_t slots[QUEUE_SLOTS];
    int16_t head, tail;
};

QueueImage save_queue()
{
    // All slots are copied, not just the indices: if the plain form's values stayed in the ring, a
    // fast hook that moved the head without writing would still compare equal.
    QueueImage q;
    memcpy(q.slots, session.queue.aqueue, sizeof q.slots);
    q.head = session.queue.head;
    q.tail = session.queue.tail;
    return q;
}

void restore_queue(const QueueImage &q)
{
    memcpy(session.queue.aqueue, q.slots, sizeof q.slots);
    session.queue.head = q.head;
    session.queue.tail = q.tail;
}

// The values a hook queued since the image was taken, in order.
std::vector<uint8_t> queued_since(const QueueImage &before)
{
    // Reads the live queue, so it must be called before restore_queue or reset_queue. An unmoved
    // head gives an empty vector, and the index wraps from QUEUE_SLOTS - 1 to 0.
    std::vector<uint8_t> v;
    for (int16_t i = before.head; i != session.queue.head;
         i = (int16_t)((i + 1) % QUEUE_SLOTS))
        v.push_back(session.queue.aqueue[i]);
    return v;
}

// Copies from session to ref::, never back. Call it after calibrated, which resets the session,
// and before the first block; calling it between blocks would hide differences in the carried
// state.
void same_state_as_reference()
{
    ref::currentloc = session.currentloc;
    ref::currentvalue = session.currentvalue;
    ref::locfraction = session.locfraction;
    ref::locpending = session.locpending;
    ref::txphase = session.txphase;
    ref::txphase1 = session.txphase1;
}

sig::Wave noise(double amplitude, unsigned seed)
{
    // The value depends on n and the seed alone, so a sample is the same however often or in
    // whatever order it is asked for. Multiplying n spreads the seeds; with consecutive seeds the
    // generator's first outputs would mostly rise in equal steps.
    return [amplitude, seed](int64_t n) {
        std::minstd_rand r((unsigned)(n * 2654435761u) ^ seed);
        return amplitude * (2.0 * (double)r() / (double)r.max() - 1.0);
    };
}

sig::Wave sweep(double from, double to, double amplitude)
{
    // Across the five blocks, phase continuous.
    return [=](int64_t n) {
        double t = (double)n / 43200.0;
        // 7500 samples at the nominal 43200 a second, about 0.174 s.
        double span = BLOCKS * 1500 / 43200.0;
        // The frequency is the derivative of the bracket, from + (to - from) * t / span, which
        // reaches `to` at the end. Without the 2 in the divisor, a sweep from 1000 to 2600 would
        // end at 4200 Hz.
        return amplitude *
               sin(2 * M_PI * (from * t + (to - from) * t * t / (2 * span)));
    };
}

struct Wave {
    const char *name;
    sig::Wave w;
};

// Signals for 16-bit samples; the 8-bit cases scale them by 1/256.
std::vector<Wave> waves()
{
    return {
        {"silence", sig::level(0)},
        {"offset", sig::level(-700)},
        {"tone1900", sig::tone(1900, 8000)},
        {"tone1200weak", sig::tone(1200, 300, 0.3)},
        {"tone2300", sig::tone(2300, 20000, 1.0)},
        {"sweep", sweep(1000, 2600, 12000)},
        {"noise", noise(32767, 7)},
        {"overload", sig::tone(1700, 90000)},  // clipped to full scale
    };
}

sig::Wave scaled(const sig::Wave &w, double k)
{
    // The wave is captured by value, so the result may outlive the argument. Full scale 32767
    // becomes just under 128.
    return [w, k](int64_t n) { return w(n) * k; };
}

// rate10 is ten times the values per second: 48000 means 4800.
std::string describe(const char *hook, const char *wave, int32_t rate10,
                     int16_t cor, int block)
{
    return std::string(hook) + " " + wave +
           " rate10=" + std::to_string(rate10) + " cor=" + std::to_string(cor) +
           " block " + std::to_string(block);
}

// The flag `sixteen` selects the calibration, the block and the signal scale together, so both
// hooks of a row must take that sample width.
struct RxHook {
    const char *name;
    hookptr fast, plain;
    bool sixteen;
    int16_t mode;
};

const RxHook rx_hooks[] = {
    {"demodam8", demodam8, ref::demodam8, false, 0},
    {"demodam16", demodam16, ref::demodam16, true, 0},
    {"demodfm8", demodfm8, ref::demodfm8, false, 1},
    {"demodfm8/-2", demodfm8, ref::demodfm8, false, -2},
    {"demodqfm16", demodqfm16, ref::demodqfm16, true, 1},
    {"demodqfm16/-2", demodqfm16, ref::demodqfm16, true, -2},
};

// At 10, one value a second, a value lasts about 43210 samples without correction: more than a
// 16-bit position holds and longer than all five blocks, so whole blocks pass without a value.
const int32_t rx_rates10[] = {10,    20,    100,   3000, 12000,
                              40000, 48000, 50000, 65530};
// The last two are the limits of int16_t.
const int16_t corrections[] = {0, 104, -1882, 32767, -32768};

// The quadrature preparation keeps only the reading at each position: the
// mean the plain form takes over its frequencies, at every position a walk
// can read.
::testing::AssertionResult same_qfm_readings()
{
    // Position -1 averages freq[0] to freq[49]; each later position moves the 50-entry window on
    // by one.
    for (int16_t loc = -1; loc < RX_BLOCK; loc++) {
        int32_t sum = 0;
        for (int i = 1; i <= 50; i++)
            sum += ref::freq[loc + i];
        // Fifty readings of 2000 sum to 100000, then 1400000 after the scaling, and 1367 Hz after
        // the shift. The order of the operations matters for the rounding.
        int32_t hz = (sum * 700 / 50) >> 10;
        session.currentloc = loc;
        if (qfm16_frequency(session) != hz)
            return ::testing::AssertionFailure()
                   << "at " << loc << ": " << qfm16_frequency(session)
                   << " Hz, the plain form " << hz;
    }
    // The loop used currentloc as its argument. The caller has already found it equal to
    // ref::currentloc, so this puts back the value the next block starts from.
    session.currentloc = ref::currentloc;
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(Equivalence, ReceiveHooksQueueWhatThePlainFormQueues)
{
    for (const RxHook &h : rx_hooks) {
        for (const Wave &wave : waves()) {
            for (int32_t rate10 : rx_rates10) {
                for (int16_t cor : corrections) {
                    // Must come before the mode and rate are set, because it resets the session
                    // state.
                    calibrated(h.sixteen ? 1 : 0, cor);
                    session.rxmode = h.mode;
                    session.datarate10 = rate10;
                    same_state_as_reference();
                    // Once in a while let the queue fill up, so that drops
                    // count too.
                    bool drain = rate10 != 48000 || cor != 0;
                    sig::Wave w =
                        h.sixteen ? wave.w : scaled(wave.w, 1.0 / 256);
                    for (int b = 0; b < BLOCKS; b++) {
                        std::string what =
                            describe(h.name, wave.name, rate10, cor, b);
                        // Two blocks alternate while the sample index keeps counting, so the
                        // signal runs on unbroken from one block to the next.
                        if (h.sixteen)
                            sig::fill16(b & 1, (int64_t)b * 1500, w);
                        else
                            sig::fill8(b & 1, (int64_t)b * 1500, w);
                        QueueImage before = save_queue();
                        void *block = h.sixteen ? (void *)sig::block16(b & 1)
                                                : (void *)sig::block8(b & 1);
                        h.plain(session, block);
                        std::vector<uint8_t> expected = queued_since(before);
                        QueueImage after_plain = save_queue();
                        restore_queue(before);
                        h.fast(session, block);
                        ASSERT_EQ(queued_since(before), expected) << what;
                        ASSERT_EQ(session.queue.head, after_plain.head) << what;
                        ASSERT_EQ(session.currentloc, ref::currentloc) << what;
                        ASSERT_EQ(session.locfraction, ref::locfraction)
                            << what;
                        ASSERT_EQ(session.locpending, ref::locpending) << what;
                        // With nothing queued, because no value fell in the block or the queue was
                        // already full, currentvalue may differ between the two forms.
                        if (!expected.empty()) {
                            ASSERT_EQ(session.currentvalue, ref::currentvalue)
                                << what;
                        }
                        if (h.fast == demodqfm16) {
                            ASSERT_TRUE(same_qfm_readings()) << what;
                        }
                        // Undrained, 4800 values a second bring about 167 a block, so the 599
                        // places run out in the fourth block.
                        if (drain)
                            reset_queue(session.queue);
                    }
                }
            }
        }
    }
}

namespace {

struct TxHook {
    const char *name;
    hookptr fast, plain;
    bool sixteen;
};

const TxHook tx_hooks[] = {
    {"modam16", modam16, ref::modam16, true},
    {"modam8", modam8, ref::modam8, false},
    {"modfm16", modfm16, ref::modfm16, true},
    {"modfm8", modfm8, ref::modfm8, false},
};

// At 20 a value outlasts all five blocks, at 290 it lasts about 1490 samples, just short of one
// block, and from 500000 up there is more than one value per sample.
const int32_t tx_rates10[] = {0,     20,    290,   3000,   12000,
                              48000, 50000, 65530, 500000, 655350};

// Queue levels at the start of each block: full, just above and at the AM
// threshold, a few values (FM runs dry mid-block), empty.
const int16_t levels[] = {599, 301, 300, 7, 0};

}  // namespace

TEST_F(Equivalence, TransmitHooksPlayWhatThePlainFormPlays)
{
    // The fixed seed makes a failing combination repeat on the next run.
    std::mt19937 rnd(11);
    for (const TxHook &h : tx_hooks) {
        for (int32_t rate10 : tx_rates10) {
            for (int16_t cor : corrections) {
                for (int16_t level : levels) {
                    calibrated(h.sixteen ? 1 : 0, cor);
                    session.datarate10 = rate10;
                    same_state_as_reference();
                    for (int b = 0; b < BLOCKS; b++) {
                        std::string what =
                            describe(h.name, "level", rate10, cor, b) +
                            " queued " + std::to_string(level);
                        if (h.sixteen)
                            card.ch16.curblock = (int16_t)(b & 1);
                        else
                            card.ch8.curblock = (int16_t)(b & 1);
                        // Every block starts at the stated level, while the phases carry over from
                        // the block before.
                        reset_queue(session.queue);
                        for (int16_t i = 0; i < level; i++)
                            enqueueb(session.queue, (uint8_t)rnd());
                        // What the block held before: a hook that leaves it
                        // alone must leave the same thing.
                        std::vector<uint8_t> old(3000);
                        for (auto &x : old)
                            x = (uint8_t)rnd();
                        uint8_t *blk = h.sixteen
                                           ? (uint8_t *)sig::block16(b & 1)
                                           : sig::block8(b & 1);
                        // Both widths hold 1500 samples; the 8-bit case uses only the first half
                        // of `old`.
                        size_t bytes = h.sixteen ? 3000 : 1500;
                        memcpy(blk, old.data(), bytes);
                        QueueImage before = save_queue();
                        h.plain(session, blk);
                        std::vector<uint8_t> expected(blk, blk + bytes);
                        // Taking values moves the tail, so it has to be read before the queue is
                        // restored.
                        int16_t plain_tail = session.queue.tail;
                        restore_queue(before);
                        // Without this the block would still hold the plain form's output, and a
                        // fast hook that wrote nothing would pass.
                        memcpy(blk, old.data(), bytes);
                        h.fast(session, blk);
                        ASSERT_EQ(std::vector<uint8_t>(blk, blk + bytes),
                                  expected)
                            << what;
                        ASSERT_EQ(session.queue.tail, plain_tail) << what;
                        ASSERT_EQ(session.txphase, ref::txphase) << what;
                        ASSERT_EQ(session.txphase1, ref::txphase1) << what;
                    }
                }
            }
        }
    }
}
