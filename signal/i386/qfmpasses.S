// The quadrature FM passes (signal/qfmpasses.h) for the DOS build: the same
// arithmetic as signal/qfmpasses.cpp, with its taps and shifts (QFM_* in
// signal/qfmpasses.h, through offsets.h), entry for entry, since they run
// over the 1550 entries of every block received.
//
//   void qfm_passes(const int16_t *x);
//
// Called as the compiled code calls (EBX, ESI, EDI, EBP kept, DS = ES).
// One walk does both passes, the second three entries behind the first:
// entry j gets its channels (CHANNELS), then entry j - 3 its quadrature
// derivative and frequency (FREQUENCY), which need the quadrature channel
// up to j.  The first six entries get their channels only; they run the same
// code, which ends in a jump through next_part: to a return while they are
// done one by one, to FREQUENCY after.
//   EDI  2 j, the byte offset of entry j in every array
//   ESI  x - 2 (QFM_LEAD + QFM_DELAY) bytes (126), so that (ESI + EDI) is
//        c = x + j - QFM_LEAD - QFM_DELAY, the sample entry j is centred on
#include "signal/i386/offsets.h"
    .code16


    .section .bss.qfmpasses,"aw",@nobits
    .balign 2
next_part:  .space 2

    .section .text.qfmpasses,"ax",@progbits

// eax = c[i] - c[-i] (i = \off / 2), times \h, added to EBP.
.macro tap off, h
    movswl \off(%esi,%edi), %eax
    movswl -\off(%esi,%edi), %edx
    subl %edx, %eax
    imull $\h, %eax, %eax
    addl %eax, %ebp
.endm

    .globl qfm_passes
qfm_passes:
    pushl %ebp
    pushl %edi
    pushl %esi
    pushl %ebx
    movl 20(%esp), %esi
    subl $2 * (K_QFM_LEAD + K_QFM_DELAY), %esi
    xorl %edi, %edi
    movw $first_done, next_part
1:  call channels
    cmpl $2 * 2 * K_QFM_REACH, %edi
    jb 1b
    movw $frequency, next_part
    jmp channels
first_done:
    retw

// The in-phase channel, the quadrature channel (the Hilbert filter, its sum
// times QFM_HILBERT_GAIN >> QFM_HILBERT_SHIFT), the amplitude (I^2 + Q^2) >>
// QFM_AMPLITUDE_SHIFT and the in-phase derivative (TAP1 d1 - TAP2 d2 +
// TAP3 d3) >> QFM_DERIVATIVE_SHIFT, d1 and d3 shared with the filter.
channels:
    movswl 2(%esi,%edi), %ebx
    movswl -2(%esi,%edi), %eax
    subl %eax, %ebx                 // d1
    imull $K_QFM_HILBERT_TAP1, %ebx, %ebp
    movswl 6(%esi,%edi), %ecx
    movswl -6(%esi,%edi), %eax
    subl %eax, %ecx                 // d3
    imull $K_QFM_HILBERT_TAP3, %ecx, %eax
    addl %eax, %ebp
    tap 10, K_QFM_HILBERT_TAP5
    tap 14, K_QFM_HILBERT_TAP7
    tap 18, K_QFM_HILBERT_TAP9
    tap 22, K_QFM_HILBERT_TAP11
    tap 26, K_QFM_HILBERT_TAP13
    imull $K_QFM_DERIVATIVE_TAP1, %ebx, %ebx
    imull $K_QFM_DERIVATIVE_TAP3, %ecx, %ecx
    addl %ecx, %ebx
    movswl 4(%esi,%edi), %eax
    movswl -4(%esi,%edi), %edx
    subl %edx, %eax                 // d2
    imull $K_QFM_DERIVATIVE_TAP2, %eax, %eax
    subl %eax, %ebx
    sarl $K_QFM_DERIVATIVE_SHIFT, %ebx
    movw %bx, qfm + QFM_ichdt_W(%edi)
    imull $K_QFM_HILBERT_GAIN, %ebp, %ebp
    sarl $K_QFM_HILBERT_SHIFT, %ebp
    movw %bp, qfm + QFM_qch_W(%edi)
    movswl (%esi,%edi), %eax
    movw %ax, qfm + QFM_ich_W(%edi)
    imull %eax, %eax
    imull %ebp, %ebp
    addl %ebp, %eax
    sarl $K_QFM_AMPLITUDE_SHIFT, %eax
    movw %ax, qfm + QFM_ampl_W(%edi)
    addl $2, %edi
    jmp *next_part

// Entry k = j - QFM_REACH (EDI is 2 (j + 1) by now, so entry k is at
// EDI - 2 (QFM_REACH + 1)): the quadrature derivative, then
// ((Q I' >> QFM_PRODUCT_SHIFT) - (I Q' >> QFM_PRODUCT_SHIFT)) <<
// QFM_SCALE_SHIFT over the amplitude + 1 as a 16-bit number.
#define BACK (2 * (K_QFM_REACH + 1))  // entry k's bytes below EDI
#define K(array, i) qfm + QFM_##array##_W - BACK + 2 * (i)(%edi)
frequency:
    movswl K(qch, 1), %ebx
    movswl K(qch, -1), %eax
    subl %eax, %ebx
    imull $K_QFM_DERIVATIVE_TAP1, %ebx, %ebx
    movswl K(qch, 2), %eax
    movswl K(qch, -2), %edx
    subl %edx, %eax
    imull $K_QFM_DERIVATIVE_TAP2, %eax, %eax
    subl %eax, %ebx
    movswl K(qch, 3), %eax
    movswl K(qch, -3), %edx
    subl %edx, %eax
    imull $K_QFM_DERIVATIVE_TAP3, %eax, %eax
    addl %eax, %ebx
    sarl $K_QFM_DERIVATIVE_SHIFT, %ebx
    movw %bx, K(qchdt, 0)
    movswl %bx, %ebx
    movswl K(qch, 0), %eax
    movswl K(ichdt, 0), %edx
    imull %edx, %eax
    sarl $K_QFM_PRODUCT_SHIFT, %eax
    movswl K(ich, 0), %edx
    imull %edx, %ebx
    sarl $K_QFM_PRODUCT_SHIFT, %ebx
    subl %ebx, %eax
    shll $K_QFM_SCALE_SHIFT, %eax
    movw K(ampl, 0), %cx
    incw %cx
    movswl %cx, %ecx
    cltd
    idivl %ecx
    movw %ax, K(freq, 0)
    cmpl $2 * K_QFM_ENTRIES, %edi
    jb channels
    popl %ebx
    popl %esi
    popl %edi
    popl %ebp
    retl

    .section .note.GNU-stack,"",@progbits
