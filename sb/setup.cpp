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
    if (irq < 8) {
        irq_intvector = (uint16_t)(PIC1_VECTORS + irq);
        pic_maskport = PIC1_MASK;
    } else {
        irq_intvector = (uint16_t)(PIC2_VECTORS + (irq - 8));
        pic_maskport = PIC2_MASK;
    }
    irq_stopmask = (uint16_t)(1u << (irq % 8));
    irq_startmask = (uint16_t)~irq_stopmask;
}

static void set_dma16_registers(int16_t ch)
{
    uint16_t sub = (uint16_t)(ch - 4);
    dma16_maskport = DMA16_MASK;
    dma16_clrptrport = DMA16_CLRPTR;
    dma16_modeport = DMA16_MODE;
    dma16_addrport = (uint16_t)(DMA16_ADDR4 + DMA16_REG_STEP * (ch - 4));
    dma16_countport = (uint16_t)(DMA16_COUNT4 + DMA16_REG_STEP * (ch - 4));
    dma16_pageport = dma_pageports[ch];
    dma16_stopmask = (uint16_t)(sub | DMA_MASK_ON);
    dma16_startmask = sub;
    dma16_outputmode = (uint16_t)(DMA_MODE_OUTPUT | sub);
    dma16_inputmode = (uint16_t)(DMA_MODE_INPUT | sub);
}

static void set_dma8_registers(int16_t ch)
{
    dma8_maskport = DMA8_MASK;
    dma8_clrptrport = DMA8_CLRPTR;
    dma8_modeport = DMA8_MODE;
    dma8_addrport = (uint16_t)(DMA8_ADDR0 + DMA8_REG_STEP * ch);
    dma8_countport = (uint16_t)(DMA8_COUNT0 + DMA8_REG_STEP * ch);
    dma8_pageport = dma_pageports[ch];
    dma8_stopmask = (uint16_t)(ch | DMA_MASK_ON);
    dma8_startmask = (uint16_t)ch;
    dma8_outputmode = (uint16_t)(DMA_MODE_OUTPUT | ch);
    dma8_inputmode = (uint16_t)(DMA_MODE_INPUT | ch);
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
        set_dma16_registers(dma16);
    set_dma8_registers(dma8);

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
