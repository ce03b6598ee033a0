// The zero-crossing scan (signal/fm8scan.h) for the DOS build: the same
// arithmetic as signal/fm8scan.cpp, value for value: the scan back from one
// position, and the block's walk, which runs for every value received.
//
//   int16_t fm8_frequency_at(const uint8_t *x);
//   void fm8_walk(session_state &s, const void *block);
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
#include "signal/i386/rxwalk.inc"
    .code16

    // A section of its own: only a single value takes the scan back, and the
    // driver itself never does (its walk is fm8_walk's), so the linker
    // leaves it out of KAVIX.COM.
    .section .text.fm8scan_back,"ax",@progbits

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

    .section .text.fm8scan,"ax",@progbits

// The walk: rx_walk (signal/i386/rxwalk.inc) with the value from the pass
// forward over the block of fm8_crossings (signal/fm8scan.h).  As in the
// scan, the pass's state is the place in the code: the side of the last long
// run (A above, B below, n none yet) and the current run, in each state's
// name.  The pass keeps
//   SI  the next sample to take (16-bit: the image is one segment)
//   DI  the last sample of the last long run, once it has ended
//   CX  the window's newest sample x, where the pass stops
// and, between values, the state to go on in at fm8_resume.
//
// One state: takes the sample at SI and goes on to \above or \below; past x
// the pass stops here and the value follows.  The call in front of the state
// stops it: its return address is the state, where the pass goes on at the
// next value.  \invert puts the branch to \below first, for a state that
// mostly stays below.
.macro take name, above, below, invert=0
8:  call fm8_stop
\name:
    cmpw %cx, %si
    ja 8b
    cmpb $K_ZERO_LINE, (%si)
    leaw 1(%si), %si
    .if \invert
    jbe \below
    jmp \above
    .else
    ja \above
    jmp \below
    .endif
.endm

// A crossing at the end DI of the last long run, the run reached now on the
// other side: where it lies before the next sample, FM_CROSSING_STEPS
// (a - ZERO_LINE) / (a - b) for b = DI[0] and a = DI[1], kept in the ring
// (fm8_keep).  With \old_above, b is above the zero line and a below it, so
// the quotient is 100 (128 - a) / (b - a); else 100 (a - 128) / (a - b).
.macro crossing old_above
    movzbw (%di), %dx
    movzbw 1(%di), %ax
    .if \old_above
    subw %ax, %dx                   // b - a
    negw %ax
    addw $K_ZERO_LINE, %ax          // 128 - a
    .else
    negw %dx
    addw %ax, %dx                   // a - b
    subw $K_ZERO_LINE, %ax          // a - 128
    .endif
    call fm8_keep
.endm

    .globl fm8_walk
fm8_walk:
    rx_walk_enter
    // Hz = crossings * realsamplerate * FM_HZ_SCALE / (2 span) in the form
    // crossings * rate / span, with rate taken once per block.
    .if K_FM_HZ_SCALE % 2
    .error "fm8scan.S: FM_HZ_SCALE is odd"
    .endif
    imull $K_FM_HZ_SCALE / 2, realsamplerate_L, %eax
    movl %eax, fm8_rate
    xorw %si, %si                   // below every window: the first value
                                    // starts the pass

value:
    cmpw $K_RX_BLOCK, %bx
    jge rx_walk_finish
    movw BLOCK + R_samples_L(%esp), %cx
    addw %bx, %cx                   // x
    // A pass that would take more than FM_SCAN new samples starts afresh at
    // the window's oldest sample, which keeps the ring from overflowing.
    leaw -(K_FM_SCAN - 1)(%ecx), %ax
    cmpw %ax, %si
    jb 1f
    jmp *fm8_resume
1:  movw %ax, %si
    movw $0, fm8_head               // and fm8_tail
    jmp n0

    // No long run yet.
    take n0, na1, nb1
    take na1, na2, nb1
    take na2, A, nb1
    take nb1, na1, nb2
    take nb2, na1, B

    // The last long run above.
    take A, A, A_end
A_end:
    leaw -2(%si), %di
    jmp Ab1
    take Ab1, Aa1, Ab2
    take Ab2, Aa1, A_cross
    take Aa1, Aa2, Ab1
    take Aa2, A, Ab1
A_cross:
    crossing 1
    jmp B

    // The last long run below.
    take B, B_end, B, 1
B_end:
    leaw -2(%si), %di
    jmp Ba1
    take Ba1, Ba2, Bb1
    take Ba2, B_cross, Bb1
    take Bb1, Ba1, Bb2
    take Bb2, Ba1, B
B_cross:
    crossing 0
    jmp A

// The crossing's fraction from the dividend's factor in AX and the divisor
// in DL: the dividend is at most 100 * 128, the divisor 1 ... 255, and the
// quotient (the division truncating both signs alike) 0 ... 100, so DIV r8
// gives it.  Kept with the end DI at the ring's tail.
fm8_keep:
    imulw $K_FM_CROSSING_STEPS, %ax, %ax
    divb %dl
    movzbl fm8_tail, %edx
    incb fm8_tail
    andb $K_FM_RING - 1, %dl
    movb %al, fm8_fraction(%edx)
    movw %di, fm8_end(,%edx,2)
    retw

// The pass stopped past x (CX) in the state whose address the call left on
// the stack.  The value at x: the crossings that end before x - FM_KEEP
// dropped, the newest and the oldest of the rest, and their frequency into
// AL.
fm8_stop:
    popw fm8_resume
    subw $K_FM_KEEP, %cx
    movw fm8_head, %ax              // AL the head, AH the tail
1:  cmpb %al, %ah
    je 2f
    movzbl %al, %edx
    andb $K_FM_RING - 1, %dl
    cmpw %cx, fm8_end(,%edx,2)
    jae 2f
    incb %al
    jmp 1b
2:  movb %al, fm8_head
    subb %al, %ah                   // crossings kept
    cmpb $2, %ah
    jb 3f
    // EDX the oldest's ring index; the newest's into EAX.
    addb %ah, %al
    decb %al
    andl $K_FM_RING - 1, %eax
    // span = FM_CROSSING_STEPS (end[n] - end[o]) + fraction[o] - fraction[n],
    // from 200 to 4500: the ends lie 3 to 44 samples apart.
    movw fm8_end(,%eax,2), %cx
    subw fm8_end(,%edx,2), %cx
    imulw $K_FM_CROSSING_STEPS, %cx, %cx
    movzbw fm8_fraction(%edx), %dx
    addw %dx, %cx
    movzbw fm8_fraction(%eax), %ax
    subw %ax, %cx
    // crossings - 1 (1 ... 15) times rate: the calibration's rates
    // (432000 + 1882 + a 16-bit correction, in tenths of Hz) keep it below
    // 2^32, and span is at least 200 per crossing counted, so the quotient
    // is at most rate / 200 < 2^16: DIV r16 does it, with the count as the
    // multiplier.
    movb fm8_tail, %dl
    subb fm8_head, %dl
    decb %dl
    movzbl %dl, %edx
    movl fm8_rate, %eax
    mull %edx
    movl %eax, %edx
    shrl $16, %edx
    divw %cx
    jmp 4f
3:  xorl %eax, %eax
4:  movw MODE(%esp), %dx
    calll getvalue
    rx_walk_put

    .section .bss.fm8scan,"aw",@nobits
    .balign 2
fm8_end:                            // the crossings' ends (16-bit addresses)
    .space 2 * K_FM_RING
fm8_rate:                           // realsamplerate * FM_HZ_SCALE / 2
    .space 4
fm8_resume:                         // the pass's state between values
    .space 2
fm8_head:                           // the ring's indices, free-running
    .space 1
fm8_tail:
    .space 1
fm8_fraction:                       // the crossings' fractions
    .space K_FM_RING

    .section .note.GNU-stack,"",@progbits
