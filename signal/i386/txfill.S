// The transmit sample loops (signal/txfill.h) for the DOS build: the same
// arithmetic as signal/txfill.cpp, with the constants of signal/txfill.h
// (through offsets.h), sample for sample, in the fewest clocks a 386 or 486
// spends within DOSBox's instruction budget, since they run inside the
// card's interrupt for every sample played.
//
//   void txfill_am16(session_state &s, int16_t *out);   value * carrier / 7
//   void txfill_am8(session_state &s, uint8_t *out);    ... / 1792 + 128
//   void txfill_fm16(session_state &s, int16_t *out, int32_t pace);
//                                                        carrier * 10
//   void txfill_fm8(session_state &s, uint8_t *out, int32_t pace);
//                                                        outsignal8[entry]
//
// Called as the compiled code calls (32-bit arguments on the stack, EBX, ESI,
// EDI, EBP kept, DS = ES, direction flag clear).
//
// Registers in the loops:
//   EBX  the carrier phase: sine table entry in the high half, the rest
//        within the entry (below 10000) in the low half
//   EBP  the pacing accumulator (txphase1); in AM's sample loops the carrier
//        step, the accumulator waiting in ACC
//   EDI  the next sample to write (STOSW / STOSB)
//   CX   samples left for the current value (AM: LOOP; FM: DEC and JNZ,
//        2 clocks fewer on the 386, one instruction more)
//   ESI  AM: the value's factor ceil(value * 2^15 / 7) (2^AM16_SHIFT,
//        AM_DIVISOR); FM: the phase step (fm_steps, signal/modulate.h)
//   EAX, EDX  scratch
// The sample loops keep the common path straight: a taken jump costs the 386
// 7 clocks and more, one not taken 3.
// The queue's indices are kept as addresses in its ring while a block fills.
#include "signal/i386/offsets.h"
#include "signal/i386/reciprocal.inc"
    .code16

#define TURN_ENTRIES_HIGH ((K_PHASE_TURN / K_PHASE_PER_ENTRY) << 16)  // a turn's entries, high half
#define PART_SPAN (65536 - K_PHASE_PER_ENTRY)  // what a borrow adds to the low half

// Locals, from ESP in the fill functions (4 more in the shared subroutines,
// which they call with a 32-bit CALL, so that ESP stays a multiple of 4 and
// no access to the locals is misaligned).
#define END 0        // first byte past the block
#define FAST_END 4   // the quick step needs EDI at or below this
#define PACE 8
#define QUICK 12     // PACE when it is positive, else 0: bounds the quick step
#define WHOLE 16     // realsamplerate / PACE
#define PART 20      // realsamplerate % PACE
#define STEP 24      // AM: the carrier step, split as the phase is
#define QTAIL 28     // the slot the next value is taken from
#define QHEAD 32     // the slot the host fills next
#define QRING 36     // the ring's first slot
#define QEND 40      // past its last
#define SHIFT 44     // log2 of the sample size
#define ACC 48       // AM: the accumulator while EBP holds the carrier step
#define LOOP 52      // AM: the sample loop for the width and the step (16 bits)
#define LOCALS 56
#define ARG_STATE (LOCALS + 20)
#define ARG_OUT (LOCALS + 24)
#define ARG_PACE (LOCALS + 28)
#define SUB 4        // what the subroutines' return address adds

    .section .text.txfill,"ax",@progbits

// Saves the caller's registers, makes room for the locals and records the
// pace (\pace) and the sample size (\shift), then sets up the rest.
.macro prologue shift, pace
    pushl %ebp
    pushl %edi
    pushl %esi
    pushl %ebx
    subl $LOCALS, %esp
    movl \pace, %eax
    movl %eax, PACE(%esp)
    movb $\shift, SHIFT(%esp)
    calll tx_setup
.endm

// The next value into EAX (63 when the queue is empty); \at is 0 in the fill
// functions, SUB in a subroutine.
.macro take at=0
    movl $K_QUEUE_EMPTY_VALUE, %eax
    movl QTAIL + \at(%esp), %edx
    cmpl QHEAD + \at(%esp), %edx
    je 3f
    movb (%edx), %al
    incl %edx
    cmpl QEND + \at(%esp), %edx
    jb 2f
    movl QRING + \at(%esp), %edx
2:  movl %edx, QTAIL + \at(%esp)
3:
.endm

// One carrier step of the loop \name: the phase moves back by \step, the
// entry index into EAX.  Where \wrap is out, the turn's wrap (once a carrier
// period, for a step below half a turn) lies out of line, after the loop
// (carrier_wrap); else it is in line, taken or not.  Where \borrow is none,
// the step holds whole entries, so the rest within the entry never borrows
// and is not tested (AM's carrier at the usual rates); else the borrow is
// in line (FM's step has its thousands in the low half: about every other
// sample borrows).
.macro carrier name, step, wrap, borrow
    subl \step, %ebx
.ifc \wrap,out
    js \name\()_wrap
\name\()_wrapped:
.else
    jns 1f
    addl $TURN_ENTRIES_HIGH, %ebx
1:
.endif
.ifnc \borrow,none
    cmpw $K_PHASE_PER_ENTRY, %bx
    jb 2f
    subl $PART_SPAN, %ebx
2:
.endif
    movl %ebx, %eax
    shrl $16, %eax
.endm

.macro carrier_wrap name
\name\()_wrap:
    addl $TURN_ENTRIES_HIGH, %ebx
    jmp \name\()_wrapped
.endm

// AM: the factor ceil(value * 2^15 / 7) for the value in EAX, into ESI, as
// ceil(value * M / 2^9) with M = floor(2^24 / 7): value * M / 2^9 falls short
// of value * 2^15 / 7 by value / 3584, less than the 1/7 by which that
// quotient, when it is no integer, lies above the integer below it (for
// values below 512), so the ceiling is the same.  The value is the
// multiplier, 8 bits, which the 386's early-out multiply charges less than
// the constant's 22.  The numbers derive from AM16_SHIFT and AM_DIVISOR;
// every value 0 ... 255 is checked here when the file assembles.
#define AM_FACTOR_SHIFT 9
#define AM_FACTOR_M ((1 << (K_AM16_SHIFT + AM_FACTOR_SHIFT)) / K_AM_DIVISOR)
.set am_v, 0
.rept 256
.if ((am_v * AM_FACTOR_M + (1 << AM_FACTOR_SHIFT) - 1) >> AM_FACTOR_SHIFT) - ((am_v << K_AM16_SHIFT) + K_AM_DIVISOR - 1) / K_AM_DIVISOR
.error "txfill.S: am_factor is not ceil(value * 2^AM16_SHIFT / AM_DIVISOR)"
.endif
.set am_v, am_v + 1
.endr
.macro am_factor
    movl $AM_FACTOR_M, %esi
    imull %eax, %esi
    addl $(1 << AM_FACTOR_SHIFT) - 1, %esi
    shrl $AM_FACTOR_SHIFT, %esi
.endm

// Each fill's value loop starts at \name\()_value: first the samples still
// owed to the value the last filled block's end cut off (ECX, ESI from
// tx_setup), then a value that lasts no sample is taken and dropped, the
// others are taken into EAX with their sample count in ECX; a full block
// goes to tx_finish.  The common path, the pacing's quick step (the
// accumulator within 1 ... pace and room for whole + 1 samples, whole at
// least 1; signal/pacing.h, the step of pacing.inc with its rare branch
// moved out of line) and a value from a queue that does not wrap, falls
// through;
// the rest (value_rare, after the loop) is out of line: the quick step's
// extra sample, the ring's wrap and tx_slow's long way.
.macro value_next name
\name\()_value:
    cmpl FAST_END(%esp), %edi
    ja \name\()_slow
    leal -1(%ebp), %eax
    cmpl QUICK(%esp), %eax
    jae \name\()_slow
    movl WHOLE(%esp), %ecx
    addl PART(%esp), %ebp
    cmpl PACE(%esp), %ebp
    jg \name\()_extra
\name\()_take:
    movl $K_QUEUE_EMPTY_VALUE, %eax
    movl QTAIL(%esp), %edx
    cmpl QHEAD(%esp), %edx
    je \name\()_taken
    movb (%edx), %al
    incl %edx
    cmpl QEND(%esp), %edx
    jae \name\()_wrap_ring
\name\()_ring:
    movl %edx, QTAIL(%esp)
\name\()_taken:
.endm

.macro value_rare name
\name\()_extra:
    subl PACE(%esp), %ebp
    incl %ecx
    jmp \name\()_take
\name\()_wrap_ring:
    movl QRING(%esp), %edx
    jmp \name\()_ring
\name\()_slow:
    calll tx_slow
    jc tx_finish
    jcxz \name\()_skip              // not yet due: the next value
    jmp \name\()_take
\name\()_skip:
    calll tx_drop
    jmp \name\()_value
.endm

// AM: between values the accumulator waits in ACC and EBP holds the carrier
// step.  The sample is carrier * factor with the carrier (12 bits) as the
// multiplier, not the factor (21 bits); a negative product is rounded to
// zero by the sign of the carrier.  A step of whole entries (the usual
// rates) takes the loop \name\()_whole, which leaves the rest within the
// entry alone.
.macro am_sample name, shift_bits, silence, store, borrow
\name:
    carrier \name, %ebp, out, \borrow
    movl %esi, %edx
    movswl outsignal_W(,%eax,2), %eax
    imull %eax, %edx
    sarl $31, %eax
    andl $(1 << \shift_bits) - 1, %eax  // rounds a negative product to zero
    // and the silence in the bits kept
    leal \silence << \shift_bits(%eax,%edx), %eax
    shrl $\shift_bits, %eax
    \store
    loop \name
.endm

.macro am_fill name, shift, silence, shift_bits, store
    .globl txfill_\name
txfill_\name:
    prologue \shift, $K_FIXED_PACE
    movw $\name\()_whole, LOOP(%esp)
    cmpw $0, STEP(%esp)
    je am_entry
    movw $\name\()_any, LOOP(%esp)
    jmp am_entry
    am_sample \name\()_whole, \shift_bits, \silence, \store, none
    movl ACC(%esp), %ebp
    jmp am_value
    am_sample \name\()_any, \shift_bits, \silence, \store, in
    movl ACC(%esp), %ebp
    jmp am_value
    carrier_wrap \name\()_whole
    carrier_wrap \name\()_any
.endm

    am_fill am16, 1, 0, K_AM16_SHIFT, stosw
    am_fill am8, 0, K_AM8_SILENCE, K_AM8_SHIFT, stosb

// The value step both AM widths share: the loop to go on with is in LOOP
// (an indirect jump per value, a few clocks, for one copy of this code
// less).
am_entry:
    jcxz am_value                   // nothing owed: the next value
    jmp am_start
    value_next am
    am_factor
am_start:
    movl %ebp, ACC(%esp)
    movl STEP(%esp), %ebp
    jmpw *LOOP(%esp)
    value_rare am

// FM: the step from the table moves the phase back.  A step of less than
// half a turn wraps the phase at most every other sample, and far less
// often for the picture's tones: its loop has the wrap out of line.  A
// step of half a turn or more (the values that run the tone backwards, 64
// ... 113 at the usual rate) wraps it on nearly every sample: its loop,
// \name\()_near_turn, has the wrap in line.
//
// FM16's sample, carrier * FM16_GAIN, as (carrier * 5) * 2: only AX is
// kept, so what EAX's upper half holds above the loaded word is harmless.
.if K_FM16_GAIN - 10
.error "txfill.S: fm16 multiplies by FM16_GAIN as 5 * 2"
.endif
#define HALF_TURN_HIGH ((K_PHASE_TURN / K_PHASE_PER_ENTRY / 2) << 16)

.macro fm_fill name, shift, load
    .globl txfill_\name
txfill_\name:
    prologue \shift, ARG_PACE(%esp)
    jcxz \name\()_value              // nothing owed: the next value
    jmp \name\()_go
    value_next \name
    movl fm_steps_L(,%eax,4), %esi
\name\()_go:
    cmpl $HALF_TURN_HIGH, %esi
    jae \name\()_near_turn
\name\()_sample:
    carrier \name, %esi, out, in
    \load
    decw %cx                        // DEC and JNZ: 2 clocks fewer than LOOP
    jnz \name\()_sample
    jmp \name\()_value
    carrier_wrap \name
\name\()_near_turn:
    carrier \name\()_near_turn, %esi, in, in
    \load
    decw %cx
    jnz \name\()_near_turn
    jmp \name\()_value
    value_rare \name
.endm

// A sample from the entry in EAX into the block.
.macro fm16_load
    movw outsignal_W(,%eax,2), %ax
    leaw (%eax,%eax,4), %ax
    addw %ax, %ax
    stosw
.endm

.macro fm8_load
    movb outsignal8_B(%eax), %al
    stosb
.endm

    fm_fill fm16, 1, fm16_load
    fm_fill fm8, 0, fm8_load

// The rest of the set-up: the block's end, the queue's indices, the pacing's
// whole and part, the carrier phase (EBX) and the accumulator (EBP).
tx_setup:
    movl ARG_OUT + SUB(%esp), %edi
    movl $K_TX_BLOCK, %eax
    movb SHIFT + SUB(%esp), %cl
    shll %cl, %eax
    addl %edi, %eax
    movl %eax, END + SUB(%esp)
    movl ARG_STATE + SUB(%esp), %edx
    leal S_queue + Q_aqueue_B(%edx), %eax
    movl %eax, QRING + SUB(%esp)
    movswl S_queue + Q_tail_W(%edx), %ebx
    addl %eax, %ebx
    movl %ebx, QTAIL + SUB(%esp)
    movswl S_queue + Q_head_W(%edx), %ebx
    addl %eax, %ebx
    movl %ebx, QHEAD + SUB(%esp)
    addl $K_QUEUE_SLOTS, %eax
    movl %eax, QEND + SUB(%esp)
    // whole and part of a value's samples; the quick step needs a positive
    // pace and room for whole + 1 samples.
    xorl %eax, %eax
    movl %eax, WHOLE + SUB(%esp)
    movl %eax, PART + SUB(%esp)
    movl %eax, QUICK + SUB(%esp)
    movl %eax, FAST_END + SUB(%esp)
    movl PACE + SUB(%esp), %ebx
    testl %ebx, %ebx
    jle 1f
    movl realsamplerate_L, %eax
    cltd
    idivl %ebx
    movl %eax, WHOLE + SUB(%esp)
    movl %edx, PART + SUB(%esp)
    testl %eax, %eax
    jz 1f
    movl %ebx, QUICK + SUB(%esp)
    incl %eax
    cmpl $K_TX_BLOCK, %eax
    ja 1f
    shll %cl, %eax
    movl END + SUB(%esp), %edx
    subl %eax, %edx
    movl %edx, FAST_END + SUB(%esp)
1:
    // AM's carrier step and the carrier phase, split.
    movl AddPhase_L, %eax
    calll split_step
    movl %eax, STEP + SUB(%esp)
    movl ARG_STATE + SUB(%esp), %ebp
    movl S_txphase_L(%ebp), %eax
    calll split_step
    movl %eax, %ebx
    // The value the last filled block's end cut off, if it is still owed
    // samples (more than the pace left in the accumulator): its step or
    // factor into ESI, those samples, at most the block, into ECX; else ECX
    // 0.
    movl S_txcurrent_L(%ebp), %esi
    movl S_txphase1_L(%ebp), %ebp
    xorl %ecx, %ecx
    cmpl PACE + SUB(%esp), %ebp
    jle 2f
    movw $K_TX_BLOCK, %cx
    // on into tx_count

// The samples the accumulator in EBP holds, at most ECX, into ECX, taken
// from it.
tx_count:
    cmpl $0, PACE + SUB(%esp)
    jle 7f                          // no positive pace: the rest of the block
    leal -1(%ebp), %eax
    cltd
    idivl PACE + SUB(%esp)
    cmpl %ecx, %eax
    jg 7f
    movl %eax, %ecx
7:  movl %ecx, %eax
    imull PACE + SUB(%esp), %eax
    subl %eax, %ebp
    clc
2:  retl

// The step as the pacing defines it, with one division, cut off at the
// block's end: samples into ECX, the accumulator in EBP moved on; carry set
// (nothing done) when the block is full.
tx_slow:
    cmpl END + SUB(%esp), %edi
    jae 9f
    movl END + SUB(%esp), %eax
    subl %edi, %eax
    movb SHIFT + SUB(%esp), %cl
    shrl %cl, %eax
    movl %eax, %ecx                 // samples left in the block
    addl realsamplerate_L, %ebp
    cmpl PACE + SUB(%esp), %ebp
    jg tx_count
    xorl %ecx, %ecx                 // not yet due: no sample
    clc
    retl
9:  stc
    retl

// Takes a value that lasts no sample.
tx_drop:
    take SUB
    retl

// Publishes the queue's tail, the pacing, the value in progress (ESI, owed
// samples while the accumulator holds more than the pace) and the phase,
// and returns from the fill function.
tx_finish:
    movl ARG_STATE(%esp), %ecx
    movl QTAIL(%esp), %eax
    subl QRING(%esp), %eax
    movw %ax, S_queue + Q_tail_W(%ecx)
    movl %ebp, S_txphase1_L(%ecx)
    movl %esi, S_txcurrent_L(%ecx)
    movl %ebx, %eax
    shrl $16, %eax
    imull $K_PHASE_PER_ENTRY, %eax, %eax
    movzwl %bx, %edx
    addl %edx, %eax
    movl %eax, S_txphase_L(%ecx)
    addl $LOCALS, %esp
    popl %ebx
    popl %esi
    popl %edi
    popl %ebp
    retl

// A phase step in EAX (1/10000 degree, may be negative) split as the phase
// is, into EAX.  Keeps ECX; uses EDX.
split_step:
    testl %eax, %eax
    jns 1f
    addl $K_PHASE_TURN, %eax
1:  pushl %ecx
    cltd
    movl $K_PHASE_PER_ENTRY, %ecx
    idivl %ecx
    popl %ecx
    shll $16, %eax
    addw %dx, %ax
    retl

    .section .note.GNU-stack,"",@progbits
