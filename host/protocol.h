// The host protocol: how a host program finds the resident driver, the
// functions of its software interrupt, the two far entries and what each
// takes and gives in the registers.  The driver (host/hostcalls.cpp,
// startup/startup.cpp, the assembly entry platform/dos/entries.S) and every
// program that plays the host or another resident program (the kavix
// command, the tests, HOST.COM and FOREIGN.COM, the fuzz targets) take the
// values from here.
//
// Plain #defines, so that freestanding DOS C++, Linux C++ and preprocessed
// GNU assembler (.S) files can all include it; what only C++ understands
// stands under #ifndef __ASSEMBLER__.
#ifndef KAVIX_HOST_PROTOCOL_H
#define KAVIX_HOST_PROTOCOL_H

// ---- Finding the driver --------------------------------------------------
//
// The host's interrupt vector (FAh unless the driver was started with -I)
// points at the driver's entry, which begins with a short jump over the
// signature, EB 0B, and the signature's 11 bytes (no terminator).  A host,
// and a second start of KAVIX, looks for the signature at offset 2 behind
// every vector; the first vector that has it is the driver's.
#define KAVIX_HOST_VECTOR 0xFA  // the default host interrupt
#define KAVIX_SIGNATURE "XR5TQ-VORDA"
#define KAVIX_SIGNATURE_BYTES 11
// The entry's first byte, a short jump; its displacement is
// KAVIX_SIGNATURE_BYTES (0Bh).
#define KAVIX_ENTRY_JUMP 0xEB
#define KAVIX_SIGNATURE_OFFSET 2   // behind the jump
#define KAVIX_ENTRY_HEAD_BYTES 13  // the jump and the signature

// ---- The host's interrupt: function code in AH -----------------------------
//
// AL is read by no function.  Every function keeps DS, SS, SP, SI and BP;
// the flags come back as they were (the entry returns by IRET), so nothing
// is reported in them.  A register not named below comes back as it went
// in; so do FS, GS and the upper halves of the 32-bit registers.  The x87
// is left alone (functions 1 and 2 use it only when the card reports
// another DSP version than at start-up).
//
// 00h name and version.  In: -.  Out: AH = 8, AL = 3 (AX = 0803h); ES:DI =
//     the driver's name, length-prefixed (a length byte of at most 15, the
//     characters, a zero byte: 05 "KAVIX" 00); BX = ES.
#define KAVIX_FN_INITFUNC 0x00
#define KAVIX_INITFUNC_AH 8
#define KAVIX_INITFUNC_AL 3
#define KAVIX_INITFUNC_AX 0x0803
// 01h start receiving.  In: BX = values per second (unsigned).  Out: AX = BX
//     = the rate the session runs at: the requested one, at least 2; above
//     5000 the session runs at 400 and the answer is 19999.  ES:DI = the far
//     entry GET_PIXEL.  The queue is emptied; the receive mode chosen by
//     function 3, before or after this call, selects the demodulator.
//     Hosts must not rely on CX and DX (this driver keeps them).
#define KAVIX_FN_INITFORRX 0x01
// 02h start transmitting.  In: BX = values per second.  Out: BX = the rate
//     the session runs at: ten times the request taken to 16 bits, divided
//     by ten (the request itself up to 6553), at least 2; AL = 0, AH = BX's
//     high byte; ES:DI = the far entry PUT_PIXEL.  The queue is emptied and
//     the keying line, when there is one, goes on.
//     For functions 1 and 2 a card that no longer answers is left at rest;
//     the registers are answered all the same.
#define KAVIX_FN_INITFORTX 0x02
// 03h receive mode.  In: CX = the mode: 0 or -1 amplitude (AM), any other
//     value frequency (FM).  Out: -.  During a transmission the mode waits
//     for the next receive session.
#define KAVIX_FN_INITDEV 0x03
#define KAVIX_RXMODE_AM 0  // -1 as well
#define KAVIX_RXMODE_FM 1  // any other value as well
// 04h idle.  In: -.  Out: -; the card at rest, the keying line off.  Hosts
//     must not rely on BX (it comes back as the driver's data segment).
#define KAVIX_FN_SETTOIDLE 0x04
// 05h and 09h are accepted and do nothing; so does any code not listed.
#define KAVIX_FN_SETSWITCH 0x05
#define KAVIX_FN_EXITFUNC 0x09
// FFh remove.  In: -.  Out: -; the card at rest as by function 4, then the
//     driver's memory freed and the vector given back, unless another
//     program has hooked the vector since: then the driver stays resident,
//     idle, and the vector is left alone.  Hosts must not rely on AX, BX,
//     CX, DX, DI and ES.
#define KAVIX_FN_REMOVETSR 0xFF

// AX for a call of function fn (AL = 0).
#define KAVIX_FN_AX(fn) ((fn) << 8)

// ---- The far entries GET_PIXEL and PUT_PIXEL -------------------------------
//
// Reached by a far call, left by a far return; they keep every register but
// AX and the flags.
//
// GET_PIXEL.  In: -.  Out: a value was queued: AH = 1, AL = the oldest
//     value, which leaves the queue; queue empty: AH = 0, AL = 1.
// PUT_PIXEL.  In: AL = the value.  Out: the queue had room: AH = 1, AL =
//     the value, now queued; queue full: AH = 0, AL = 1, the value dropped.
#define KAVIX_FAR_DONE 1        // AH: the value moved
#define KAVIX_FAR_REFUSED 0     // AH: queue empty (GET) or full (PUT)
#define KAVIX_FAR_REFUSED_AL 1  // AL beside KAVIX_FAR_REFUSED
#define KAVIX_FAR_REFUSED_AX 0x0001

#ifndef __ASSEMBLER__
// The signature as the initializer of a char array without terminator.
#define KAVIX_SIGNATURE_CHARS                                                  \
    {                                                                          \
        KAVIX_SIGNATURE[0], KAVIX_SIGNATURE[1], KAVIX_SIGNATURE[2],            \
            KAVIX_SIGNATURE[3], KAVIX_SIGNATURE[4], KAVIX_SIGNATURE[5],        \
            KAVIX_SIGNATURE[6], KAVIX_SIGNATURE[7], KAVIX_SIGNATURE[8],        \
            KAVIX_SIGNATURE[9], KAVIX_SIGNATURE[10]                            \
    }

static_assert(sizeof(KAVIX_SIGNATURE) == KAVIX_SIGNATURE_BYTES + 1,
              "signature length");
static_assert(KAVIX_ENTRY_HEAD_BYTES ==
                  KAVIX_SIGNATURE_OFFSET + KAVIX_SIGNATURE_BYTES,
              "entry head: the jump and the signature");
static_assert(KAVIX_INITFUNC_AX == (KAVIX_INITFUNC_AH << 8 | KAVIX_INITFUNC_AL),
              "function 0's answer");
static_assert(KAVIX_FAR_REFUSED_AX ==
                  (KAVIX_FAR_REFUSED << 8 | KAVIX_FAR_REFUSED_AL),
              "the far entries' refusal");
#endif

#endif
