// Bringing the card into a known state: its ports, its DSP version and
// command set, the registers of its interrupt line and DMA channels, its
// rate, and the interrupt handler.
#include "sb/setup.h"
#include "startup/seam.h"

#include "sb/buffers.h"
#include "sb/dsp.h"
#include "sb/sbregs.h"

// The version bytes behind card.sbversion, so that the float is formed only
// when the card reports something new: init_sb also runs inside the host's
// calls, where the driver must not disturb the host's floating-point
// registers.
static int16_t known_major = -1;
static int16_t known_minor = -1;

static void set_dsp_ports(uint16_t port)
{
    card.resetport = (uint16_t)(port + SB_DSP_RESET);
    card.readport = (uint16_t)(port + SB_DSP_READ);
    card.writeport = (uint16_t)(port + SB_DSP_WRITE);
    card.pollport = (uint16_t)(port + SB_DSP_POLL);
    card.ack8port = (uint16_t)(port + SB_DSP_ACK8);
    card.ack16port = (uint16_t)(port + SB_DSP_ACK16);
    card.mixer_addrport = (uint16_t)(port + SB_MIXER_ADDR);
    card.mixer_dataport = (uint16_t)(port + SB_MIXER_DATA);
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
        card.irq_intvector = (uint16_t)(PIC1_VECTORS + irq);
        card.pic_maskport = PIC1_MASK;
    } else {
        card.irq_intvector = (uint16_t)(PIC2_VECTORS + (irq - PIC_LINES));
        card.pic_maskport = PIC2_MASK;
    }
    card.irq_stopmask = (uint16_t)(1u << (irq % PIC_LINES));
    card.irq_startmask = (uint16_t)~card.irq_stopmask;
}

int16_t init_sb(int16_t port, int16_t irq, int16_t dma8, int16_t dma16,
                uint16_t rate)
{
    card.sb_ready = 0;
    set_dsp_ports((uint16_t)port);
    if (!reset_dsp())
        return 0;

    write_dsp(DSP_CMD_VERSION);
    int16_t major = read_dsp();
    int16_t minor = read_dsp();
    if (card.dsp_lost)
        return 0;
    if (major != known_major || minor != known_minor) {
        card.sbversion = (float)major + (float)minor / 100.0f;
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
        card.support16bit = 1;
        card.use16bit = usable_dma16(dma16) ? 1 : 0;
    } else {
        card.support16bit = 0;
        card.use16bit = 0;
    }
    // The driver's rate is beyond every normal-mode transfer before DSP
    // 4.00: output needs the high-speed mode of DSP 2.01, input that of 3.00.
    card.can_transmit = hundredths >= 201 ? 1 : 0;
    card.can_receive = hundredths >= 300 ? 1 : 0;

    set_irq_registers(line);
    // The channels' controller registers follow from their numbers; without
    // a word channel the earlier one stays, unused.
    if (card.use16bit == 1)
        card.ch16.dma = dma16;
    card.ch8.dma = dma8;

    set_rate(rate);
    if (card.dsp_lost)
        return 0;

    install_inthandler();
    pc_atexit(simul_exitproc);
    card.sb_ready = 1;
    return 1;
}

void shutdown_sb(void)
{
    if (irq_hooked_vector != IRQ_UNHOOKED)
        uninstall_inthandler();
    reset_dsp();
}

void simul_exitproc(void)
{
    stop_sound();
    shutdown_sb();
}
