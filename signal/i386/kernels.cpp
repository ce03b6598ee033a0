// The assembly loops' constants (kernels.h) against the C++ definitions.
// Only checks: no code.
#include "signal/i386/kernels.h"

#include "signal/amvalue.h"
#include "signal/demod.h"
#include "signal/fm8scan.h"
#include "signal/getvalue.h"
#include "signal/qfmpasses.h"
#include "signal/qfmvalues.h"
#include "signal/queue.h"
#include "signal/rxblock.h"
#include "signal/txblock.h"

// RX_BLOCK is itself SESSION_BLOCK, so a new session block length stops the build here until the
// macro follows.
static_assert(K_RX_BLOCK == RX_BLOCK, "kernels.h: RX_BLOCK");
static_assert(K_TX_BLOCK == TX_BLOCK, "kernels.h: TX_BLOCK");
static_assert(K_PHASE_PER_ENTRY == PHASE_PER_ENTRY,
              "kernels.h: PHASE_PER_ENTRY");
// Together with the check above this fixes a turn at 3600000 / 10000 = 360 entries.
static_assert(K_PHASE_TURN == PHASE_TURN, "kernels.h: PHASE_TURN");
static_assert(K_FIXED_PACE == FIXED_PACE, "kernels.h: FIXED_PACE");
static_assert(K_QUEUE_SLOTS == QUEUE_SLOTS, "kernels.h: QUEUE_SLOTS");
static_assert(K_QUEUE_EMPTY_VALUE == QUEUE_EMPTY_VALUE,
              "kernels.h: QUEUE_EMPTY_VALUE");
// amvalue.S unrolls the window by hand, 18 samples.
static_assert(K_AM_WINDOW == AM_WINDOW, "kernels.h: AM_WINDOW");
// At 50 the ring assert in fm8scan.h is met exactly, 15 + 52 / 3 = 32, so a scan of 52 or more
// fails there too.
static_assert(K_FM_SCAN == FM_SCAN, "kernels.h: FM_SCAN");
static_assert(K_ZERO_LINE == ZERO_LINE, "kernels.h: ZERO_LINE");
// 1550 is the block's 1500 positions plus the 50 in front of it, so it has to move with RX_BLOCK.
static_assert(K_QFM_ENTRIES == QFM_ENTRIES, "kernels.h: QFM_ENTRIES");
static_assert(K_QFM_REACH == QFM_REACH, "kernels.h: QFM_REACH");
static_assert(K_QFM_AVERAGE == QFM_AVERAGE, "kernels.h: QFM_AVERAGE");
static_assert(K_QFM_SLIDE_LIMIT == QFM_SLIDE_LIMIT,
              "kernels.h: QFM_SLIDE_LIMIT");
static_assert(K_RX_FAST_STEP_LIMIT == RX_FAST_STEP_LIMIT,
              "kernels.h: RX_FAST_STEP_LIMIT");
// The mode is tested for equality; under the first table the sync bands, all below 1500 Hz, would
// read 0.
static_assert(K_SECOND_TABLE_MODE == SECOND_TABLE_MODE,
              "kernels.h: SECOND_TABLE_MODE");
