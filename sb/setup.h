// Card, DMA and interrupt-line set-up.
#ifndef KAVIX_SB_SETUP_H
#define KAVIX_SB_SETUP_H

#include <stdint.h>

#include "platform/platform.h"
#include "sb/card.h"

int16_t init_sb(int16_t port, int16_t irq, int16_t dma8, int16_t dma16,
                uint16_t rate);
void shutdown_sb(void);
void install_inthandler(void);
// Needs a hooked vector: it puts back card.irq_oldvector without checking.
void uninstall_inthandler(void);
void simul_exitproc(void);

#endif
