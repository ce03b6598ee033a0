// The block hooks in their plain form: one call per sample or value, each
// quantity computed from its definition.  The driver's hooks are rewritten
// for speed; the equivalence test holds them to these, value for value and
// sample for sample.  The reference keeps its own state (read position,
// phases, work arrays) and reads the shared inputs (settings, blocks, queue).
#include "tests/signal/reference_hooks.h"

#include "config/calib.h"
#include "host/hostcalls.h"
#include "signal/demod.h"
#include "signal/modulate.h"
#include "signal/queue.h"
#include "signal/rxblock.h"
#include "session/session.h"
#include "platform/platform.h"
#include "sb/buffers.h"

namespace ref {

enum {
    RX_BLOCK = 1500,
    TX_BLOCK = 1500,
    PHASE_TURN = 3600000,
    PHASE_PER_ENTRY = 10000
};

int16_t currentloc = 0;
uint8_t currentvalue = 0;
int32_t locfraction = 0;
int32_t locpending = 0;
int32_t txphase = 0;
int32_t txphase1 = 0;
uint8_t txvalue = 0;
// The block the hook running now was handed.
static const uint8_t *rxblock8 = 0;
static const int16_t *rxblock16 = 0;

static uint8_t getvalue(int16_t f);
static int16_t next_carrier_sample(int32_t step);
static void rx_walk_block(void (*demodsample)(void));
static void IncreaseLoc(int16_t &loc);

// Highest read position the 16-bit index can hold.
enum { LOC_LIMIT = 32767 };

// Moves loc forward by up to n samples; what does not fit waits in
// locpending and is taken up as the blocks go by.
static void advance(int16_t &loc, int32_t n)
{
    int32_t room = (int32_t)LOC_LIMIT - loc;
    if (n > room) {
        locpending += n - room;
        n = room;
    }
    loc = (int16_t)(loc + n);
}

void IncreaseLoc(int16_t &loc)
{
    if (session.datarate10 <= 0)
        return;  // no value rate: nothing to step by
    locfraction += realsamplerate;
    // As many whole data periods as the remainder holds, stopping at
    // equality so that locfraction stays between 1 and session.datarate10; one
    // division instead of one subtraction per sample.
    if (locfraction <= session.datarate10)
        return;
    int32_t n = (locfraction - 1) / session.datarate10;
    locfraction -= n * session.datarate10;
    advance(loc, n);
}

void rx_walk_block(void (*demodsample)(void))
{
    // Without a positive step the walk would never leave the block.
    if (session.datarate10 <= 0 || realsamplerate <= 0)
        return;
    while (currentloc < RX_BLOCK) {
        demodsample();
        enqueueb(session.queue, currentvalue);
        IncreaseLoc(currentloc);
    }
    currentloc = (int16_t)(currentloc - RX_BLOCK);
    if (locpending > 0) {
        int32_t n = locpending;
        locpending = 0;
        advance(currentloc, n);
    }
}

uint8_t getvalue(int16_t f)
{
    if (session.rxmode != -2) {
        if (f < 1500)
            return 0;
        if (f >= 2300)
            return 255;
        return (uint8_t)((int16_t)(8 * f - 12000) / 25);
    }
    if (f <= 1050)
        return 3;
    if (f <= 1150)
        return 2;
    if (f <= 1250)
        return 0;
    if (f <= 1350)
        return 1;
    if (f <= 1500)
        return 3;
    if (f < 2300)
        return (uint8_t)((int16_t)((f - 1500) / 13) * 4 + 3);
    return 255;
}

enum { AM_WINDOW = 18 };

static void store_am(int32_t d, int32_t k)
{
    int32_t v = (d * 3) / k;
    if (v > 255)
        v = 255;
    currentvalue = (uint8_t)v;
}

// Sum of the magnitudes of the window's samples about their mean.  The
// difference and magnitude are 16-bit: with 16-bit samples a swing of more
// than 32767 about the mean wraps (a magnitude of 32768 stays -32768), so the
// input level must leave that headroom.
template <typename Sample> static int32_t window_deviation(const Sample *x)
{
    int32_t s = 0;
    for (int16_t i = 0; i < AM_WINDOW; i++)
        s += x[i];
    int32_t m = s / AM_WINDOW;
    int32_t d = 0;
    for (int16_t i = 0; i < AM_WINDOW; i++) {
        int16_t diff = (int16_t)(x[i] - m);
        int16_t mag = (int16_t)(diff < 0 ? -diff : diff);
        d += mag;
    }
    return d;
}

void demodsample_am8(void)
{
    store_am(window_deviation(rxblock8 + currentloc - (AM_WINDOW - 1)),
             AM_WINDOW);
}

void demodsample_am16(void)
{
    // 16-bit samples count 1/256 of an 8-bit step.
    store_am(window_deviation(rxblock16 + currentloc - (AM_WINDOW - 1)),
             (int32_t)AM_WINDOW * 256);
}

void demodam8(session_state &, void *block)
{
    rxblock8 = (const uint8_t *)block;
    rx_walk_block(demodsample_am8);
}

void demodam16(session_state &, void *block)
{
    rxblock16 = (const int16_t *)block;
    rx_walk_block(demodsample_am16);
}

enum { FM_SCAN = 50, ZERO_LINE = 128 };

// Where the line through a (old side) and b (new side) meets the zero line,
// in hundredths of the interval from a towards b.
static int32_t crossing_fraction(int16_t a, int16_t b)
{
    return ((int32_t)100 * (a - ZERO_LINE)) / (a - b);
}

int16_t fm8_frequency(void)
{
    // x[-k] is the sample k steps back from the read position.
    const uint8_t *x = rxblock8 + currentloc;
    int16_t sign = 0, prevsign = 0;
    int16_t above = 0, below = 0;
    int32_t first = 0;  // newest crossing, hundredths back; 0: none yet
    int16_t last = 0;   // scan step of the oldest crossing
    int16_t crossings = 0;

    for (int16_t k = 0; k < FM_SCAN; k++) {
        if (x[-k] > ZERO_LINE) {
            above++;
            below = 0;
            if (above > 2)
                sign = 1;
        } else {
            below++;
            above = 0;
            if (below > 2)
                sign = -1;
        }
        if (sign != prevsign && prevsign != 0) {
            // x[-k+2] ... x[-k] confirmed the new side; x[-k+3] is the
            // last sample on the old one.
            if (first == 0) {
                first = crossing_fraction(x[-k + 3], x[-k + 2]) +
                        (int32_t)100 * k - 300;
            } else {
                last = k;
                crossings++;
            }
        }
        prevsign = sign;
    }

    int32_t f = 0;
    if (crossings != 0) {
        int32_t oldest = crossing_fraction(x[-last + 3], x[-last + 2]) +
                         (int32_t)100 * last - 300;
        int32_t span = oldest - first;  // hundredths of a sample
        // crossings half-periods in span / 100 samples of a clock of
        // realsamplerate / 10 Hz.
        f = ((int32_t)crossings * realsamplerate * 10) / (2 * span);
    }
    return (int16_t)f;
}

void demodsample_fm8(void)
{
    currentvalue = getvalue(fm8_frequency());
}

void demodfm8(session_state &, void *block)
{
    rxblock8 = (const uint8_t *)block;
    rx_walk_block(demodsample_fm8);
}

int16_t ich[QFM_ENTRIES], qch[QFM_ENTRIES];
int16_t ichdt[QFM_ENTRIES], qchdt[QFM_ENTRIES];
int16_t ampl[QFM_ENTRIES], freq[QFM_ENTRIES];

enum {
    QFM_LEAD = 50,   // positions in front of the block
    QFM_DELAY = 13,  // the filter's delay, matched by the in-phase channel
    QFM_REACH = 3,   // neighbours the derivative takes on each side
    QFM_AVERAGE = 50
};

// Everything here is 32-bit two's complement: products that may leave 32
// bits are formed unsigned (wrapping), right shifts are arithmetic.
static int32_t wrap32(uint32_t v)
{
    return (int32_t)v;
}

static int16_t derivative(const int16_t *a, int16_t j)
{
    int32_t d = (int32_t)3930 * (a[j + 1] - a[j - 1]) -
                (int32_t)797 * (a[j + 2] - a[j - 2]) +
                (int32_t)90 * (a[j + 3] - a[j - 3]);
    return (int16_t)(d >> 11);
}

void processqfm16(void)
{
    const int16_t *x = rxblock16;
    const int16_t first = QFM_REACH;
    const int16_t end =
        QFM_ENTRIES - QFM_REACH;  // first entry without all neighbours above

    // Pass 1: the two channels.
    for (int16_t j = 0; j < QFM_ENTRIES; j++) {
        const int16_t *c = x + (j - QFM_LEAD - QFM_DELAY);
        int32_t q =
            (int32_t)6365 * (c[1] - c[-1]) + (int32_t)2121 * (c[3] - c[-3]) +
            (int32_t)1271 * (c[5] - c[-5]) + (int32_t)907 * (c[7] - c[-7]) +
            (int32_t)704 * (c[9] - c[-9]) + (int32_t)575 * (c[11] - c[-11]) +
            (int32_t)485 * (c[13] - c[-13]);
        qch[j] = (int16_t)(wrap32((uint32_t)q * 6u) >> 16);
        ich[j] = c[0];
    }

    // Pass 2: amplitude and derivatives.
    for (int16_t j = 0; j < QFM_ENTRIES; j++) {
        uint32_t ii = (uint32_t)((int32_t)ich[j] * ich[j]);
        uint32_t qq = (uint32_t)((int32_t)qch[j] * qch[j]);
        ampl[j] = (int16_t)(wrap32(ii + qq) >> 16);
    }
    for (int16_t j = first; j < end; j++) {
        qchdt[j] = derivative(qch, j);
        ichdt[j] = derivative(ich, j);
    }

    // Pass 3: instantaneous frequency.  The +1 keeps the divisor non-zero.
    for (int16_t j = first; j < end; j++) {
        int32_t d = (((int32_t)qch[j] * ichdt[j]) >> 13) -
                    (((int32_t)ich[j] * qchdt[j]) >> 13);
        d = wrap32((uint32_t)d << 9);
        int16_t divisor = (int16_t)(ampl[j] + 1);
        freq[j] = (int16_t)(d / divisor);
    }

    // The three entries at each end lack neighbours for the derivative (the
    // samples above the block have not arrived yet).  A tone's frequency
    // changes slowly, so they repeat the nearest entry that has them all.
    for (int16_t j = 0; j < first; j++) {
        ichdt[j] = ichdt[first];
        qchdt[j] = qchdt[first];
        freq[j] = freq[first];
    }
    for (int16_t j = end; j < QFM_ENTRIES; j++) {
        ichdt[j] = ichdt[end - 1];
        qchdt[j] = qchdt[end - 1];
        freq[j] = freq[end - 1];
    }
}

int16_t qfm16_frequency(void)
{
    // Positions currentloc - 49 ... currentloc.
    const int16_t *f = freq + currentloc + 1;
    int32_t s = 0;
    for (int16_t i = 0; i < QFM_AVERAGE; i++)
        s += f[i];
    // Scaled to Hz at the nominal 43200 samples per second.
    int32_t hz = ((s * 700) / 50) >> 10;
    return (int16_t)hz;
}

void demodsample_qfm16(void)
{
    currentvalue = getvalue(qfm16_frequency());
}

void demodqfm16(session_state &, void *block)
{
    rxblock16 = (const int16_t *)block;
    processqfm16();
    rx_walk_block(demodsample_qfm16);
}

int16_t next_carrier_sample(int32_t step)
{
    txphase -= step;
    if (txphase < 0)
        txphase += PHASE_TURN;
    if (txphase >= PHASE_TURN)
        txphase -= PHASE_TURN;
    return outsignal[txphase / PHASE_PER_ENTRY];
}

// The transmit pacing: a value adds realsamplerate to txphase1 and lasts
// while each sample can take `pace` and leave more than `pace`; a value the
// block's end cuts off goes on in the next block filled.  `sample` forms a
// sample of value v on the carrier.
template <typename Sample, typename SampleOf>
static void transmit_block(Sample *out, int32_t pace, SampleOf sample)
{
    int16_t j = 0;
    while (j < TX_BLOCK) {
        if (txphase1 > pace) {
            txphase1 -= pace;
            out[j++] = sample(txvalue);
        } else {
            txvalue = dequeueb(session.queue);
            txphase1 += realsamplerate;
        }
    }
}

enum { AM_PACE = 48000, AM_MIN_QUEUED = 300 };

// Values above 76 overflow the 16-bit sample and wrap.
static int16_t am16(int32_t v)
{
    return (int16_t)((v * next_carrier_sample(AddPhase)) / 7);
}

static uint8_t am8(int32_t v)
{
    return (uint8_t)((v * next_carrier_sample(AddPhase)) / 1792 + 128);
}

// Silence, and a value the last block cut off dropped with the samples it
// was still owed: the pacing starts afresh.
template <typename Sample> static void am_silence(Sample *out, Sample silence)
{
    for (int16_t j = 0; j < TX_BLOCK; j++)
        out[j] = silence;
    txphase1 = 0;
}

void modam16(session_state &, void *block)
{
    if (queue_items(session.queue) <= AM_MIN_QUEUED)
        am_silence((int16_t *)block, (int16_t)0);
    else
        transmit_block((int16_t *)block, AM_PACE, am16);
}

void modam8(session_state &, void *block)
{
    if (queue_items(session.queue) <= AM_MIN_QUEUED)
        am_silence((uint8_t *)block, (uint8_t)128);
    else
        transmit_block((uint8_t *)block, AM_PACE, am8);
}

// The phase step per sample of the tone for value v, a multiple of 1000.
static int32_t fm_step(int32_t v)
{
    int32_t rate = samplerate;
    if (v < 64)
        return ((46800 * v + 5400000) / rate) * 1000;
    return ((360000 * v - 41040000) / rate) * 1000;
}

// Paced at the host's own data rate.  An empty queue leaves the block as it
// was, so the card plays it again.
void modfm16(session_state &, void *block)
{
    if (queue_empty(session.queue))
        return;
    transmit_block((int16_t *)block, session.datarate10, [](int32_t v) {
        return (int16_t)(next_carrier_sample(fm_step(v)) * 10);
    });
}

// Paced at a fixed 4800 values per second; never waits: an empty queue
// gives value 63, the 2316 Hz tone.
void modfm8(session_state &, void *block)
{
    enum { FM8_PACE = 48000 };
    transmit_block((uint8_t *)block, FM8_PACE, [](int32_t v) {
        return (uint8_t)(next_carrier_sample(fm_step(v)) / 25 + 128);
    });
}

}  // namespace ref
