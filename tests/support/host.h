// The host's side of the driver, for tests: start the program as DOS would,
// raise the driver's interrupt with a function code, far-call its entries,
// plant other resident programs.
#ifndef KAVIX_TESTS_DRIVER_HOST_H
#define KAVIX_TESTS_DRIVER_HOST_H

#include <stdint.h>

#include <string>
#include <vector>

#include "host/protocol.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "startup/seam.h"  // kavix_main

namespace host {

// The program's first line.
const char BANNER[] =
    "KAVIX - Sound Blaster modem driver for VORDA picture transmission "
    "(SSTV, radio fax)\n";

// The help text.
const char HELP[] =
    "\n\nPossible command line parameters:\n\n"
    "    -u       uninstall driver\n"
    "    -a       transmit using AM modulation\n"
    "    -cXXXX   set the correction factor\n"
    "    -iXX     use interrupt XXh for communication with VORDA\n"
    "    -kXXX    set the TX keying to base address XXXh\n"
    "\nThe following are usually not needed:\n"
    "    -qXX     set the Sound Blaster IRQ\n"
    "    -pXXX    set the Sound Blaster port address to XXXh\n"
    "    -dX      set the Sound Blaster DMA channel to X\n"
    "    -hX      set the Sound Blaster high DMA channel to X\n";

// Runs KAVIX with these arguments and environment strings.
sim::Outcome start(const std::vector<std::string> &args = {},
                   const std::vector<std::string> &env = {});

// A register pack in which every register holds its own recognisable value,
// so that a register a call should keep and did not shows up.
REGPACK pattern();

// Raises the driver's interrupt (by default KAVIX_HOST_VECTOR) with AH =
// fn; the other registers are taken from `in` (AL included).
REGPACK call(uint8_t fn, REGPACK in = pattern(),
             uint8_t vector = KAVIX_HOST_VECTOR);
REGPACK call_bx(uint8_t fn, uint16_t bx, uint8_t vector = KAVIX_HOST_VECTOR);
REGPACK call_cx(uint8_t fn, uint16_t cx, uint8_t vector = KAVIX_HOST_VECTOR);

// Far-calls GET_PIXEL / PUT_PIXEL at `entry` with the pattern registers.
REGPACK get_pixel(farptr entry);
REGPACK put_pixel(farptr entry, uint8_t value);

farptr es_di(const REGPACK &r);

// The length-prefixed string at p, as its characters.
std::string pstring_at(farptr p);

// The vector table entry, read from memory as DOS keeps it.
farptr vector(uint8_t v);
void set_vector(uint8_t v, farptr p);

// Another resident program whose entry carries the signature and whose
// function 0 answers with `name` (given as the length byte `length`, which
// may differ from the name's size).  Its function FFh sets the vector back
// and is counted.
struct Resident {
    farptr entry;
    farptr name;
    uint8_t vector = 0;
    farptr before = {0, 0};  // the vector's content before it was planted
    int removals = 0;
};
Resident *plant_resident(uint8_t vector, uint16_t segment,
                         const std::string &name, int length = -1);

}  // namespace host

#endif
