// The driver's constants as the assembly loops (platform/dos/*.S) use them.
// They are defined in the C++ headers named beside each; kernels.cpp checks
// every one against its definition, so that a change on one side fails the
// build.
#ifndef KAVIX_SIGNAL_I386_KERNELS_H
#define KAVIX_SIGNAL_I386_KERNELS_H

#define K_RX_BLOCK 1500             // RX_BLOCK, dsp/demod.h
#define K_TX_BLOCK 1500             // TX_BLOCK, dsp/txblock.h
#define K_PHASE_PER_ENTRY 10000     // PHASE_PER_ENTRY, dsp/txblock.h
#define K_PHASE_TURN 3600000        // PHASE_TURN, dsp/txblock.h
#define K_FIXED_PACE 48000          // FIXED_PACE, dsp/txblock.h
#define K_QUEUE_SLOTS 600           // QUEUE_SLOTS, dsp/queue.h
#define K_QUEUE_EMPTY_VALUE 63      // QUEUE_EMPTY_VALUE, dsp/queue.h
#define K_AM_WINDOW 18              // AM_WINDOW, dsp/amvalue.h
#define K_FM_SCAN 50                // FM_SCAN, dsp/fm8scan.h
#define K_ZERO_LINE 128             // ZERO_LINE, dsp/fm8scan.h
#define K_QFM_ENTRIES 1550          // QFM_ENTRIES, dsp/demod.h
#define K_QFM_REACH 3               // QFM_REACH, dsp/qfmpasses.h
#define K_QFM_AVERAGE 50            // QFM_AVERAGE, dsp/qfmvalues.h
#define K_QFM_SLIDE_LIMIT 25        // QFM_SLIDE_LIMIT, dsp/qfmvalues.h
#define K_RX_FAST_STEP_LIMIT 31266  // RX_FAST_STEP_LIMIT, dsp/rxblock.h
#define K_SECOND_TABLE_MODE -2      // SECOND_TABLE_MODE, dsp/getvalue.h

#endif
