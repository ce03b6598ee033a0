// The receive walk over a value function (signal/rxblock.h) for the DOS
// build: the walk of signal/rxwalk.cpp, value for value, since the AM and
// zero-crossing FM hooks run it for every value received; and the parts of
// the walk that it and the quadrature walk (qfmvalues.S) share.
//
//   void rx_walk_values(session_state &s, const void *block,
//                       rx_value_fn value_at);
//
// value_at is called as HOT_CALL functions are: the position in EAX, the
// rx_block's address in EDX, the value back in AL.
#include "signal/i386/rxwalk.inc"
    .code16

    .section .text.rxwalk,"ax",@progbits

    .globl _Z14rx_walk_valuesR13session_statePKvPU7regparmILi3EEFhsRK8rx_blockE
_Z14rx_walk_valuesR13session_statePKvPU7regparmILi3EEFhsRK8rx_blockE:
    rx_walk_enter
value:
    cmpw $K_RX_BLOCK, %bx
    jge rx_walk_finish
    movswl %bx, %eax
    leal BLOCK(%esp), %edx
    calll *ARG_3(%esp)
    rx_walk_put

// The locals from the state: the pacing's whole and part, the queue as
// addresses, the rx_block, the last value, the position into BX and the
// remainder into EBP.  Carry set when there is no positive step.
    .globl rx_walk_setup
rx_walk_setup:
    movl ARG_STATE + SUB(%esp), %esi
    // Without a positive step the walk would never leave the block.
    movl S_datarate10_L(%esi), %ecx
    testl %ecx, %ecx
    jle 9f
    movl realsamplerate_L, %eax
    testl %eax, %eax
    jle 9f
    movl %ecx, DATA + SUB(%esp)
    cltd
    idivl %ecx
    movl %eax, WHOLE + SUB(%esp)
    movl %edx, PART + SUB(%esp)
    movl $0, QUICK + SUB(%esp)
    cmpl $K_RX_FAST_STEP_LIMIT, %eax
    jg 1f
    movl %ecx, QUICK + SUB(%esp)
1:  leal S_queue + Q_aqueue_B(%esi), %eax
    leal K_QUEUE_SLOTS(%eax), %edx
    movl %edx, QEND + SUB(%esp)
    movswl S_queue + Q_head_W(%esi), %edx
    addl %eax, %edx
    movl %edx, QHEAD + SUB(%esp)
    movswl S_queue + Q_tail_W(%esi), %edx
    addl %eax, %edx
    movl %edx, QTAIL + SUB(%esp)
    movl ARG_2 + SUB(%esp), %eax
    movl %eax, BLOCK + R_samples_L + SUB(%esp)
    movw S_rxmode_W(%esi), %ax
    movw %ax, MODE + SUB(%esp)
    movb S_currentvalue_B(%esi), %al
    movb %al, VALUE + SUB(%esp)
    movw S_currentloc_W(%esi), %bx
    movl S_locfraction_L(%esi), %ebp
    clc
    retw
9:  stc
    retw

// A step the quick way does not take: IncreaseLoc on BX, the remainder in
// EBP carried through the state.
    .globl rx_walk_long_step
rx_walk_long_step:
    movl ARG_STATE + SUB(%esp), %edx
    movl %ebp, S_locfraction_L(%edx)
    movswl %bx, %eax
    pushl %eax
    pushl %edx
    calll rx_long_step
    addl $8, %esp
    movl %eax, %ebx
    movl ARG_STATE + SUB(%esp), %edx
    movl S_locfraction_L(%edx), %ebp
    retw

// The block is done: the queue's head, the last value and the remainder
// stored, the carry into the next block, and the walk's return.
    .globl rx_walk_finish, rx_walk_out
rx_walk_finish:
    movl ARG_STATE(%esp), %edx
    movl QHEAD(%esp), %eax
    subl QEND(%esp), %eax
    addl $K_QUEUE_SLOTS, %eax
    movw %ax, S_queue + Q_head_W(%edx)
    movb VALUE(%esp), %al
    movb %al, S_currentvalue_B(%edx)
    movl %ebp, S_locfraction_L(%edx)
    movswl %bx, %eax
    pushl %eax
    pushl %edx
    calll rx_finish_block
    addl $8, %esp
rx_walk_out:
    addl $LOCALS, %esp
    popl %ebx
    popl %esi
    popl %edi
    popl %ebp
    retl

    .section .note.GNU-stack,"",@progbits
