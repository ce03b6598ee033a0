// A real-mode PC around an x86 emulator (libunicorn) that runs a DOS .COM
// program as DOS would: a memory control block chain, a PSP with the command
// tail, an environment block with the program's path behind it, and a vector
// table whose unused entries lead to an IRET.  INT 21h is answered here for
// the services a small resident program uses.  Port I/O reaches the devices
// such a program drives: a Sound Blaster (DSP and mixer), both 8259s, both
// 8237 DMA controllers with their page registers, channel 0 of the timer as
// a busy wait reads it, and the modem control register of the serial ports.
//
// The card does not run on its own: card_block() plays or records one block
// of the running transfer through the DMA channel and then raises the card's
// interrupt through its vector, as the hardware would at the end of the
// block.  The commands a start-up uses to test the card (F2h and F3h raise
// an interrupt, 14h and single-cycle Bxh/Cxh run one short output at once,
// the DMA count registers read back) work within the program: the interrupt
// they raise is taken between two blocks of its code, once the line is open
// and IF set.  Host calls (software interrupts, far calls) start from a return
// sentinel in a segment of their own and end when the code comes back to it.
// Every run is bounded by a count of executed code blocks, so that a runaway
// stops with an error instead of hanging.
//
// What a real machine would notice (a masked DMA channel, a DMA region across
// its page, a DSP command the card lacks, a block left unacknowledged, an
// interrupt handler without end of interrupt, an unclaimed port, ...) is
// collected in complaints().
#ifndef KAVIX_IMAGEPC_PC_H
#define KAVIX_IMAGEPC_PC_H

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

struct uc_struct;

namespace image {

struct CardSettings {
    bool present = true;
    uint8_t dsp_major = 4;  // what command E1h answers
    uint8_t dsp_minor = 5;
    uint16_t base = 0x220;
    uint8_t irq = 5;  // 2 drives IRQ 9, as on an AT
    uint8_t dma8 = 1;
    uint8_t dma16 = 5;
};

// What the emulator is running, for a code hook.
enum class Activity { Idle, Program, HostCall, CardInterrupt };

// A DMA channel as the driver programmed it.
struct DmaRegion {
    bool programmed = false;
    uint32_t linear = 0;  // first byte
    uint32_t bytes = 0;   // count + 1 transfers of the channel's width
    uint8_t mode = 0;     // the mode byte written last
    bool masked = true;
};

class Pc {
public:
    enum : uint16_t {
        HOST_SEGMENT = 0x9000,  // the host's code (sentinel) and stack
        MEMORY_TOP = 0x9000,    // DOS's memory ends below the host
    };
    // Linear bytes the emulator maps: all that real mode reaches.
    enum : uint32_t { MEMORY_BYTES = 0x110000 };

    explicit Pc(const CardSettings &card = CardSettings());
    ~Pc();
    Pc(const Pc &) = delete;
    Pc &operator=(const Pc &) = delete;

    const CardSettings &card() const { return card_; }

    // --- memory ----------------------------------------------------------
    uint8_t *memory() { return mem_.get(); }
    uint8_t peekb(uint32_t linear) const;
    uint16_t peekw(uint32_t linear) const;
    uint32_t peekd(uint32_t linear) const;
    void pokeb(uint32_t linear, uint8_t v);
    void pokew(uint32_t linear, uint16_t v);
    farptr vector(uint8_t v) const;

    // --- DOS ---------------------------------------------------------------
    struct Outcome {
        bool resident = false;  // DOS 31h
        bool exited = false;    // DOS 4Ch
        int code = -1;          // its return code
        uint16_t kept_paragraphs = 0;
    };
    // Loads `com` at psp:0100h behind a PSP with this command tail (the text
    // after the program's name, e.g. " -a -h8") and an environment block
    // with these "NAME=value" strings and `path` behind them, gives it all
    // of DOS's memory from the PSP on and runs it until it ends or stays
    // resident.
    Outcome run_program(const std::vector<uint8_t> &com, uint16_t psp,
                        const std::string &tail,
                        const std::vector<std::string> &environment,
                        const std::string &path);
    uint16_t psp() const { return psp_; }
    // The size of the memory block at `segment` (its MCB one paragraph
    // below), and whether that block is allocated.
    uint16_t block_paragraphs(uint16_t segment) const;
    bool block_allocated(uint16_t segment) const;
    // The largest free block, in paragraphs (DOS 48h with BX = FFFFh).
    uint16_t largest_free() const;
    const std::string &console() const { return console_; }

    // --- host calls ----------------------------------------------------------
    // A software interrupt as a program raises it: FLAGS, CS and IP of the
    // caller pushed, IF and TF cleared, on through the vector.  The pack's
    // flags are the caller's; all ten registers come back in the pack.
    void interrupt(uint8_t vector, REGPACK &r);
    // A far call; IF stays as the pack's flags have it.
    void far_call(farptr entry, REGPACK &r);

    // --- the card ------------------------------------------------------------
    // The audio at the card's input: called with 0, 1, 2, ... for the
    // samples in the order the card records them, from this call on.  8-bit
    // transfers take (s >> 8) + 128.
    void set_input(std::function<int16_t(uint64_t)> source);
    // Off: input transfers run, interrupt and move the DMA as usual but
    // leave memory as it is, as DOSBox's card does (it has no recording).
    void set_recording(bool on) { recording_ = on; }
    // One block of the running transfer through its DMA channel, then the
    // block interrupt through the card's vector (when its line is open).
    // False, with a complaint, when no transfer runs.
    bool card_block();
    // The samples of the block that the last card_block moved (recorded or
    // about to be played), read from memory now: after the interrupt, for
    // output, what the handler wrote for the next round.  8-bit samples are
    // returned as 0..255.
    std::vector<int16_t> last_block_now() const;
    uint32_t last_block_linear() const { return last_block_.linear; }
    // Everything the card played so far, one entry per sample.
    const std::vector<int16_t> &played() const { return played_; }
    DmaRegion dma(int channel) const;
    uint8_t card_vector() const;
    uint8_t modem_control(uint16_t serial_base) const;
    uint8_t pic_mask(int controller) const { return pic_[controller].mask; }

    const std::vector<std::string> &complaints() const { return complaints_; }
    // Every byte written to the DSP's write port, taken or ignored, in order.
    const std::vector<uint8_t> &dsp_bytes() const { return dsp_bytes_; }

    // Off: a PC without a math coprocessor, as a 386 without a 387: the x87
    // instructions do nothing, no status word or control word is written.
    void set_x87(bool present);

    // --- instrumentation -------------------------------------------------------
    // Called before every instruction (linear address, length in bytes)
    // while set; only the instruments set one: it slows the emulator down.
    typedef std::function<void(Activity, uint32_t linear, uint32_t size)>
        CodeHook;
    void set_code_hook(CodeHook hook);
    uint32_t reg(int uc_register) const;  // a UC_X86_REG_* value
    Activity activity() const { return activity_; }

    // Basic blocks of code that one run (a start-up, a host call, a card
    // interrupt) may execute before it counts as a runaway and throws.
    uint64_t guard_blocks = 20000000;

private:
    struct Channel {
        uint16_t base_addr = 0, base_count = 0;
        uint8_t page = 0, mode = 0;
        bool masked = true, programmed = false;
        uint32_t position = 0;  // transfers done since the start
        bool ended = false;     // a single-cycle run reached terminal count
    };
    struct Transfer {
        bool active = false, input = false, auto_init = false;
        bool is_signed = false, halted = false;
        uint32_t block = 0;  // samples per block
    };
    struct Pic {
        uint8_t mask = 0xFF;
        int eois = 0;
    };
    struct Block {
        int channel = -1;
        uint32_t first = 0;  // position of its first transfer
        uint32_t samples = 0;
        uint32_t linear = 0;
    };

    // emulation
    void execute(uint16_t cs, uint16_t ip, Activity what);
    void enter_with_frame(farptr target, uint16_t flags, bool as_interrupt);
    void hardware_interrupt(uint8_t vector);
    void push16(uint16_t v);
    void set_regs(const REGPACK &r);
    void get_regs(REGPACK &r) const;
    void write_reg(int reg, uint32_t v);
    void complain(const std::string &text);
    static void on_interrupt(uc_struct *uc, uint32_t number, void *self);
    static uint32_t on_in(uc_struct *uc, uint32_t port, int size, void *self);
    static void on_out(uc_struct *uc, uint32_t port, int size, uint32_t value,
                       void *self);
    static void on_code(uc_struct *uc, uint64_t address, uint32_t size,
                        void *self);
    static void on_block(uc_struct *uc, uint64_t address, uint32_t size,
                         void *self);
    uint64_t blocks_run_ = 0;
    bool runaway_ = false;
    static bool on_unmapped(uc_struct *uc, int type, uint64_t address, int size,
                            int64_t value, void *self);

    // DOS
    void dos_call();
    void set_carry(bool on);
    uint16_t first_mcb_ = 0;
    bool mcb_valid(uint16_t mcb) const;
    uint16_t dos_alloc(uint16_t paragraphs, uint16_t owner, bool *ok,
                       uint16_t *largest);
    bool dos_resize(uint16_t segment, uint16_t paragraphs, uint16_t *largest);
    bool dos_free(uint16_t segment);

    // ports
    uint8_t port_in(uint16_t port);
    void port_out(uint16_t port, uint8_t value);
    bool dsp_in(uint16_t port, uint8_t *v);
    bool dsp_out(uint16_t port, uint8_t v);
    void dsp_command(uint8_t byte);
    void raise_card_interrupt(bool wide);
    void single_cycle_output(bool wide, uint32_t samples);
    void take_card_interrupt();
    bool dma_in(uint16_t port, uint8_t *v);
    bool dma_out(uint16_t port, uint8_t v);
    uint32_t dma_linear(int channel, uint32_t position) const;
    int effective_irq() const { return card_.irq == 2 ? 9 : card_.irq; }
    bool line_open() const;

    CardSettings card_;
    std::unique_ptr<uint8_t[]> mem_;
    uc_struct *uc_ = nullptr;
    size_t code_hook_ = 0;
    size_t no_x87_hook_ = 0, no_x87_write_hook_ = 0;
    bool in_escape_ = false;
    std::vector<std::pair<uint32_t, uint8_t>>
        undo_;  // bytes an escape overwrote
    static void on_no_x87(uc_struct *uc, uint64_t address, uint32_t size,
                          void *self);
    static bool on_no_x87_write(uc_struct *uc, int type, uint64_t address,
                                int size, int64_t value, void *self);
    CodeHook code_cb_;
    Activity activity_ = Activity::Idle;
    bool stopped_by_dos_ = false;
    bool *end_of_run_ = nullptr;  // set when a run reaches the sentinel
    Outcome outcome_;
    uint16_t psp_ = 0;
    std::string console_;
    std::vector<std::string> complaints_;

    // DSP
    std::vector<uint8_t> dsp_out_;  // bytes waiting at the read port
    size_t dsp_out_next_ = 0;
    uint8_t dsp_last_read_ = 0;
    std::vector<uint8_t> dsp_cmd_;  // command being collected
    bool reset_high_ = false;
    bool speaker_ = false;
    uint16_t old_block_ = 0;  // 48h
    Transfer t8_, t16_;
    std::vector<uint8_t> dsp_bytes_;
    bool highspeed_ = false;  // 90h / 98h run: no command until a reset
    bool pending8_ = false, pending16_ = false;
    bool interrupt_due_ = false;   // raised, not yet taken
    bool interrupt_stop_ = false;  // the run stopped to take it
    uint8_t mixer_index_ = 0;
    uint8_t mixer_[256] = {};
    std::function<int16_t(uint64_t)> input_;
    bool recording_ = true;
    uint64_t input_next_ = 0;
    std::vector<int16_t> played_;
    Block last_block_;

    // DMA, PIC, timer, serial
    Channel ch_[8];
    bool flipflop_[2] = {false, false};
    Pic pic_[2];
    uint64_t clocks_ = 0;  // timer input clocks (1.193182 MHz) so far
    uint16_t latched_ = 0;
    bool latch_high_ = false;
    uint8_t mcr_[2] = {0, 0};  // COM1 3F8h, COM2 2F8h
    uint8_t serial_regs_[2][8] = {};
};

}  // namespace image

#endif
