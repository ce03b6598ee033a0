// The card's side of the start-up's check of its line and channels.
#include "sb/cardtest.h"

#include "platform/platform.h"
#include "sb/buffers.h"
#include "sb/card.h"
#include "sb/dsp.h"
#include "sb/sbregs.h"

// Samples of the test transfer: a few microseconds of the card's time, far
// below the wait.  The wait is in milliseconds, which every PC can count.
enum { TEST_SAMPLES = 64, TEST_WAIT_MS = 50 };
enum { SILENCE_8 = 0x80 };

void acknowledge_card(void)
{
    inportb(card.ack8port);
    if (card.support16bit == 1)
        inportb(card.ack16port);
}

void raise_test_interrupt(bool wide)
{
    write_dsp(wide ? DSP_CMD_RAISE_IRQ16 : DSP_CMD_RAISE_IRQ8);
}

// The channels a card can use for each width.
static const int16_t channels8[3] = {0, 1, 3};
static const int16_t channels16[3] = {5, 6, 7};

static uint16_t read_count(int16_t ch)
{
    sb_channel c;
    c.dma = ch;
    outportb(c.clrptrport(), 0);
    uint8_t low = inportb(c.countport());
    uint8_t high = inportb(c.countport());
    return (uint16_t)(low | high << 8);
}

// Channel ch set up for one run of TEST_SAMPLES to the card from `linear`.
static void set_up_channel(int16_t ch, uint32_t linear, bool wide)
{
    sb_channel c;
    c.dma = ch;
    uint16_t address = (uint16_t)(wide ? linear >> 1 : linear);
    uint8_t page = (uint8_t)(linear >> 16);
    if (wide)
        page &= 0xFE;
    outportb(c.maskport(), (uint8_t)c.stopmask());
    outportb(c.modeport(), (uint8_t)(DMA_MODE_OUTPUT_ONCE | d8237_sub(ch)));
    outportb(c.clrptrport(), 0);
    outportb(c.addrport(), (uint8_t)address);
    outportb(c.addrport(), (uint8_t)(address >> 8));
    outportb(c.countport(), (uint8_t)(TEST_SAMPLES - 1));
    outportb(c.countport(), (uint8_t)((TEST_SAMPLES - 1) >> 8));
    outportb(c.pageport(), page);
    outportb(c.maskport(), (uint8_t)c.startmask());
}

int16_t test_transfer_channel(int16_t configured, bool wide)
{
    const int16_t *candidates = wide ? channels16 : channels8;
    const uint32_t width = wide ? 2 : 1;
    const uint32_t bytes = TEST_SAMPLES * width;

    // Silence at the start of the storage, moved on by its own length when
    // it would reach the end of a DMA page.
    farptr at = far_from_near(mem_8);
    uint32_t linear = far_linear(at);
    if ((linear / width) % DMA_PAGE + TEST_SAMPLES >= DMA_PAGE) {
        at = far_add(at, (uint16_t)bytes);
        linear += bytes;
    }
    far_memset(at, wide ? 0 : SILENCE_8, (uint16_t)bytes);

    for (int k = 0; k < 3; k++)
        set_up_channel(candidates[k], linear, wide);
    if (wide) {
        write_dsp(DSP_CMD_OUTPUT16_ONCE);
        write_dsp(DSP_MODE_MONO_SIGNED);
    } else {
        write_dsp(DSP_CMD_OUTPUT8_ONCE);
    }
    write_dsp((uint8_t)(TEST_SAMPLES - 1));
    write_dsp((uint8_t)((TEST_SAMPLES - 1) >> 8));

    bool done = false;
    for (uint16_t ms = 0; ms < TEST_WAIT_MS && !done; ms++) {
        delay(1);
        for (int k = 0; k < 3; k++)
            done = done || read_count(candidates[k]) == DMA_COUNT_DONE;
    }

    int16_t moved = -1;
    for (int k = 0; k < 3; k++) {
        int16_t ch = candidates[k];
        sb_channel c;
        c.dma = ch;
        if (read_count(ch) != TEST_SAMPLES - 1 && moved != configured)
            moved = ch;
        outportb(c.maskport(), (uint8_t)c.stopmask());
    }
    reset_dsp();
    acknowledge_card();
    return moved;
}
