// The simulated PC's interface, for the tests, the benchmarks, the fuzz
// targets and the kavix command (cli/): build a machine, drive its clock,
// feed the card's input, run the driver's program, read what came out and
// look at every port access.  The driver itself only sees
// platform/platform.h; the simulated PC sees of the driver only
// startup/seam.h.
//
// One machine per process.  Tests run one per process under CTest, so each
// starts with the driver's load-time globals, like a freshly loaded driver.
#ifndef KAVIX_PLATFORM_SIM_SIM_H
#define KAVIX_PLATFORM_SIM_SIM_H

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace sim {

// --- the machine ----------------------------------------------------------

enum DspVersion { DSP_NONE, DSP_105, DSP_200, DSP_201, DSP_302, DSP_405 };

struct Card {
    DspVersion version = DSP_405;
    uint16_t base = 0x220;
    uint8_t irq = 5;
    uint8_t dma8 = 1;
    uint8_t dma16 = 5;
};

struct Faults {
    bool write_never_ready = false;  // DSP write status bit 7 stuck at 1
    bool read_never_ready = false;   // DSP poll bit 7 never set
    // Which byte after a reset is 0xAA: 1 = the first (a healthy card),
    // n = n - 1 other bytes come first, 0 = the 0xAA never comes.
    int reset_aa_at = 1;
    int version_major = -1;  // >= 0: the DSP reports this version instead
    int version_minor = -1;
    bool keep_refused = false;  // DOS refuses to keep the program resident
    // Glitches of the card's interrupt, each counted down as it happens:
    // the next `misread82` reads of mixer register 82h give `misread82_value`
    // instead of the pending bits, and the next `lost_deliveries` requests
    // of the card's line never reach the interrupt controller (the line goes
    // high, the controller misses the edge).
    int misread82 = 0;
    uint8_t misread82_value = 0;
    int lost_deliveries = 0;
    // A clone's gaps: command F2h (8-bit) or F3h (16-bit) raises no
    // interrupt, mixer registers 80h and 81h (IRQ and DMA select) read FFh.
    bool ignores_f2 = false;
    bool ignores_f3 = false;
    bool select_registers_absent = false;
    // The card's crystal runs this many times its nominal frequency: above
    // 1 its samples, and so its blocks and values, come early in PC time.
    double crystal = 1.0;
};

// Power on: 1 MB of zeroed memory, a vector table whose entries all lead to
// a harmless IRET (at F000:FF53), IF set, both 8259s with every line masked
// but the cascade, both 8237s with every channel masked and unprogrammed,
// the card of `card`, COM1, the DOS memory chain with the program loaded
// (environment block, PSP at driver_psp()), no faults, the sample clock at
// 0, empty trace and complaint lists.  The driver's own globals are not
// touched.  Any use of the machine before a power_on powers it on with the
// default card.  A card set to IRQ 2 drives IRQ 9 (slave line 1), as on an
// AT.
void power_on(const Card &card = Card());
void set_faults(const Faults &f);  // from now on; power_on clears them

// --- memory ----------------------------------------------------------------

// The 1 MB array itself.  The driver's objects that have far addresses
// (those startup/seam.h lists) are host globals mapped at linear addresses
// in the driver's segment: peek/poke, far pointers and the DMA reach them
// there, a raw index into memory() does not.
uint8_t *memory();  // 1 MB, linear addresses
uint8_t peekb(uint32_t linear);
void pokeb(uint32_t linear, uint8_t v);
uint16_t peekw(uint32_t linear);
void pokew(uint32_t linear, uint16_t v);
void poke_bytes(uint32_t linear, const void *bytes, size_t n);

// The driver's program: its PSP (= data segment), memory control block one
// paragraph below (block size at offset 3) and environment block.
uint16_t driver_psp();
uint16_t driver_env_segment();

// Moves the driver's 16000-byte transfer storage to this linear address
// (the DMA sees it there, far_from_near(mem_8) names it).  Default: inside
// the driver's segment, as on DOS.  Outside that segment far_from_near gives
// a normalised pointer (offset 0..15).  Kept across power_on.
void place_storage(uint32_t linear);

// --- a V86 memory manager (EMM386 and its like) ------------------------------

// Off at power on: real mode, every address its own physical one.  On, DOS
// runs in V86 mode; conventional memory is mapped one to one, each 4 KB page
// of upper memory (C0000h-EFFFFh) to the physical page the map names.  The
// manager traps the DMA controller's ports: at a channel's unmask it
// rewrites the region's address to the physical one when the pages are
// contiguous there and otherwise switches the channel to its bounce buffer
// (which breaks a running auto-init ring: the card moves the bounce
// buffer's bytes, not the driver's).  Physical memory beyond 1 MB that no
// page is mapped from reads FFh and drops writes.
enum : uint32_t { UMB_FIRST = 0xC0000, UMB_PAGES = 48, V86_PAGE = 0x1000 };

struct memory_manager {
    bool v86 = false;  // DOS runs in V86 mode
    bool vds = true;   // with Virtual DMA Services (INT 4Bh, bit 5 of 47Bh)
    // Physical address of each upper-memory page; 0 leaves it identity.
    uint32_t umb_physical[UMB_PAGES] = {};
};

// The upper-memory pages mapped one after another from `physical` on
// (physical 110000h: above the HMA, where a manager takes them from).
memory_manager loaded_high_manager(uint32_t physical = 0x110000);
void set_memory_manager(const memory_manager &m);  // power_on: none

// What the manager saw of VDS and its DMA trap since power on.
struct vds_counts {
    int locks = 0;         // successful locks (8103h)
    int failed_locks = 0;  // refused ones
    int unlocks = 0;       // 8104h of a held lock
    int locks_held = 0;    // locked and not yet unlocked
    int bounce_uses = 0;   // the bounce buffer taken (by VDS or the trap)
    int translated = 0;    // channel starts whose address the trap rewrote
    int translation_off[8] = {};  // 810Bh minus 810Ch, per channel
    uint32_t last_physical = 0;   // the address the latest lock returned
};
const vds_counts &vds();
// Where a linear address is in physical memory under the manager.
uint32_t physical_of(uint32_t linear);

// Free conventional memory, in paragraphs, as MEM would count it.
uint32_t free_paragraphs();
// Gives another program a block of the DOS memory chain at `psp`, owned by
// itself, as DOS loads a program; the memory must be free.
void claim_program_block(uint16_t psp, uint16_t paragraphs);
// True when this linear address lies in a block of the DOS memory chain
// that nobody owns (freed, or never given out).
bool in_free_memory(uint32_t linear);

// --- code at an address ----------------------------------------------------

// Host-side code that runs when a vector leading to `at` is raised or `at` is
// far-called.  Optional bytes are written at `at` (an entry's first bytes,
// such as the short jump and signature of a resident driver).
typedef std::function<void(REGPACK &)> Code;
void plant(farptr at, Code code, const void *bytes = nullptr, size_t n = 0);

// Software interrupt as a program would raise it: IF is clear while the
// handler runs and restored afterwards (an interrupt that became deliverable
// meanwhile is delivered then).  intr() of platform.h is the same.  A
// vector leading neither to planted code nor to an IRET byte is complained
// about and does nothing.
void raise(uint8_t vector, REGPACK &r);
// Far call into an entry such as GET_PIXEL; IF stays as it is.
void far_call(farptr entry, REGPACK &r);

// --- the clock and the card ------------------------------------------------

// Advances the card's sample clock: each sample moves the running DMA
// transfer by one sample, a finished block raises the card's interrupt,
// which (line unmasked, IF set) runs the driver's handler there and then.
// A block interrupt stays pending (mixer 82h, the IRQ line high) until the
// driver reads base+0Eh (8-bit) or base+0Fh (16-bit); meanwhile finished
// blocks of that width raise nothing.  A DMA channel that cannot take the
// sample (masked, wrong mode, ...) stalls the card: no sample, no block.
// delay() of platform.h runs the clock too (43.2 samples per millisecond).
void run(uint64_t samples);
uint64_t now();  // samples since power on

// The PC's own time base.  The 8254's channel 0 counts 1 193 182 Hz down
// from 65536, the BIOS's divisor (port 40h, low byte then high; latch
// command 00h at 43h); each time it wraps comes the BIOS tick: the count at
// 0040:006Ch goes up by one and IRQ 0 is requested (the line is masked at
// power on and no BIOS code is modelled: a test that opens it hooks 08h).
// Each sample of run() lasts 1 193 182 / (rate x Faults::crystal) clocks,
// the rate being the one the card's commands asked for (43200 before any),
// so that a card clamped below it shows its blocks coming later in PC time.
uint64_t pit_clocks();  // since power on
uint32_t bios_ticks();  // the count at 0040:006Ch

// The audio at the card's input: sample n (counted from power on) as a
// signed 16-bit value; 8-bit transfers take (s >> 8) + 128.
void set_input(std::function<int16_t(uint64_t)> source);
// The same as a stretch of samples, which a long recording's blocks are
// quicker fed as: samples[k] is heard at clock sample first + k, silence
// before and after.  The samples are read where they lie, up to the next
// set_input or set_input_samples.
void set_input_samples(uint64_t first, const int16_t *samples, size_t count);
// What the card played, in order, one entry per sample transferred.
const std::vector<int16_t> &played16();
const std::vector<uint8_t> &played8();
// Forgets what was played so far (a long transmission taken in pieces).
void clear_played();

// The rate in Hz that the card's running transfer really moves samples at
// (the 8-bit one if it runs, else the 16-bit one; 0 when none runs): the
// rate its commands asked for, clamped to what its DSP does in that mode
// and direction.  Before DSP 4.00 normal mode (1Ch, 2Ch) plays at most at
// time constant 212 (3.xx) or 210 (earlier) and records at most at that
// rate (3.xx) or 13 kHz (earlier); high-speed mode (90h, 98h: DSP 2.01 on)
// plays at time constant 234 and records at 44.1 kHz (3.xx) or 15 kHz
// (2.xx).  run() counts samples at the rate asked for: a clamped card moves
// a sample, and finishes its blocks, on that share of the samples only.
// While a high-speed transfer runs the DSP reads busy and ignores every
// byte written to it (a complaint) until a reset.
uint32_t card_rate();

// Every byte written to the DSP's write port (commands and data), in order.
const std::vector<uint8_t> &dsp_bytes();
void clear_dsp_bytes();

// A card interrupt with mixer register 82h reading `reg82` (0 and 3 are the
// spurious cases); delivered like a real one, at once if the line is open
// and IF set, otherwise lost.  Reading an acknowledge port meanwhile changes
// nothing of what 82h shows.
void spurious_interrupt(uint8_t reg82);

// --- ports and controllers -------------------------------------------------

struct PortAccess {
    uint16_t port;
    uint8_t value;
    bool write;
    uint64_t time;  // sample clock at the access
};
const std::vector<PortAccess> &port_trace();
void clear_port_trace();  // the trace and the count
// Accesses since power-on or clear_port_trace, traced or not.
uint64_t port_accesses();
// With tracing off, accesses are only counted: a fuzzer's sequences on a
// card that stopped answering make millions of them.
void set_port_tracing(bool on);
// Only the writes to one port, in order.
std::vector<uint8_t> writes_to(uint16_t port);

uint8_t pic_mask(int controller);  // 0 master (21h), 1 slave (A1h)
int eoi_count(int controller);     // non-specific EOIs received
bool interrupts_enabled();         // the IF flag

// The serial port register that carries the keying line (base + 4); 0xFF
// when no serial port is at that base.  A port's registers read back what
// was written (0 at power on), but for the interrupt identification register
// (base + 2), which reads 01h, and the scratch register (base + 7) of a UART
// without one, which reads FFh.
uint8_t modem_control(uint16_t serial_base);
// COM1 3F8h is always there, with a scratch register.
void add_serial_port(uint16_t serial_base, bool scratch = true);

// Problems a real machine would notice, one line each, each distinct text
// once: a DMA channel used while masked, with a mode of the other direction,
// unprogrammed since power on, or with a region crossing its 64 KB / 128 KB
// page (or ending at its last byte, where DOSBox stops); a block ending
// while its interrupt is still unacknowledged; a handler returning without
// end of interrupt; a DSP command the card's version lacks, a byte written
// while the DSP is busy, a command to a missing card, a reset pulse within
// one sample (too short to reset the DSP); a vector or far call
// leading to no code; DOS 49h on a segment that is no memory block.
const std::vector<std::string> &hardware_complaints();

// --- running the program ---------------------------------------------------

struct Outcome {
    bool resident = false;  // kept resident (DOS 31h)
    int exit_code = -1;     // exit code, or return code of keep
    uint16_t kept_paragraphs = 0;
};

// The command line (arguments after the program's name) and environment
// strings ("NAME=value") that program_argc/program_argv and pc_getenv see;
// run_program sets both, unit tests may set them directly.
void set_command_line(const std::vector<std::string> &args);
void set_environment(const std::vector<std::string> &environment);

// Runs the program's entry with these arguments (argument 0 is the program
// name, supplied by the runner) and environment strings ("NAME=value") the
// way DOS would start it; its console output goes to console().
// The program gets its environment block and its block at driver_psp()
// (already at its resident size, DRIVER_PARAGRAPHS, as after the start-up's
// shrink), a fresh PSP and no at-exit hooks.  Returning from the entry is
// pc_exit.  pc_exit and keep end the run (longjmp); when the program does
// not stay resident DOS frees every block it owns.  Outside run_program,
// pc_exit and keep end the test process with the code (for EXPECT_EXIT).
Outcome run_program(int (*entry)(int, char **),
                    const std::vector<std::string> &args,
                    const std::vector<std::string> &environment);
// Everything written since the last clear_console (runs do not clear it).
const std::string &console();
void clear_console();

}  // namespace sim

#endif
