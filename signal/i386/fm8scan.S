// The zero-crossing scan (signal/fm8scan.h) for the DOS build: the same
// arithmetic as signal/fm8scan.cpp, value for value, since it runs over 50
// samples for every value received.
//
//   int16_t fm8_frequency_at(const uint8_t *x);
//
// As in the C++, which side of the zero line is confirmed (three samples in
// a row) and how many samples of the other side have been seen since is the
// place in the code.  Each state reads one sample, going back from x:
//   ESI  the next sample to read     CX   samples left to read (LOOP)
//   EDI  the newest crossing         EDX  the oldest crossing
//   BX   crossings after the newest
// A crossing is kept as the address one below the sample that confirmed the
// new side, q - 1 (q[3] is the last sample on the old side, q[2] the first on
// the new one).
#include "signal/i386/offsets.h"
    .code16


    .section .text.fm8scan,"ax",@progbits

// One state: \above and \below are where the sample just read leads.  A
// target that records a crossing is entered directly (it takes the count
// itself); any other one only while samples are left.
.macro state name, above, below, above_event=0, below_event=0
\name:
    cmpb $K_ZERO_LINE, (%esi)
    leal -1(%esi), %esi
    ja 1f
    .if \below_event
    jmp \below
    .else
    loop \below
    jmp done
    .endif
1:
    .if \above_event
    jmp \above
    .else
    loop \above
    jmp done
    .endif
.endm

    .globl fm8_frequency_at
fm8_frequency_at:
    pushl %esi
    pushl %edi
    pushl %ebx
    movl 16(%esp), %esi
    movw $K_FM_SCAN, %cx
    xorl %ebx, %ebx

    // No side confirmed yet.
    state start, none_above1, none_below1
    state none_above1, none_above2, none_below1
    state none_above2, first_above, none_below1
    state none_below1, none_above1, none_below2
    state none_below2, none_above1, first_below

    // A side confirmed, no crossing yet.
    state first_above, first_above, first_above_b1
    state first_above_b1, first_above, first_above_b2
    state first_above_b2, first_above, newest_below, 0, 1
    state first_below, first_below_a1, first_below
    state first_below_a1, first_below_a2, first_below
    state first_below_a2, newest_above, first_below, 1, 0

newest_below:
    movl %esi, %edi
    loop later_below
    jmp done
newest_above:
    movl %esi, %edi
    loop later_above
    jmp done

    // Every further side change counts.
    state later_above, later_above, later_above_b1
    state later_above_b1, later_above, later_above_b2
    state later_above_b2, later_above, crossed_below, 0, 1
    state later_below, later_below_a1, later_below
    state later_below_a1, later_below_a2, later_below
    state later_below_a2, crossed_above, later_below, 1, 0

crossed_below:
    movl %esi, %edx
    incw %bx
    loop later_below
    jmp done
crossed_above:
    movl %esi, %edx
    incw %bx
    loop later_above
    jmp done

// Hz = crossings * realsamplerate * FM_HZ_SCALE / (2 * span), span the
// FM_CROSSING_STEPS per sample (signal/fm8scan.h) from the newest to the
// oldest crossing: FM_CROSSING_STEPS per sample between their addresses,
// plus the difference of their interpolated fractions.
done:
    xorl %eax, %eax
    testw %bx, %bx
    jz 9f
    movl %edx, %esi
    call crossing_fraction          // the oldest's fraction
    movl %eax, %ecx
    movl %edi, %esi
    call crossing_fraction          // the newest's
    subl %eax, %ecx
    movl %edi, %eax
    subl %edx, %eax
    imull $K_FM_CROSSING_STEPS, %eax, %eax
    addl %eax, %ecx                 // span
    addl %ecx, %ecx
    movswl %bx, %eax
    imull realsamplerate_L, %eax
    imull $K_FM_HZ_SCALE, %eax, %eax
    cltd
    idivl %ecx
9:  popl %ebx
    popl %edi
    popl %esi
    retl

// FM_CROSSING_STEPS (a - ZERO_LINE) / (a - b) for a = q[3], b = q[2], the
// crossing kept in ESI as q - 1, into EAX; keeps every other register.
crossing_fraction:
    pushl %ebx
    pushl %edx
    movzbl 4(%esi), %eax
    movzbl 3(%esi), %ebx
    negl %ebx
    addl %eax, %ebx                 // a - b
    subl $K_ZERO_LINE, %eax
    imull $K_FM_CROSSING_STEPS, %eax, %eax
    cltd
    idivl %ebx
    popl %edx
    popl %ebx
    retw

    .section .note.GNU-stack,"",@progbits
