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

enum DspVersion { DSP_NONE, DSP_105, DSP_200, DSP_302, DSP_405 };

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

// Free conventional memory, in paragraphs, as MEM would count it.
uint32_t free_paragraphs();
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

// The audio at the card's input: sample n (counted from power on) as a
// signed 16-bit value; 8-bit transfers take (s >> 8) + 128.
void set_input(std::function<int16_t(uint64_t)> source);
// What the card played, in order, one entry per sample transferred.
const std::vector<int16_t> &played16();
const std::vector<uint8_t> &played8();
// Forgets what was played so far (a long transmission taken in pieces).
void clear_played();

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
// was written (0 at power on).
uint8_t modem_control(uint16_t serial_base);
void add_serial_port(uint16_t serial_base);  // COM1 3F8h is always there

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
