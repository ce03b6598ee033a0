// The quadrature FM value walk (signal/qfmvalues.h) for the DOS build: the
// same arithmetic as signal/qfmvalues.cpp and the walk of signal/rxblock.h,
// value for value, since it runs for every value received.
//
//   void qfm_values(session_state &s, const void *block);
//
// The walk itself is signal/i386/rxwalk.inc's.
#include "signal/i386/rxwalk.inc"
    .code16

    .section .text.qfmvalues,"ax",@progbits

// The walk of rx_walk with ESI the first of the 50 frequencies summed (0
// before the first value) and EDI their sum.
    .globl qfm_values
qfm_values:
    rx_walk_enter
    xorl %esi, %esi

value:
    cmpw $K_RX_BLOCK, %bx
    jge rx_walk_finish
    // The window: freq[loc + 1] ... freq[loc + 50].
    movswl %bx, %eax
    leal qfm + QFM_freq_W + 2(,%eax,2), %eax
    movl %eax, %ecx
    subl %esi, %ecx                 // bytes the window moved
    cmpl $2 * K_QFM_SLIDE_LIMIT, %ecx
    ja fresh
    shrl $1, %ecx
    jz hz
slide:
    movswl 2 * K_QFM_AVERAGE(%esi), %edx  // the entry reached
    addl %edx, %edi
    movswl (%esi), %edx             // the entry left
    subl %edx, %edi
    addl $2, %esi
    loop slide
    jmp hz
fresh:
    movl %eax, %esi
    xorl %edi, %edi
    movw $K_QFM_AVERAGE, %cx
2:  movswl (%eax), %edx
    addl %edx, %edi
    addl $2, %eax
    loop 2b

hz: // Hz = sum * QFM_HZ_FACTOR >> QFM_HZ_SHIFT, and the value of that
    // frequency into AL.
    imull $K_QFM_HZ_FACTOR, %edi, %eax
    sarl $K_QFM_HZ_SHIFT, %eax
    movw MODE(%esp), %dx
    calll getvalue

    rx_walk_put

    .section .note.GNU-stack,"",@progbits
