// The card's state, in one object: what set-up found and decided, the ports
// it derived, and one channel per sample width with its DMA channel, its
// double buffer, its transfer's state and its block hook.
#ifndef KAVIX_SB_CARD_H
#define KAVIX_SB_CARD_H

#include <stdint.h>

#include "platform/platform.h"
#include "sb/hook.h"
#include "sb/sbregs.h"

// 0 input running, 1 output running, 2 stopped.
enum { STATUS_INPUT = 0, STATUS_OUTPUT = 1, STATUS_STOPPED = 2 };

// Where a DMA controller keeps the registers of its channels: the two
// differ in their ports, in the spacing of the channels' address and count
// registers and in the number of their first channel.
struct d8237 {
    uint16_t maskport, clrptrport, modeport;
    uint16_t addrport, countport;  // those of its first channel
    uint16_t step;                 // from one channel's to the next one's
    int16_t first;                 // its first channel
};

inline constexpr d8237 d8237_first = {
    DMA8_MASK,   DMA8_CLRPTR,   DMA8_MODE,         DMA8_ADDR0,
    DMA8_COUNT0, DMA8_REG_STEP, DMA8_FIRST_CHANNEL};
inline constexpr d8237 d8237_second = {
    DMA16_MASK,   DMA16_CLRPTR,   DMA16_MODE,         DMA16_ADDR4,
    DMA16_COUNT4, DMA16_REG_STEP, DMA16_FIRST_CHANNEL};

inline constexpr uint16_t dma_pageports[8] = {
    DMA_PAGE_CH0, DMA_PAGE_CH1, DMA_PAGE_CH2, DMA_PAGE_CH3,
    DMA_NO_PAGE,  DMA_PAGE_CH5, DMA_PAGE_CH6, DMA_PAGE_CH7};

// The controller that serves DMA channel ch.
HOT_INLINE const d8237 &d8237_of(int16_t ch)
{
    return ch < DMA16_FIRST_CHANNEL ? d8237_first : d8237_second;
}

// Channel ch's number on its controller, which the mask and mode values
// carry in their low bits.
HOT_INLINE uint16_t d8237_sub(int16_t ch)
{
    return (uint16_t)(ch - d8237_of(ch).first);
}

// One sample width's transfer.  The DMA controller's ports and the mask and
// mode values follow from the channel's number, so only the number is kept;
// they are worked out where they are written (inlined: a call would cost
// more than each of them).
struct sb_channel {
    int16_t dma;  // the DMA channel, as the latest init_sb set it up

    // Far pointers to the first sample of each block; the region the DMA
    // runs through starts with block 0.
    farptr blockptr[2];
    // The blocks as near pointers, as the hooks are handed them.
    void *block[2];
    int16_t cyclistlength;  // samples of the prefix in front of block 0
    uint32_t buffer_addr;   // linear address of the region
    uint16_t buffer_page;
    uint16_t buffer_ofs;  // in samples: bytes or words, as the channel counts

    volatile int16_t status;  // STATUS_INPUT, _OUTPUT or _STOPPED
    // Between interrupts the block the card is transferring; while a hook
    // runs, the block the card has just finished.
    volatile int16_t curblock;
    hookptr volatile handler;

    HOT_INLINE uint16_t maskport() const { return d8237_of(dma).maskport; }
    HOT_INLINE uint16_t clrptrport() const { return d8237_of(dma).clrptrport; }
    HOT_INLINE uint16_t modeport() const { return d8237_of(dma).modeport; }
    HOT_INLINE uint16_t addrport() const
    {
        const d8237 &k = d8237_of(dma);
        return (uint16_t)(k.addrport + k.step * d8237_sub(dma));
    }
    HOT_INLINE uint16_t countport() const
    {
        const d8237 &k = d8237_of(dma);
        return (uint16_t)(k.countport + k.step * d8237_sub(dma));
    }
    HOT_INLINE uint16_t pageport() const { return dma_pageports[dma]; }
    HOT_INLINE uint16_t stopmask() const
    {
        return (uint16_t)(d8237_sub(dma) | DMA_MASK_ON);
    }
    HOT_INLINE uint16_t startmask() const { return d8237_sub(dma); }
    HOT_INLINE uint16_t outputmode() const
    {
        return (uint16_t)(DMA_MODE_OUTPUT | d8237_sub(dma));
    }
    HOT_INLINE uint16_t inputmode() const
    {
        return (uint16_t)(DMA_MODE_INPUT | d8237_sub(dma));
    }
};

struct sb_card {
    float sbversion;  // major + minor / 100

    // Port numbers, derived from the base port by init_sb (the SB_ offsets
    // of sb/sbregs.h).  Kept rather than added up at each use: the card's
    // interrupt reads the mixer and acknowledge ports on every block.
    uint16_t resetport;
    uint16_t readport;
    uint16_t writeport;
    uint16_t pollport;
    uint16_t ack8port;
    uint16_t ack16port;
    uint16_t mixer_addrport;
    uint16_t mixer_dataport;

    // 1 once the DSP has stopped answering: a status wait ran out or a reset
    // got no 0xAA.  From then on read_dsp and write_dsp return at once
    // without touching the card (so a half-sent command never reaches it),
    // until a reset is answered again.  init_sb reports it as failure.
    volatile int16_t dsp_lost;

    int16_t support16bit;  // DSP 4.0 or later: SB16 command set
    // What the card can do at the driver's rate: before DSP 4.00 only the
    // high-speed transfers reach it, which DSP 2.01 has for output and
    // DSP 3.00 for input as well.
    int16_t can_receive;
    int16_t can_transmit;
    // 1 while a high-speed transfer runs: the DSP then takes no command at
    // all, and only a reset ends the transfer.  write_dsp sends nothing
    // meanwhile; reset_dsp clears it.
    volatile int16_t highspeed;
    int16_t use16bit;  // 16-bit transfers on the 16-bit channel
    // 1 when the latest init_sb set the card up; transfers start only then.
    int16_t sb_ready;

    // The interrupt line.
    uint16_t irq_intvector;
    uint16_t pic_maskport;
    uint16_t irq_stopmask;
    uint16_t irq_startmask;
    farptr irq_oldvector;
    // Whether the handler is on the line: irq_hooked_vector (startup/seam.h),
    // outside this object because a later start reads it from a resident
    // copy's block.

    uint16_t blocklength;   // samples per block
    uint16_t bufferlength;  // 2 * blocklength
    // 1 when the latest get_buffers placed the regions; 0 before the first
    // and after a request that does not fit the storage.  Transfers start
    // only then.
    int16_t buffers_ready;

    // What every hook is handed besides its block; set with the hook.
    session_state *hookstate;

    sb_channel ch8;
    sb_channel ch16;
};

// Zero at load, but for the channels' status, which is STATUS_STOPPED.
extern sb_card card;

#endif
