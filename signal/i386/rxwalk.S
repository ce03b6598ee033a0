// The receive walk over a value function (signal/rxblock.h) for the DOS
// build: the walk of signal/rxwalk.cpp, value for value, since the AM and
// zero-crossing FM hooks run it for every value received.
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
    jge finish
    movswl %bx, %eax
    leal BLOCK(%esp), %edx
    calll *ARG_3(%esp)
    rx_walk_put
    rx_walk_leave

    .section .note.GNU-stack,"",@progbits
