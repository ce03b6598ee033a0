// Frequency to picture value (signal/demod.h) for the DOS build: the same two
// tables as signal/getvalue.cpp, with exact reciprocals for the divisions by 25
// and 13 (checked over every quotient they can take).  Both FM
// demodulators take one per value.
//
//   uint8_t getvalue(int16_t f, int16_t mode);
//
// Called with register arguments, as HOT_CALL has the compiled code call it
// (f in AX, the receive mode in DX; EBX, ESI, EDI, EBP kept).
#include "signal/i386/offsets.h"
    .code16


    .section .text.getvalue,"ax",@progbits

    .globl getvalue
getvalue:
    cmpw $K_SECOND_TABLE_MODE, %dx
    movswl %ax, %edx
    je second
    xorl %eax, %eax
    cmpw $1500, %dx
    jl 9f
    movb $255, %al
    cmpw $2300, %dx
    jge 9f
    leal -12000(,%edx,8), %eax      // 0 ... 6399: / 25 as * 5243 >> 17
    imull $5243, %eax, %eax
    shrl $17, %eax
    jmp 9f
second:
    cmpw $1500, %dx                 // the picture band first: the common case
    jle 4f
    movb $255, %al
    cmpw $2300, %dx
    jge 9f
    subl $1500, %edx                // 1 ... 799: / 13 as * 5042 >> 16
    imull $5042, %edx, %eax
    shrl $16, %eax
    leal 3(,%eax,4), %eax
    jmp 9f
4:  movb $3, %al
    cmpw $1050, %dx
    jle 9f
    movb $2, %al
    cmpw $1150, %dx
    jle 9f
    movb $0, %al
    cmpw $1250, %dx
    jle 9f
    movb $1, %al
    cmpw $1350, %dx
    jle 9f
    movb $3, %al
9:  retl

    .section .note.GNU-stack,"",@progbits
