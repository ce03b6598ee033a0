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
    hookstate = &state;
    handler_8 = hook;
}

void install_handler_16(hookptr hook, session_state &state)
{
    if (use16bit == 1) {
        hookstate = &state;
        handler_16 = hook;
    }
}

// A transfer needs a card that the latest init_sb set up and a region that
// get_buffers placed; without them the DMA controller would be pointed at
// registers or memory that are not the card's.
static bool ready_to_start(void)
{
    return sb_ready == 1 && buffers_ready == 1;
}

// Both blocks, auto-initialised: the controller runs through block 0 and
// block 1 and starts again at block 0.
static void program_dma(const dma_channel &ch, uint16_t mode, uint16_t address,
                        uint16_t page)
{
    uint16_t count = (uint16_t)(bufferlength - 1);
    outportb(*ch.maskport, (uint8_t)*ch.stopmask);
    outportb(*ch.clrptrport, 0);
    outportb(*ch.modeport, (uint8_t)mode);
    outportb(*ch.addrport, (uint8_t)address);
    outportb(*ch.addrport, (uint8_t)(address >> 8));
    outportb(*ch.countport, (uint8_t)count);
    outportb(*ch.countport, (uint8_t)(count >> 8));
    outportb(*ch.pageport, (uint8_t)page);
    outportb(*ch.maskport, (uint8_t)*ch.startmask);
}

static void program_dma8(uint16_t mode)
{
    program_dma(dma8_channel, mode, buffer8_ofs, buffer8_page);
}

static void program_dma16(uint16_t mode)
{
    program_dma(dma16_channel, mode, buffer16_ofs, buffer16_page);
}

// The card interrupts after every block: it counts blocklength - 1, low
// byte first, behind the command that sets up the transfer.
static void write_block_count(void)
{
    uint16_t n = (uint16_t)(blocklength - 1);
    write_dsp((uint8_t)n);
    write_dsp((uint8_t)(n >> 8));
}

static void write_block_command(uint8_t command, uint8_t mode)
{
    write_dsp(command);
    write_dsp(mode);
    write_block_count();
}

static void write_block_size(void)
{
    write_dsp(DSP_CMD_BLOCK_SIZE);
    write_block_count();
}

void start_output8(void)
{
    if (!ready_to_start())
        return;
    program_dma8(dma8_outputmode);
    if (support16bit == 1) {
        write_block_command(DSP_CMD_OUTPUT8_AI, DSP_MODE_MONO_UNSIGNED);
    } else {
        write_dsp(DSP_CMD_SPEAKER_ON);
        write_block_size();
        write_dsp(DSP_CMD_OLD_OUTPUT_AI);
    }
    current8status = STATUS_OUTPUT;
}

void start_input8(void)
{
    if (!ready_to_start())
        return;
    program_dma8(dma8_inputmode);
    if (support16bit == 1) {
        write_block_command(DSP_CMD_INPUT8_AI, DSP_MODE_MONO_UNSIGNED);
    } else {
        write_block_size();
        write_dsp(DSP_CMD_OLD_INPUT_AI);
    }
    current8status = STATUS_INPUT;
}

void start_output16(void)
{
    if (use16bit != 1 || !ready_to_start())
        return;
    program_dma16(dma16_outputmode);
    write_block_command(DSP_CMD_OUTPUT16_AI, DSP_MODE_MONO_SIGNED);
    current16status = STATUS_OUTPUT;
}

void start_input16(void)
{
    if (use16bit != 1 || !ready_to_start())
        return;
    program_dma16(dma16_inputmode);
    write_block_command(DSP_CMD_INPUT16_AI, DSP_MODE_MONO_SIGNED);
    current16status = STATUS_INPUT;
}

// The 8-bit halt goes to every card, whichever width ran; the hooks and the
// interrupt handler stay installed.
void stop_sound(void)
{
    write_dsp(DSP_CMD_HALT8);
    write_dsp(DSP_CMD_EXIT_AI8);
    outportb(dma8_maskport, (uint8_t)dma8_stopmask);
    if (use16bit == 1) {
        write_dsp(DSP_CMD_HALT16);
        write_dsp(DSP_CMD_EXIT_AI16);
        outportb(dma16_maskport, (uint8_t)dma16_stopmask);
    }
    current8status = STATUS_STOPPED;
    current16status = STATUS_STOPPED;
}
