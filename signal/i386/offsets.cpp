// What the assembly twins of signal/ use of the C++ side, generated from the
// C++ at build time: the constants they share, and the offsets and widths
// of the fields and objects they read and write.  The DOS build compiles
// this file to assembly only (platform/dos/build-com.sh) and turns each
// marker below into a line of signal/i386/offsets.h, which the .S files
// include; nothing of it is linked.
//
// Every number a .S shares with its C++ twin is named once, in the twin's
// header, used there by the C++ and exported here as K_NAME; a .S writes no
// such number as a literal.  What only the assembly's tricks need (an exact
// reciprocal for a division, say) is the .S's own #define, derived from the
// K_ names where the preprocessor can, and checked when it assembles
// (signal/i386/reciprocal.inc) as far as it can be.
//
// A field or object gets a name that carries its width: NAME_B, NAME_W or
// NAME_L for 1, 2 or 4 bytes (of an array: of one element).  An instruction
// of the wrong width then names a symbol that does not exist, and the link
// fails.
#include <stddef.h>

#include "config/calib.h"
#include "signal/amvalue.h"
#include "signal/demod.h"
#include "signal/fm8scan.h"
#include "signal/getvalue.h"
#include "signal/modulate.h"
#include "signal/qfmpasses.h"
#include "signal/qfmvalues.h"
#include "signal/queue.h"
#include "signal/rxblock.h"
#include "signal/state.h"
#include "signal/txblock.h"
#include "signal/txfill.h"

// "->NAME VALUE WIDTH": WIDTH 0 for a plain number.
#define EMIT(name, value, width)                                               \
    asm volatile("\n.ascii \"->" #name " %c0 %c1\"" ::"i"(value), "i"(width))
#define CONSTANT(name) EMIT(K_##name, name, 0)
// A field of a struct, as an offset from the struct's start.
#define FIELD(prefix, type, field)                                             \
    EMIT(prefix##_##field, offsetof(type, field), sizeof(((type *)0)->field))
#define ARRAY_FIELD(prefix, type, field)                                       \
    EMIT(prefix##_##field, offsetof(type, field), sizeof(((type *)0)->field[0]))
// An object of the driver's: NAME_L (say) stands for its symbol.
#define ALIAS(name, width)                                                     \
    asm volatile("\n.ascii \"=>" #name " %c0\"" ::"i"(width))
#define OBJECT(name) ALIAS(name, sizeof(name))
#define ARRAY_OBJECT(name) ALIAS(name, sizeof(name[0]))

void emit_offsets(void);
void emit_offsets(void)
{
    // The blocks, the carrier's phase units and the queue.
    CONSTANT(RX_BLOCK);
    CONSTANT(TX_BLOCK);
    CONSTANT(PHASE_PER_ENTRY);
    CONSTANT(PHASE_TURN);
    CONSTANT(FIXED_PACE);
    CONSTANT(QUEUE_SLOTS);
    CONSTANT(QUEUE_EMPTY_VALUE);
    CONSTANT(RX_FAST_STEP_LIMIT);

    // The transmit loops' arithmetic (signal/txfill.h).
    CONSTANT(AM_DIVISOR);
    CONSTANT(AM16_SHIFT);
    CONSTANT(AM8_SHIFT);
    CONSTANT(AM8_SILENCE);
    CONSTANT(FM16_GAIN);
    CONSTANT(FM_STEP_UNIT);
    CONSTANT(FM_TURN_STEPS);
    CONSTANT(FM_ENTRY_STEPS);
    CONSTANT(FM_HIGH_FROM);
    CONSTANT(FM_LOW_SLOPE);
    CONSTANT(FM_LOW_BASE);
    CONSTANT(FM_HIGH_SLOPE);
    CONSTANT(FM_HIGH_OFFSET);

    // The AM value (signal/amvalue.h).
    CONSTANT(AM_WINDOW);
    CONSTANT(AM_GAIN);
    CONSTANT(AM_VALUE_MAX);
    CONSTANT(AM16_STEP);

    // The zero-crossing scan (signal/fm8scan.h).
    CONSTANT(FM_SCAN);
    CONSTANT(ZERO_LINE);
    CONSTANT(FM_CROSSING_STEPS);
    CONSTANT(FM_HZ_SCALE);
    CONSTANT(FM_KEEP);
    CONSTANT(FM_RING);

    // The quadrature passes (signal/qfmpasses.h) and value walk
    // (signal/qfmvalues.h).
    CONSTANT(QFM_ENTRIES);
    CONSTANT(QFM_REACH);
    CONSTANT(QFM_LEAD);
    CONSTANT(QFM_DELAY);
    CONSTANT(QFM_HILBERT_TAP1);
    CONSTANT(QFM_HILBERT_TAP3);
    CONSTANT(QFM_HILBERT_TAP5);
    CONSTANT(QFM_HILBERT_TAP7);
    CONSTANT(QFM_HILBERT_TAP9);
    CONSTANT(QFM_HILBERT_TAP11);
    CONSTANT(QFM_HILBERT_TAP13);
    CONSTANT(QFM_HILBERT_GAIN);
    CONSTANT(QFM_HILBERT_SHIFT);
    CONSTANT(QFM_AMPLITUDE_SHIFT);
    CONSTANT(QFM_DERIVATIVE_TAP1);
    CONSTANT(QFM_DERIVATIVE_TAP2);
    CONSTANT(QFM_DERIVATIVE_TAP3);
    CONSTANT(QFM_DERIVATIVE_SHIFT);
    CONSTANT(QFM_PRODUCT_SHIFT);
    CONSTANT(QFM_SCALE_SHIFT);
    CONSTANT(QFM_AVERAGE);
    CONSTANT(QFM_FRONT);
    CONSTANT(QFM_AHEAD);
    CONSTANT(QFM_HZ_FACTOR);
    CONSTANT(QFM_HZ_SHIFT);

    // The value tables (signal/getvalue.h).
    CONSTANT(SECOND_TABLE_MODE);
    CONSTANT(PICTURE_LOW_HZ);
    CONSTANT(PICTURE_HIGH_HZ);
    CONSTANT(PICTURE_VALUE_MAX);
    CONSTANT(PICTURE_SCALE);
    CONSTANT(PICTURE_DIVISOR);
    CONSTANT(SYNC_BANDS_FROM_HZ);
    CONSTANT(SYNC_1100_TO_HZ);
    CONSTANT(SYNC_1200_TO_HZ);
    CONSTANT(SYNC_1300_TO_HZ);
    CONSTANT(SYNC_1100_VALUE);
    CONSTANT(SYNC_1200_VALUE);
    CONSTANT(SYNC_1300_VALUE);
    CONSTANT(NOT_SYNC);
    CONSTANT(SECOND_STEP_HZ);
    CONSTANT(SECOND_STEP_VALUE);

    // The session's state, which the hooks hand the loops by pointer.
    FIELD(S, session_state, datarate10);
    FIELD(S, session_state, rxmode);
    FIELD(S, session_state, currentloc);
    FIELD(S, session_state, currentvalue);
    FIELD(S, session_state, locfraction);
    FIELD(S, session_state, txphase);
    FIELD(S, session_state, txphase1);
    FIELD(S, session_state, txcurrent);
    EMIT(S_queue, offsetof(session_state, queue), 0);
    ARRAY_FIELD(Q, value_queue, aqueue);
    FIELD(Q, value_queue, head);
    FIELD(Q, value_queue, tail);

    // What a receive value function is handed.
    FIELD(R, rx_block, samples);
    FIELD(R, rx_block, rxmode);

    // The quadrature work slots, one object.
    ARRAY_FIELD(QFM, qfm_arrays, slot);

    // The calibration and the carrier tables.
    OBJECT(samplerate);
    OBJECT(realsamplerate);
    OBJECT(AddPhase);
    ARRAY_OBJECT(outsignal);
    ARRAY_OBJECT(outsignal8);
    ARRAY_OBJECT(fm_steps);
}
