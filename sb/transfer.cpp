// Starting and stopping the auto-initialised transfers, and the block hooks
// they hand their blocks to.
#include "platform/platform.h"
#include "sb/buffers.h"
#include "sb/dsp.h"
#include "sb/sbregs.h"
#include "sb/setup.h"

// The state goes in before the hook that is handed it: the interrupt may
// come between the two stores.
void install_handler_8(hookptr hook, session_state &state)
{
    card.hookstate = &state;
    card.ch8.handler = hook;
}

void install_handler_16(hookptr hook, session_state &state)
{
    if (card.use16bit == 1) {
        card.hookstate = &state;
        card.ch16.handler = hook;
    }
}

// A transfer needs a card that the latest init_sb set up and a region that
// get_buffers placed; without them the DMA controller would be pointed at
// registers or memory that are not the card's.
static bool ready_to_start(void)
{
    return card.sb_ready == 1 && card.buffers_ready == 1;
}

// The controller stops serving the channel.
static void mask_channel(const sb_channel &ch)
{
    outportb(ch.maskport(), (uint8_t)ch.stopmask());
}

// Both blocks, auto-initialised: the controller runs through block 0 and
// block 1 and starts again at block 0.
static void program_dma(const sb_channel &ch, bool input)
{
    uint16_t count = (uint16_t)(card.bufferlength - 1);
    uint16_t address = ch.buffer_ofs;
    mask_channel(ch);
    outportb(ch.clrptrport(), 0);
    outportb(ch.modeport(),
             (uint8_t)(input ? ch.inputmode() : ch.outputmode()));
    outportb(ch.addrport(), (uint8_t)address);
    outportb(ch.addrport(), (uint8_t)(address >> 8));
    outportb(ch.countport(), (uint8_t)count);
    outportb(ch.countport(), (uint8_t)(count >> 8));
    outportb(ch.pageport(), (uint8_t)ch.buffer_page);
    outportb(ch.maskport(), (uint8_t)ch.startmask());
}

// The card interrupts after every block: it counts blocklength - 1, low
// byte first, behind the command that sets up the transfer.
static void write_block_count(void)
{
    uint16_t n = (uint16_t)(card.blocklength - 1);
    write_dsp((uint8_t)n);
    write_dsp((uint8_t)(n >> 8));
}

static void write_block_command(uint8_t command, uint8_t mode)
{
    write_dsp(command);
    write_dsp(mode);
    write_block_count();
}

// Before DSP 4.00 the driver's rate needs the high-speed mode.  The command
// is the last the DSP takes until the reset that stops the transfer.
static void start_highspeed(uint8_t command)
{
    write_dsp(DSP_CMD_BLOCK_SIZE);
    write_block_count();
    write_dsp(command);
    card.highspeed = 1;
}

void start_output8(void)
{
    if (!ready_to_start())
        return;
    program_dma(card.ch8, false);
    if (card.support16bit == 1) {
        write_block_command(DSP_CMD_OUTPUT8_AI, DSP_MODE_MONO_UNSIGNED);
    } else {
        // The reset that ended the previous transfer turned the speaker off.
        write_dsp(DSP_CMD_SPEAKER_ON);
        start_highspeed(DSP_CMD_HS_OUTPUT_AI);
    }
    card.ch8.status = STATUS_OUTPUT;
}

void start_input8(void)
{
    if (!ready_to_start())
        return;
    program_dma(card.ch8, true);
    if (card.support16bit == 1) {
        write_block_command(DSP_CMD_INPUT8_AI, DSP_MODE_MONO_UNSIGNED);
    } else {
        start_highspeed(DSP_CMD_HS_INPUT_AI);
    }
    card.ch8.status = STATUS_INPUT;
}

void start_output16(void)
{
    if (card.use16bit != 1 || !ready_to_start())
        return;
    program_dma(card.ch16, false);
    write_block_command(DSP_CMD_OUTPUT16_AI, DSP_MODE_MONO_SIGNED);
    card.ch16.status = STATUS_OUTPUT;
}

void start_input16(void)
{
    if (card.use16bit != 1 || !ready_to_start())
        return;
    program_dma(card.ch16, true);
    write_block_command(DSP_CMD_INPUT16_AI, DSP_MODE_MONO_SIGNED);
    card.ch16.status = STATUS_INPUT;
}

// A high-speed transfer ends only with a reset; otherwise the 8-bit halt goes
// to every card, whichever width ran.  The hooks and the interrupt handler
// stay installed.
void stop_sound(void)
{
    if (card.highspeed) {
        reset_dsp();
    } else {
        write_dsp(DSP_CMD_HALT8);
        write_dsp(DSP_CMD_EXIT_AI8);
    }
    mask_channel(card.ch8);
    if (card.use16bit == 1) {
        write_dsp(DSP_CMD_HALT16);
        write_dsp(DSP_CMD_EXIT_AI16);
        mask_channel(card.ch16);
    }
    card.ch8.status = STATUS_STOPPED;
    card.ch16.status = STATUS_STOPPED;
    release_dma_region();
}
