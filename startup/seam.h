// The driver as a platform sees it: everything of the driver that the DOS
// side (platform/dos) and the simulated PC (platform/sim) call, map or lay
// down.  The platforms include nothing else of the driver's rooms
// (tools/layer-check), and every room may include this header, so that the
// files defining what it declares include it too and the compiler holds the
// two to each other.  It includes nothing of the driver but the signature's
// macros (host/protocol.h), so that it pulls no room into another.
//
// The signature's macros are also for the assembly entry stubs
// (platform/dos/entries.S); the declarations are C++ only.
#ifndef KAVIX_STARTUP_SEAM_H
#define KAVIX_STARTUP_SEAM_H

#include "host/protocol.h"

#ifndef __ASSEMBLER__

#include <stdint.h>

#include "platform/platform.h"

// --- entries ---------------------------------------------------------------

// Entered from the platform's entry stubs by these names.  The host's calls
// take and give the host's registers in a register pack; the stubs load and
// store the real registers around the call.  The card's interrupt gets no
// registers: the interrupted program's are not the handler's business.
extern "C" {
void mainproc(REGPACK *r);  // the host's interrupt: dispatcher, function in AH
void GET_PIXEL(REGPACK *r);
void PUT_PIXEL(REGPACK *r);
void inthandler(void);  // the card's interrupt routine
}

// The signature at offset 2 of the host's interrupt entry, behind its short
// jump: KAVIX_SIGNATURE_BYTES bytes, no terminator.
extern const char kavix_signature[KAVIX_SIGNATURE_BYTES];

// The program.  DOS starts it as main (platform/dos/start.cpp).  The Linux
// build compiles startup/startup.cpp with main renamed kavix_main
// (CMakeLists.txt), so that test programs and the kavix command keep their
// own main and run the driver's by that name (sim::run_program); in that
// file both declarations name the one definition.
int main(int argc, char **argv);
int kavix_main(int argc, char **argv);

// --- objects with far addresses --------------------------------------------

// The driver's objects that are reached through far pointers: the transfer
// storage, which the DMA reads and writes, and the names that go to the host
// or through the far string functions.  On DOS every object of the driver
// has a far address; the simulated PC keeps the driver's globals in host
// memory and gives one to exactly the objects listed here, so this list is
// where a new one is added (declared here, defined where it belongs).
//
// KAVIX_FAR_OBJECTS(OBJECT) expands OBJECT(name) once per object, the
// transfer storage first.
#define KAVIX_FAR_OBJECTS(OBJECT)                                              \
    OBJECT(mem_8)                                                              \
    OBJECT(ptsrname)                                                           \
    OBJECT(tsrname)                                                            \
    OBJECT(installedtsrname)                                                   \
    OBJECT(oldintno)                                                           \
    OBJECT(irq_hooked_vector)

enum { STORAGE_BYTES = 16000 };
extern uint8_t mem_8[STORAGE_BYTES];  // the only storage for audio (sb/)
extern uint8_t ptsrname[17];       // length-prefixed copy of the name (host/)
extern char tsrname[16];           // this copy's name (startup/)
extern char installedtsrname[16];  // the resident copy's name (startup/)
// The host's interrupt (host/); a later start reads a resident copy's from
// that copy's block, at this object's offset.
extern uint8_t oldintno;
// The vector the card's interrupt handler is on, IRQ_UNHOOKED while it is
// on none (sb/); a later start reads a resident copy's the same way.  FFh,
// no line's vector, rather than 0: an initialised byte joins the driver's
// other initialised data, where there is room, instead of costing the
// resident block a paragraph among the aligned arrays.
enum { IRQ_UNHOOKED = 0xFF };
extern uint8_t irq_hooked_vector;

#endif  // __ASSEMBLER__

#endif
