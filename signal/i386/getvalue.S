// Frequency to picture value (signal/demod.h) for the DOS build: the same two
// tables as signal/getvalue.cpp, their bounds and values from
// signal/getvalue.h (through offsets.h), with exact reciprocals for the
// divisions.  Both FM demodulators take one per value.
//
//   uint8_t getvalue(int16_t f, int16_t mode);
//
// Called with register arguments, as HOT_CALL has the compiled code call it
// (f in AX, the receive mode in DX; EBX, ESI, EDI, EBP kept).
#include "signal/i386/offsets.h"
#include "signal/i386/reciprocal.inc"
    .code16

// The divisions by PICTURE_DIVISOR (25: * 5243 >> 17) over the first
// table's 0 ... PICTURE_SCALE (PICTURE_HIGH_HZ - 1 - PICTURE_LOW_HZ) and by
// SECOND_STEP_HZ (13: * 5042 >> 16) over the second's 1 ...
// PICTURE_HIGH_HZ - 1 - PICTURE_LOW_HZ, as exact reciprocals (reciprocal.inc).
#define PICTURE_SHIFT 17
#define PICTURE_RECIPROCAL RECIPROCAL(K_PICTURE_DIVISOR, PICTURE_SHIFT)
#define STEP_SHIFT 16
#define STEP_RECIPROCAL RECIPROCAL(K_SECOND_STEP_HZ, STEP_SHIFT)
#define BAND (K_PICTURE_HIGH_HZ - 1 - K_PICTURE_LOW_HZ)
.if RECIPROCAL_INEXACT(K_PICTURE_DIVISOR, PICTURE_SHIFT, K_PICTURE_SCALE * BAND)
.error "getvalue.S: the reciprocal of PICTURE_DIVISOR is not exact"
.endif
.if RECIPROCAL_INEXACT(K_SECOND_STEP_HZ, STEP_SHIFT, BAND)
.error "getvalue.S: the reciprocal of SECOND_STEP_HZ is not exact"
.endif

    .section .text.getvalue,"ax",@progbits

    .globl getvalue
getvalue:
    cmpw $K_SECOND_TABLE_MODE, %dx
    movswl %ax, %edx
    je second
    xorl %eax, %eax
    cmpw $K_PICTURE_LOW_HZ, %dx
    jl 9f
    movb $K_PICTURE_VALUE_MAX, %al
    cmpw $K_PICTURE_HIGH_HZ, %dx
    jge 9f
    leal -K_PICTURE_SCALE * K_PICTURE_LOW_HZ(,%edx,K_PICTURE_SCALE), %eax
    imull $PICTURE_RECIPROCAL, %eax, %eax
    shrl $PICTURE_SHIFT, %eax
    jmp 9f
second:
    cmpw $K_PICTURE_LOW_HZ, %dx     // the picture band first: the common case
    jle 4f
    movb $K_PICTURE_VALUE_MAX, %al
    cmpw $K_PICTURE_HIGH_HZ, %dx
    jge 9f
    subl $K_PICTURE_LOW_HZ, %edx
    imull $STEP_RECIPROCAL, %edx, %eax
    shrl $STEP_SHIFT, %eax
    leal K_NOT_SYNC(,%eax,K_SECOND_STEP_VALUE), %eax
    jmp 9f
4:  movb $K_NOT_SYNC, %al
    cmpw $K_SYNC_BANDS_FROM_HZ, %dx
    jle 9f
    movb $K_SYNC_1100_VALUE, %al
    cmpw $K_SYNC_1100_TO_HZ, %dx
    jle 9f
    movb $K_SYNC_1200_VALUE, %al
    cmpw $K_SYNC_1200_TO_HZ, %dx
    jle 9f
    movb $K_SYNC_1300_VALUE, %al
    cmpw $K_SYNC_1300_TO_HZ, %dx
    jle 9f
    movb $K_NOT_SYNC, %al
9:  retl

    .section .note.GNU-stack,"",@progbits
