// The hardware the driver programs, by name: the card's DSP and mixer ports,
// the DSP commands and mixer registers it uses, the two DMA controllers with
// their page registers, and the two interrupt controllers.  Each number is
// here once; the code says what it does with it.
//
// The simulated PC (platform/sim) and the image test PC (tests/image) have
// their own description of this hardware, on purpose: they are a second
// reading of it that catches a wrong number here.
#ifndef KAVIX_SB_SBREGS_H
#define KAVIX_SB_SBREGS_H

// ---------------------------------------------------------------------------
// The card: ports as offsets from its base port
// ---------------------------------------------------------------------------

enum {
    SB_MIXER_ADDR = 0x04,  // mixer register number
    SB_MIXER_DATA = 0x05,  // mixer register contents
    SB_DSP_RESET = 0x06,   // written 1, then 0
    SB_DSP_READ = 0x0A,    // DSP data
    SB_DSP_WRITE = 0x0C,   // DSP command or data; read: status
    SB_DSP_POLL = 0x0E,    // read: status of SB_DSP_READ
    SB_DSP_ACK8 = 0x0E,    // read once: acknowledges an 8-bit block interrupt
    SB_DSP_ACK16 = 0x0F    // read once: acknowledges a 16-bit block interrupt
};

// Bit 7 of a status read: at SB_DSP_WRITE the DSP is busy, at SB_DSP_POLL a
// byte waits at SB_DSP_READ.
enum { DSP_STATUS_BIT = 0x80 };
// What a DSP answers at SB_DSP_READ once its reset is over.
enum { DSP_RESET_ANSWER = 0xAA };

// ---------------------------------------------------------------------------
// DSP commands
// ---------------------------------------------------------------------------

enum {
    DSP_CMD_OUTPUT8_ONCE = 0x14,   // 8-bit output, one block, then its
                                   // samples - 1, low byte first
    DSP_CMD_TIME_CONSTANT = 0x40,  // then the time constant (before DSP 4)
    DSP_CMD_OUTPUT_RATE = 0x41,    // then the rate, high byte first (DSP 4)
    DSP_CMD_INPUT_RATE = 0x42,     // the same for input
    DSP_CMD_BLOCK_SIZE = 0x48,     // then samples - 1, low byte first
    DSP_CMD_HS_OUTPUT_AI = 0x90,   // 8-bit output, auto-initialised, high
                                   // speed (DSP 2.01-3)
    DSP_CMD_HS_INPUT_AI = 0x98,    // the same for input (DSP 3)
    DSP_CMD_OUTPUT16_ONCE = 0xB0,  // 16-bit output, one block (DSP 4)
    DSP_CMD_OUTPUT16_AI = 0xB6,    // 16-bit output, auto-initialised, FIFO on
    DSP_CMD_INPUT16_AI = 0xBE,     // 16-bit input, auto-initialised, FIFO on
    DSP_CMD_OUTPUT8_AI = 0xC6,     // 8-bit output, auto-initialised, FIFO on
    DSP_CMD_INPUT8_AI = 0xCE,      // 8-bit input, auto-initialised, FIFO on
    DSP_CMD_HALT8 = 0xD0,          // halt 8-bit DMA
    DSP_CMD_SPEAKER_ON = 0xD1,     // output audible (older DSPs)
    DSP_CMD_HALT16 = 0xD5,         // halt 16-bit DMA
    DSP_CMD_EXIT_AI16 = 0xD9,      // end the 16-bit auto-initialised transfer
    DSP_CMD_EXIT_AI8 = 0xDA,       // end the 8-bit auto-initialised transfer
    DSP_CMD_VERSION = 0xE1,        // answers major, then minor
    DSP_CMD_RAISE_IRQ8 = 0xF2,     // raise an 8-bit block interrupt
    DSP_CMD_RAISE_IRQ16 = 0xF3     // raise a 16-bit block interrupt (DSP 4)
};

// The mode byte behind the DSP 4 transfer commands (0xB6 to 0xCE), which are
// followed by samples per block - 1, low byte first.
enum { DSP_MODE_MONO_UNSIGNED = 0x00, DSP_MODE_MONO_SIGNED = 0x10 };

// ---------------------------------------------------------------------------
// Mixer registers
// ---------------------------------------------------------------------------

// Interrupt status (DSP 4 on): bit 0 an 8-bit, bit 1 a 16-bit block
// interrupt pending.
enum { MIXER_IRQ_STATUS = 0x82 };
enum { PENDING_8BIT = 0x01, PENDING_16BIT = 0x02 };

// The card's own settings (DSP 4 on), read only: on a plug-and-play card
// they cannot be written, and on a jumpered one they are the jumpers'.
// IRQ select: one bit per line the card can raise.
enum { MIXER_IRQ_SELECT = 0x80 };
enum {
    IRQ_SELECT_2 = 0x01,  // raised as line 9 on an AT
    IRQ_SELECT_5 = 0x02,
    IRQ_SELECT_7 = 0x04,
    IRQ_SELECT_10 = 0x08
};
// DMA select: bit n for DMA channel n (0, 1, 3 and 5, 6, 7).
enum { MIXER_DMA_SELECT = 0x81 };
// What the two read on a card or clone that does not have them.
enum { MIXER_ABSENT_LOW = 0x00, MIXER_ABSENT_HIGH = 0xFF };

// ---------------------------------------------------------------------------
// The DMA controllers
// ---------------------------------------------------------------------------

// The first controller, byte channels 0-3: channel ch's address register is
// port DMA8_ADDR0 + DMA8_REG_STEP * ch, its count register the one above.
enum {
    DMA8_FIRST_CHANNEL = 0,
    DMA8_ADDR0 = 0x00,
    DMA8_COUNT0 = 0x01,
    DMA8_REG_STEP = 2,
    DMA8_MASK = 0x0A,   // single-channel mask
    DMA8_MODE = 0x0B,   // mode
    DMA8_CLRPTR = 0x0C  // clear the byte-pointer flip-flop
};

// The second controller, word channels 4-7 (4 is the cascade from the first):
// channel ch's address register is DMA16_ADDR4 + DMA16_REG_STEP * (ch - 4),
// its count register two above.
enum {
    DMA16_FIRST_CHANNEL = 4,
    DMA16_ADDR4 = 0xC0,
    DMA16_COUNT4 = 0xC2,
    DMA16_REG_STEP = 4,
    DMA16_MASK = 0xD4,   // single-channel mask
    DMA16_MODE = 0xD6,   // mode
    DMA16_CLRPTR = 0xD8  // clear the byte-pointer flip-flop
};

// Mask and mode values carry the channel's number within its controller in
// their low two bits.
enum {
    DMA_MASK_ON = 0x04,      // with the channel: masked, without: unmasked
    DMA_MODE_OUTPUT = 0x58,  // single, auto-initialise, increment, to card
    DMA_MODE_INPUT = 0x54,   // single, auto-initialise, increment, to memory
    DMA_MODE_OUTPUT_ONCE = 0x48  // single, one run, increment, to card
};

// A count register reads this once its channel's run has ended.
enum { DMA_COUNT_DONE = 0xFFFF };

// Page registers, by channel.  Channel 4 has none.
enum {
    DMA_PAGE_CH0 = 0x87,
    DMA_PAGE_CH1 = 0x83,
    DMA_PAGE_CH2 = 0x81,
    DMA_PAGE_CH3 = 0x82,
    DMA_NO_PAGE = 0xFFFF,
    DMA_PAGE_CH5 = 0x8B,
    DMA_PAGE_CH6 = 0x89,
    DMA_PAGE_CH7 = 0x8A
};

// One page register value covers 64K bytes of a byte channel or 64K words of
// a word channel; a transfer's run of addresses stays inside it.
enum { DMA_PAGE = 65536UL };

// ---------------------------------------------------------------------------
// The interrupt controllers
// ---------------------------------------------------------------------------

enum {
    PIC1_COMMAND = 0x20,  // the first controller, lines 0-7
    PIC1_MASK = 0x21,
    PIC2_COMMAND = 0xA0,  // the second controller, lines 8-15
    PIC2_MASK = 0xA1,
    PIC_EOI = 0x20  // non-specific end of interrupt
};

// Where the BIOS puts the lines: 0-7 on vectors 08h-0Fh, 8-15 on 70h-77h.
enum { PIC1_VECTORS = 0x08, PIC2_VECTORS = 0x70, PIC_LINES = 8 };

// The second controller is wired to line 2 of the first; on an AT a card set
// to line 2 raises line 9 instead.
enum { PIC_CASCADE_LINE = 2, PIC_REDIRECTED_LINE = 9 };

#endif
