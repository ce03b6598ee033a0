// What the DOS platform's files share among themselves (and with the DOS test
// programs): the start-up hand-over and the far-call primitive.
#ifndef KAVIX_PLATFORM_DOS_DOS_H
#define KAVIX_PLATFORM_DOS_DOS_H

#include <stdint.h>

#include "platform/platform.h"

extern "C" {
// Called by crt0 on the program's own stack: runs the program, never returns.
[[noreturn]] void dos_start(void);

// The x87 control word that crt0 found before setting its own.
extern uint16_t fpu_found;

// Loads the pack's registers, calls the far address `target` (segment in the
// high word) as an interrupt (as_interrupt != 0) or as a far call, and
// writes all ten registers back into the pack (raise.S).
void kavix_raise(uint32_t target, REGPACK *regs, int as_interrupt);
// FS for the next kavix_raise (0 at load), and FS as the last one left it.
extern uint16_t kavix_raise_fs, kavix_raise_fs_back;
}

// Gives the x87 back as crt0 found it (pending exception flags cleared
// first, so that an unmasked one cannot fire in the next program).
inline void restore_fpu(void)
{
    asm volatile("fnclex\n\tfldcw %0" : : "m"(fpu_found));
}

inline uint32_t far_as_dword(farptr p)
{
    return ((uint32_t)p.seg << 16) | p.off;
}

#endif
