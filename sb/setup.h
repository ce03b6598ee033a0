// Card, DMA and interrupt-line set-up.
#ifndef KAVIX_SB_SETUP_H
#define KAVIX_SB_SETUP_H

#include <stdint.h>

#include "platform/platform.h"

extern float sbversion;       // major + minor / 100
extern int16_t support16bit;  // DSP 4.0 or later: SB16 command set
extern int16_t use16bit;      // 16-bit transfers on the 16-bit channel

extern uint16_t irq_intvector;
extern uint16_t pic_maskport;
extern uint16_t irq_stopmask;
extern uint16_t irq_startmask;
extern farptr irq_oldvector;
extern int16_t inthandler_installed;

extern uint16_t dma8_maskport, dma8_clrptrport, dma8_modeport;
extern uint16_t dma8_addrport, dma8_countport, dma8_pageport;
extern uint16_t dma8_stopmask, dma8_startmask;
extern uint16_t dma8_outputmode, dma8_inputmode;

extern uint16_t dma16_maskport, dma16_clrptrport, dma16_modeport;
extern uint16_t dma16_addrport, dma16_countport, dma16_pageport;
extern uint16_t dma16_stopmask, dma16_startmask;
extern uint16_t dma16_outputmode, dma16_inputmode;

extern const uint16_t dma_pageports[8];

// One DMA channel's registers, by the addresses of their globals above (which
// the rest of the driver and the tests read by name): one body sets up, and
// one programs, either channel.
struct dma_channel {
    uint16_t *maskport, *clrptrport, *modeport;
    uint16_t *addrport, *countport, *pageport;
    uint16_t *stopmask, *startmask;
    uint16_t *outputmode, *inputmode;
};
extern const dma_channel dma8_channel;
extern const dma_channel dma16_channel;

// 1 when the latest init_sb set the card up; transfers start only then.
extern int16_t sb_ready;

int16_t init_sb(int16_t port, int16_t irq, int16_t dma8, int16_t dma16,
                uint16_t rate);
void shutdown_sb(void);
void install_inthandler(void);
void uninstall_inthandler(void);
void simul_exitproc(void);

#endif
