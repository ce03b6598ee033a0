// The quadrature FM value walk (signal/qfmvalues.h) for the DOS build: the
// same arithmetic as signal/qfmvalues.cpp and the walk of signal/rxblock.h,
// value for value, since it runs for every value received.
//
//   void qfm_values(session_state &s, const void *block);
//
// The walk itself is signal/i386/rxwalk.inc's; the reading at position loc
// is slot QFM_FRONT + loc of qfm (signal/qfmpasses.h).
#include "signal/i386/rxwalk.inc"
    .code16

    .section .text.qfmvalues,"ax",@progbits

    .globl qfm_values
qfm_values:
    rx_walk_enter

value:
    cmpw $K_RX_BLOCK, %bx
    jge rx_walk_finish
    movw %bx, %si
    addw %si, %si
    movswl qfm + 2 * K_QFM_FRONT(%si), %eax
    movw MODE(%esp), %dx
    calll getvalue

    rx_walk_put

    .section .note.GNU-stack,"",@progbits
