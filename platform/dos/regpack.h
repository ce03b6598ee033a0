// The layout of REGPACK (platform/platform.h) as the assembly sees it: the
// entry stubs (entries.S) and kavix_raise (raise.S) take the offsets from
// here, and dosint.cpp checks them against the structure, so that a change
// on one side fails the build.
#ifndef KAVIX_PLATFORM_DOS_REGPACK_H
#define KAVIX_PLATFORM_DOS_REGPACK_H

#define R_AX 0
#define R_BX 2
#define R_CX 4
#define R_DX 6
#define R_BP 8
#define R_SI 10
#define R_DI 12
#define R_DS 14
#define R_ES 16
#define R_FLAGS 18
#define R_SIZE 20

#endif
