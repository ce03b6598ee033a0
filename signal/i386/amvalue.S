// The AM window value (signal/amvalue.h) for the DOS build: the same arithmetic
// as signal/amvalue.cpp, value for value, with the 18-sample window unrolled,
// since it runs once per value received.
//
//   uint8_t am_value8(const uint8_t *window);
//   uint8_t am_value16(const int16_t *window);
//
// Called as the compiled code calls (32-bit argument on the stack, EBX, ESI,
// EDI, EBP kept).  The window is read through SI (the pointer's upper half is
// zero): a 16-bit address needs no address-size prefix, which the 486
// charges a clock for.  The window, the gain, the clip and the 16-bit step are
// signal/amvalue.h's (through offsets.h).
#include "signal/i386/offsets.h"
#include "signal/i386/reciprocal.inc"
    .code16

// The 8-bit value's two divisions as exact reciprocals (reciprocal.inc): the
// mean, S / AM_WINDOW (18: * 3641 >> 16) for S up to AM_WINDOW * 255, and
// AM_GAIN D / AM_WINDOW = D / (AM_WINDOW / AM_GAIN) (6: * 43691 >> 18) for D
// up to the same, which needs AM_WINDOW to be a multiple of AM_GAIN.
#define MEAN_SHIFT 16
#define MEAN_RECIPROCAL RECIPROCAL(K_AM_WINDOW, MEAN_SHIFT)  // 3641
#define VALUE_DIVISOR (K_AM_WINDOW / K_AM_GAIN)
#define VALUE_SHIFT 18
#define VALUE_RECIPROCAL RECIPROCAL(VALUE_DIVISOR, VALUE_SHIFT)  // 43691
#define WINDOW_MAX (K_AM_WINDOW * 255)
.if RECIPROCAL_INEXACT(K_AM_WINDOW, MEAN_SHIFT, WINDOW_MAX)
.error "amvalue.S: the reciprocal of AM_WINDOW is not exact"
.endif
.if K_AM_WINDOW - VALUE_DIVISOR * K_AM_GAIN
.error "amvalue.S: AM_WINDOW is not a multiple of AM_GAIN"
.endif
.if RECIPROCAL_INEXACT(VALUE_DIVISOR, VALUE_SHIFT, WINDOW_MAX)
.error "amvalue.S: the reciprocal of AM_WINDOW / AM_GAIN is not exact"
.endif
// The loops below are unrolled for a window of 18.
.if K_AM_WINDOW - 18
.error "amvalue.S: the loops are unrolled for a window of 18 samples"
.endif

    .section .text.amvalue,"ax",@progbits

// 8-bit samples (unsigned, 0 ... 255).  S = the sum, M = S / 18 (S is at most
// 4590, so S * 3641 >> 16 is that quotient); the deviation is
// 2 * (the sum of x - M over the samples above M) - (S - 18 M), and the value
// 3 D / 18 = D / 6 (D * 43691 >> 18, exact for D up to 4590), at most 255
// (the numbers of signal/amvalue.h and the reciprocals above).
// The sum is unrolled whole, the deviation in two runs of nine: the
// resident block has little room.
    .globl am_value8
am_value8:
    pushl %edi
    pushl %esi
    pushl %ebx
    movl 16(%esp), %esi
    movzbl (%si), %edx
    .irp k, 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17
    movzbl \k(%si), %eax
    addl %eax, %edx
    .endr
    imull $MEAN_RECIPROCAL, %edx, %ebx
    shrl $MEAN_SHIFT, %ebx
    xorl %eax, %eax
    xorl %edi, %edi
    movw $2, %cx                    // two runs of nine samples
6:  .irp k, 0,1,2,3,4,5,6,7,8
    movb \k(%si), %al
    subb %bl, %al
    jbe 1f
    addl %eax, %edi
1:
    .endr
    addl $9, %esi
    loop 6b
    imull $K_AM_WINDOW, %ebx, %eax
    subl %eax, %edx
    leal (%edi,%edi), %eax
    subl %edx, %eax
    imull $VALUE_RECIPROCAL, %eax, %eax
    shrl $VALUE_SHIFT, %eax
    cmpl $K_AM_VALUE_MAX, %eax
    jbe 2f
    movl $K_AM_VALUE_MAX, %eax
2:  popl %ebx
    popl %esi
    popl %edi
    retl

// 16-bit samples.  m = S / 18 truncated; each difference from m and its
// magnitude are 16-bit (a magnitude of 32768 stays -32768), summed in 32
// bits; the value is 3 D / 4608 truncated, at most 255, its low 8 bits.  The
// sum and the deviation are unrolled whole.
//
// Both divisions are IDIV r16 (27 clocks on the 386 against 43 for r32),
// which faults when the quotient leaves -32768 ... 32767; neither can: the
// 18 samples lie within -32768 ... 32767, so S lies within 18 times that
// and m = S / 18 within it (-32768 only for a window all at -32768, which
// IDIV gives on the 386 and later); the magnitudes lie within -32768 ...
// 32767 too (a magnitude of 32768 counts -32768), so 3 D lies within 54
// times that and 3 D / 4608 within -384 ... 384.  Each dividend is the
// 32-bit sum split into DX:AX.
.if K_AM_WINDOW * K_AM_GAIN * 32768 / (K_AM_WINDOW * K_AM16_STEP) - 32767 > 0
.error "amvalue.S: the 16-bit value's quotient no longer fits IDIV r16"
.endif
    .globl am_value16
am_value16:
    pushl %esi
    pushl %ebx
    movl 12(%esp), %esi
    movswl (%si), %edx
    .irp k, 2,4,6,8,10,12,14,16,18,20,22,24,26,28,30,32,34
    movswl \k(%si), %eax
    addl %eax, %edx
    .endr
    movw %dx, %ax
    shrl $16, %edx
    movw $K_AM_WINDOW, %cx
    idivw %cx
    movw %ax, %bx
    xorl %ecx, %ecx
    .irp k, 0,2,4,6,8,10,12,14,16,18,20,22,24,26,28,30,32,34
    movw \k(%si), %ax
    subw %bx, %ax
    jns 1f
    negw %ax
1:  cwtl
    addl %eax, %ecx
    .endr
    leal (%ecx,%ecx,K_AM_GAIN - 1), %eax  // AM_GAIN D
    movl %eax, %edx
    shrl $16, %edx
    movw $K_AM_WINDOW * K_AM16_STEP, %cx
    idivw %cx
    cmpw $K_AM_VALUE_MAX, %ax
    jle 2f
    movw $K_AM_VALUE_MAX, %ax
2:  popl %ebx
    popl %esi
    retl

    .section .note.GNU-stack,"",@progbits
