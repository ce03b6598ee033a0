// Transmit: the block hooks that turn queued values into audio.
#ifndef KAVIX_SIGNAL_MODULATE_H
#define KAVIX_SIGNAL_MODULATE_H

#include <stdint.h>

#include "signal/state.h"

// Each is handed the session's state and the block the card has just played,
// which it refills.
void modam16(session_state &s, void *block);
void modam8(session_state &s, void *block);
void modfm16(session_state &s, void *block);
void modfm8(session_state &s, void *block);

// The transmit tables, made at every transmit start (prepare_tx_tables), from
// the sine table's steps and the rate: the DOS build keeps them in the
// quadrature arrays' storage, which only a reception uses, and which it
// rewrites whole for every block.
// - The sine table, 3000 * sin(k degrees) truncated: the carrier.
// - The carrier as 8-bit FM samples, outsignal / 25 + 128, so that such a
//   sample is one load.
// - The FM tone's phase step per sample for each value, split as the
//   carrier takes it (signal/txfill.h), so that a value costs one load
//   instead of two divisions.
extern int16_t outsignal[360];
extern uint8_t outsignal8[360];
extern int32_t fm_steps[256];
void prepare_tx_tables(void);

#endif
