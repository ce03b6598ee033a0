// Inside the simulated PC: what its device models share with one another.
// Tests use platform/sim/sim.h; besides platform/sim/*.cpp only the
// simulator's own tests include this, to work a device directly (an
// interrupt line in tests/sim/interrupt_test.cpp).
#ifndef KAVIX_PLATFORM_SIM_MACHINE_H
#define KAVIX_PLATFORM_SIM_MACHINE_H

#include <stdint.h>

#include <string>

#include "platform/sim/sim.h"

namespace sim {
namespace machine {

// --- where things are --------------------------------------------------------

enum : uint32_t { MEMORY_BYTES = 0x100000 };

// The driver is a tiny-model program: PSP = CS = DS.  Its block is one whole
// 64 KB segment, so that every offset of the segment belongs to it.
enum : uint16_t {
    DRIVER_PSP = 0x0800,
    DRIVER_PARAGRAPHS = 0x1000,
    // Offsets inside the driver's segment.
    ENTRY_MAINPROC_OFS = 0x0100,
    ENTRY_GET_PIXEL_OFS = 0x0140,
    ENTRY_PUT_PIXEL_OFS = 0x0160,
    ENTRY_INTHANDLER_OFS = 0x0180,
    ENTRY_LINE_PROBE_OFS = 0x01C0,  // one byte per line, 16 lines
    // The driver's objects with far addresses (startup/seam.h) from here
    // on, the transfer storage first (memory.cpp).
    FAR_OBJECTS_OFS = 0x4000,
};

// Where the harmless IRET that every vector leads to at power on lives.
enum : uint16_t { IRET_SEG = 0xF000, IRET_OFS = 0xFF53 };

// --- memory (memory.cpp) ---------------------------------------------------

// Every access to simulated memory goes through these, so that the driver's
// host-side objects mapped at linear addresses are reached too.
uint8_t read_byte(uint32_t linear);
void write_byte(uint32_t linear, uint8_t v);
// Where bytes linear..linear+bytes-1 are in host memory, when they are one
// stretch of it (all inside one object or all in plain memory, no wrap at
// 1 MB); else nullptr.
uint8_t *memory_span(uint32_t linear, uint32_t bytes);
void reset_memory();

// --- power (power.cpp) -----------------------------------------------------

// Powers the machine on with the default card if no test did.
void ensure_power();
const Card &card();
const Faults &faults();
// Counts one use of a counted fault (Faults::misread82, lost_deliveries);
// true when it applies to this event.
bool take_misread82();
bool take_lost_delivery();
void complain(const std::string &what);

// --- ports (ports.cpp) -----------------------------------------------------

// A device's claim on the port bus.  read returns false when the port is not
// the device's.
struct PortDevice {
    bool (*read)(uint16_t port, uint8_t *value);
    bool (*write)(uint16_t port, uint8_t value);
};
void reset_ports();

// --- code and interrupts (code.cpp, cpu.cpp, pic.cpp) --------------------

bool run_code_at(farptr at, REGPACK &r);  // false: nothing planted there
void reset_code();
void set_if(bool on);        // on: delivers what is pending
void set_if_quiet(bool on);  // without delivering (the IRET of a handler)
bool get_if();
// Runs the handler of a hardware interrupt through its vector, IF clear
// while it runs and set again (quietly) when it returns.
void hardware_interrupt(uint8_t vector);

// The card's interrupt line (ISA IRQ number as configured on the card).
void irq_line(uint8_t irq, bool level);
void reset_pic();
// Delivers whatever interrupt is deliverable now.
void deliver_interrupts();
bool pic_read(uint16_t port, uint8_t *value);
bool pic_write(uint16_t port, uint8_t value);

// --- DMA (dma.cpp) ---------------------------------------------------------

void reset_dma();
bool dma_read(uint16_t port, uint8_t *value);
bool dma_write(uint16_t port, uint8_t value);
// One sample through a channel.  card_to_memory: the card's direction.
// Returns false (and complains once) when the channel cannot take it.
bool dma_transfer_byte(int channel, bool card_to_memory, uint8_t *byte);
bool dma_transfer_word(int channel, bool card_to_memory, uint16_t *word);
// How many samples the channel moves, from now on, exactly as the two above
// would and without a word to say: usable as it stands, its region
// checked, none of them reaching terminal count.  0 when the next one needs
// the full transfer.  The moves themselves, with no check:
uint32_t dma_quiet_transfers(int channel, bool words, bool card_to_memory);
void dma_move_byte(int channel, bool card_to_memory, uint8_t *byte);
void dma_move_word(int channel, bool card_to_memory, uint16_t *word);
// For up to dma_quiet_transfers(): when the next `transfers` of the channel
// reach one stretch of host memory in order (no memory manager between, the
// address counting up within its page), the channel counts them as moved
// and the stretch is returned, for the card to move them in; else nullptr.
uint8_t *dma_take_span(int channel, uint32_t transfers);

// --- the V86 memory manager (v86.cpp) -----------------------------------

void reset_v86();
// A channel unmasked with its region (physical as programmed, bytes): the
// manager's port trap decides what the channel's addresses become.
void v86_channel_started(int channel, uint32_t first, uint32_t bytes);
// What the bus reaches for the address the controller puts out.
uint8_t bus_read(int channel, uint32_t address);
void bus_write(int channel, uint32_t address, uint8_t v);
// No manager between: the bus reaches memory at the controller's addresses.
bool bus_direct();

// --- the card (dsp.cpp) ----------------------------------------------------

void reset_dsp();
bool dsp_read(uint16_t port, uint8_t *value);
bool dsp_write(uint16_t port, uint8_t value);
void dsp_tick();  // one sample clock
// Up to `most` sample clocks from clock sample `first` on in which nothing
// but the samples' moving happens: no block ends, no DMA channel reaches
// terminal count, nothing is complained about; just as many dsp_tick()s
// would do.  Returns how many it ran: 0 when the next needs dsp_tick().
uint64_t dsp_run_quiet(uint64_t first, uint64_t most);
uint32_t card_rate();
// The rate the card's sample clock runs at as its commands asked (43200
// before any rate command), before its crystal's error.
uint32_t card_clock_rate();

// --- serial ports (serial.cpp) -----------------------------------------------

void reset_serial();
bool serial_read(uint16_t port, uint8_t *value);
bool serial_write(uint16_t port, uint8_t value);

// --- DOS (dos_program.cpp) ---------------------------------------------------

void reset_dos();

// --- clock (clock.cpp) -------------------------------------------------------

void reset_clock();
bool pit_read(uint16_t port, uint8_t *value);
bool pit_write(uint16_t port, uint8_t value);

}  // namespace machine
}  // namespace sim

#endif
