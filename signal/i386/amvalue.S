// The AM window value (signal/amvalue.h) for the DOS build: the same arithmetic
// as signal/amvalue.cpp, value for value, with the 18-sample window unrolled,
// since it runs once per value received.
//
//   uint8_t am_value8(const uint8_t *window);
//   uint8_t am_value16(const int16_t *window);
//
// Called as the compiled code calls (32-bit argument on the stack, EBX, ESI,
// EDI, EBP kept).
#include "signal/i386/offsets.h"
    .code16

    .section .text.amvalue,"ax",@progbits

// 8-bit samples (unsigned, 0 ... 255).  S = the sum, M = S / 18 (S is at most
// 4590, so S * 3641 >> 16 is that quotient); the deviation is
// 2 * (the sum of x - M over the samples above M) - (S - 18 M), and the value
// 3 D / 18 = D / 6 (D * 43691 >> 18, exact for D up to 4590), at most 255.
// The loops run in three unrolled runs of six: the 8-bit value has time to
// spare, the resident block has little room.
    .globl am_value8
am_value8:
    pushl %edi
    pushl %esi
    pushl %ebx
    movl 16(%esp), %esi
    xorl %edx, %edx
    movw $3, %cx                    // three runs of six samples
5:  .irp k, 0,1,2,3,4,5
    movzbl \k(%esi), %eax
    addl %eax, %edx
    .endr
    addl $6, %esi
    loop 5b
    subl $K_AM_WINDOW, %esi
    imull $3641, %edx, %ebx
    shrl $16, %ebx
    xorl %eax, %eax
    xorl %edi, %edi
    movw $3, %cx
6:  .irp k, 0,1,2,3,4,5
    movb \k(%esi), %al
    subb %bl, %al
    jbe 1f
    addl %eax, %edi
1:
    .endr
    addl $6, %esi
    loop 6b
    imull $K_AM_WINDOW, %ebx, %eax
    subl %eax, %edx
    leal (%edi,%edi), %eax
    subl %edx, %eax
    imull $43691, %eax, %eax
    shrl $18, %eax
    cmpl $255, %eax
    jbe 2f
    movl $255, %eax
2:  popl %ebx
    popl %esi
    popl %edi
    retl

// 16-bit samples.  m = S / 18 truncated; each difference from m and its
// magnitude are 16-bit (a magnitude of 32768 stays -32768), summed in 32
// bits; the value is 3 D / 4608 truncated, at most 255, its low 8 bits.  The
// sum runs in three runs of six, the deviation unrolled whole.
    .globl am_value16
am_value16:
    pushl %esi
    pushl %ebx
    movl 12(%esp), %esi
    xorl %edx, %edx
    movw $3, %cx                    // three runs of six samples
5:  .irp k, 0,2,4,6,8,10
    movswl \k(%esi), %eax
    addl %eax, %edx
    .endr
    addl $12, %esi
    loop 5b
    subl $2 * K_AM_WINDOW, %esi
    movl %edx, %eax
    cltd
    movl $K_AM_WINDOW, %ecx
    idivl %ecx
    movl %eax, %ebx
    xorl %ecx, %ecx
    .irp k, 0,2,4,6,8,10,12,14,16,18,20,22,24,26,28,30,32,34
    movw \k(%esi), %ax
    subw %bx, %ax
    jns 1f
    negw %ax
1:  cwtl
    addl %eax, %ecx
    .endr
    leal (%ecx,%ecx,2), %eax
    cltd
    movl $K_AM_WINDOW * 256, %ecx
    idivl %ecx
    cmpl $255, %eax
    jle 2f
    movl $255, %eax
2:  popl %ebx
    popl %esi
    retl

    .section .note.GNU-stack,"",@progbits
