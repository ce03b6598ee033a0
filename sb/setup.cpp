// Bringing the card into a known state: its ports, its DSP version and
// command set, the registers of its interrupt line and DMA channels, its
// rate, and the interrupt handler.
#include "sb/setup.h"

#include "sb/buffers.h"
#include "sb/dsp.h"
#include "sb/sbregs.h"

float sbversion = 0;
int16_t support16bit = 0;
int16_t use16bit = 0;

uint16_t irq_intvector = 0;
uint16_t pic_maskport = 0;
uint16_t irq_stopmask = 0;
uint16_t irq_startmask = 0;
farptr irq_oldvector = {0, 0};
int16_t inthandler_installed = 0;

uint16_t dma8_maskport = 0, dma8_clrptrport = 0, dma8_modeport = 0;
uint16_t dma8_addrport = 0, dma8_countport = 0, dma8_pageport = 0;
uint16_t dma8_stopmask = 0, dma8_startmask = 0;
uint16_t dma8_outputmode = 0, dma8_inputmode = 0;

uint16_t dma16_maskport = 0, dma16_clrptrport = 0, dma16_modeport = 0;
uint16_t dma16_addrport = 0, dma16_countport = 0, dma16_pageport = 0;
uint16_t dma16_stopmask = 0, dma16_startmask = 0;
uint16_t dma16_outputmode = 0, dma16_inputmode = 0;

const uint16_t dma_pageports[8] = {DMA_PAGE_CH0, DMA_PAGE_CH1, DMA_PAGE_CH2,
                                   DMA_PAGE_CH3, DMA_NO_PAGE,  DMA_PAGE_CH5,
                                   DMA_PAGE_CH6, DMA_PAGE_CH7};

// Aligned as their type, no more: left alone, the compiler aligns a table of
// 32 bytes or more to 32 bytes, and the image pays the padding.
alignas(dma_channel) const dma_channel dma8_channel = {
    &dma8_maskport,   &dma8_clrptrport, &dma8_modeport, &dma8_addrport,
    &dma8_countport,  &dma8_pageport,   &dma8_stopmask, &dma8_startmask,
    &dma8_outputmode, &dma8_inputmode};
alignas(dma_channel) const dma_channel dma16_channel = {
    &dma16_maskport,   &dma16_clrptrport, &dma16_modeport, &dma16_addrport,
    &dma16_countport,  &dma16_pageport,   &dma16_stopmask, &dma16_startmask,
    &dma16_outputmode, &dma16_inputmode};

int16_t sb_ready = 0;

// The version bytes behind sbversion, so that the float is formed only when
// the card reports something new: init_sb also runs inside the host's calls,
// where the driver must not disturb the host's floating-point registers.
static int16_t known_major = -1;
static int16_t known_minor = -1;

static void set_dsp_ports(uint16_t port)
{
    resetport = (uint16_t)(port + SB_DSP_RESET);
    readport = (uint16_t)(port + SB_DSP_READ);
    writeport = (uint16_t)(port + SB_DSP_WRITE);
    pollport = (uint16_t)(port + SB_DSP_POLL);
    ack8port = (uint16_t)(port + SB_DSP_ACK8);
    ack16port = (uint16_t)(port + SB_DSP_ACK16);
    mixer_addrport = (uint16_t)(port + SB_MIXER_ADDR);
    mixer_dataport = (uint16_t)(port + SB_MIXER_DATA);
}

// Lines 0 and 1 are the timer and the keyboard: taking them over would stop
// the clock and the keyboard, and masking them at removal would keep them
// stopped.  Line 2 is the cascade of the second controller on an AT, where a
// card set to line 2 raises line 9; masking 2 itself would silence 8-15.
static int16_t usable_line(int16_t irq)
{
    if (irq == PIC_CASCADE_LINE)
        return PIC_REDIRECTED_LINE;
    if (irq < 3 || irq > 15)
        return -1;
    return irq;
}

// The first controller's register formulae hold for channels 0-3 only; above
// that they would name its command, request and master-clear registers.
static bool usable_dma8(int16_t ch)
{
    return ch >= 0 && ch <= 3;
}

// On the second controller channel 4 is the cascade from the first, and
// channels below 4 are not word channels at all: for those the driver
// transfers 8-bit samples as when no 16-bit channel is given.
static bool usable_dma16(int16_t ch)
{
    return ch >= 5 && ch <= 7;
}

static void set_irq_registers(int16_t irq)
{
    if (irq < PIC_LINES) {
        irq_intvector = (uint16_t)(PIC1_VECTORS + irq);
        pic_maskport = PIC1_MASK;
    } else {
        irq_intvector = (uint16_t)(PIC2_VECTORS + (irq - PIC_LINES));
        pic_maskport = PIC2_MASK;
    }
    irq_stopmask = (uint16_t)(1u << (irq % PIC_LINES));
    irq_startmask = (uint16_t)~irq_stopmask;
}

// Where a DMA controller keeps the registers of its channels: the two
// differ in their ports, in the spacing of the channels' address and count
// registers and in the number of their first channel.
struct dma_controller {
    uint16_t maskport, clrptrport, modeport;
    uint16_t addrport, countport;  // those of its first channel
    uint16_t step;                 // from one channel's to the next one's
    int16_t first;                 // its first channel
};

static const dma_controller dma_first = {
    DMA8_MASK,   DMA8_CLRPTR,   DMA8_MODE,         DMA8_ADDR0,
    DMA8_COUNT0, DMA8_REG_STEP, DMA8_FIRST_CHANNEL};
static const dma_controller dma_second = {
    DMA16_MASK,   DMA16_CLRPTR,   DMA16_MODE,         DMA16_ADDR4,
    DMA16_COUNT4, DMA16_REG_STEP, DMA16_FIRST_CHANNEL};

// Inlined for each channel, where the compiler turns both tables into
// direct stores.
static HOT_INLINE void set_dma_registers(const dma_channel &c,
                                         const dma_controller &k, int16_t ch)
{
    uint16_t sub = (uint16_t)(ch - k.first);  // the channel on its controller
    *c.maskport = k.maskport;
    *c.clrptrport = k.clrptrport;
    *c.modeport = k.modeport;
    *c.addrport = (uint16_t)(k.addrport + k.step * sub);
    *c.countport = (uint16_t)(k.countport + k.step * sub);
    *c.pageport = dma_pageports[ch];
    *c.stopmask = (uint16_t)(sub | DMA_MASK_ON);
    *c.startmask = sub;
    *c.outputmode = (uint16_t)(DMA_MODE_OUTPUT | sub);
    *c.inputmode = (uint16_t)(DMA_MODE_INPUT | sub);
}

int16_t init_sb(int16_t port, int16_t irq, int16_t dma8, int16_t dma16,
                uint16_t rate)
{
    sb_ready = 0;
    set_dsp_ports((uint16_t)port);
    if (!reset_dsp())
        return 0;

    write_dsp(DSP_CMD_VERSION);
    int16_t major = read_dsp();
    int16_t minor = read_dsp();
    if (dsp_lost)
        return 0;
    if (major != known_major || minor != known_minor) {
        sbversion = (float)major + (float)minor / 100.0f;
        known_major = major;
        known_minor = minor;
    }
    // The same decisions as comparing sbversion with 2.0 and 4.0, in integers.
    int16_t hundredths = (int16_t)(major * 100 + minor);
    if (hundredths < 200)
        return 0;

    int16_t line = usable_line(irq);
    if (line < 0 || !usable_dma8(dma8))
        return 0;

    if (hundredths >= 400) {
        support16bit = 1;
        use16bit = usable_dma16(dma16) ? 1 : 0;
    } else {
        support16bit = 0;
        use16bit = 0;
    }

    set_irq_registers(line);
    if (use16bit == 1)
        set_dma_registers(dma16_channel, dma_second, dma16);
    set_dma_registers(dma8_channel, dma_first, dma8);

    set_rate(rate);
    if (dsp_lost)
        return 0;

    install_inthandler();
    pc_atexit(simul_exitproc);
    sb_ready = 1;
    return 1;
}

void shutdown_sb(void)
{
    if (inthandler_installed == 1)
        uninstall_inthandler();
    reset_dsp();
}

void simul_exitproc(void)
{
    stop_sound();
    shutdown_sb();
}
