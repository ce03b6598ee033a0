// The card's DSP and mixer, one byte at a time through the card's ports.
#include "sb/dsp.h"

#include "platform/platform.h"

// Bytes read after a reset before the DSP counts as not there.
enum { RESET_TRIES = 100 };

// Reads `port` until bit 7 shows `wanted`; false when the bound runs out.
static bool wait_status(uint16_t port, uint8_t wanted)
{
    for (uint32_t n = 0; n < DSP_WAIT_READS; n++) {
        if ((inportb(port) & DSP_STATUS_BIT) == wanted)
            return true;
    }
    card.dsp_lost = 1;
    return false;
}

void write_dsp(int16_t value)
{
    if (card.dsp_lost || card.highspeed)
        return;
    if (!wait_status(card.writeport, 0))
        return;
    outportb(card.writeport, (uint8_t)value);
}

int16_t read_dsp(void)
{
    if (card.dsp_lost)
        return 0;
    if (!wait_status(card.pollport, DSP_STATUS_BIT))
        return 0;
    return inportb(card.readport);
}

int16_t read_mixer(int16_t reg)
{
    outportb(card.mixer_addrport, (uint8_t)reg);
    return inportb(card.mixer_dataport);
}

int16_t reset_dsp(void)
{
    outportb(card.resetport, 1);
    delay(1);
    outportb(card.resetport, 0);
    // The reset is what brings a DSP back in step, so it is allowed to try;
    // it also ends a high-speed transfer.
    card.dsp_lost = 0;
    card.highspeed = 0;
    for (int16_t n = 0; n < RESET_TRIES; n++) {
        int16_t b = read_dsp();
        if (card.dsp_lost)
            return 0;
        if (b == DSP_RESET_ANSWER)
            return 1;
    }
    card.dsp_lost = 1;
    return 0;
}

uint8_t time_constant(uint16_t rate)
{
    uint32_t q = 1000000UL / rate;
    return (uint8_t)(256 - q);
}

void set_rate(uint16_t rate)
{
    if (card.support16bit == 1) {
        // Both directions get the rate, whichever the session uses.
        write_dsp(DSP_CMD_OUTPUT_RATE);
        write_dsp((uint8_t)(rate >> 8));
        write_dsp((uint8_t)rate);
        write_dsp(DSP_CMD_INPUT_RATE);
        write_dsp((uint8_t)(rate >> 8));
        write_dsp((uint8_t)rate);
    } else {
        write_dsp(DSP_CMD_TIME_CONSTANT);
        write_dsp(time_constant(rate));
    }
}

uint8_t pending_blocks(void)
{
    // Before DSP 4.00 there is no register 82h (a DSP 2.xx card has no mixer
    // at all and its ports float at FFh), and every transfer is 8-bit.
    if (card.support16bit != 1)
        return PENDING_8BIT;
    return (uint8_t)(read_mixer(MIXER_IRQ_STATUS) &
                     (PENDING_8BIT | PENDING_16BIT));
}
