// The quadrature FM value walk (dsp/qfmvalues.h) for the DOS build: the same
// arithmetic as dsp/qfmvalues.cpp and the walk of dsp/rxblock.h, value for
// value, since it runs for every value received.
//
//   void qfm_values(void);
//
// Called as the compiled code calls (EBX, ESI, EDI, EBP kept, DS = ES).
// Registers in the walk:
//   BX   the read position (currentloc)
//   EBP  the remainder (locfraction)
//   ESI  the first of the 50 frequencies summed, 0 before the first value
//   EDI  their sum
//   EAX, ECX, EDX  scratch
#include "signal/i386/kernels.h"
    .code16


// Locals, from ESP.
#define DATA 0                  // datarate10
#define WHOLE 4                 // realsamplerate / DATA
#define PART 8                  // realsamplerate % DATA
#define QUICK 12                // DATA when the quick step applies, else 0
#define QHEAD 16                // the queue's head as moved here (16 bits)
#define QTAIL 18
#define VALUE 20                // the last value
#define LOCALS 24

    .section .text.qfmvalues,"ax",@progbits

    .globl qfm_values
qfm_values:
    pushl %ebp
    pushl %edi
    pushl %esi
    pushl %ebx
    subl $LOCALS, %esp
    // Without a positive step the walk would never leave the block.
    movl datarate10, %ecx
    testl %ecx, %ecx
    jle out
    movl realsamplerate, %eax
    testl %eax, %eax
    jle out
    movl %ecx, DATA(%esp)
    cltd
    idivl %ecx
    movl %eax, WHOLE(%esp)
    movl %edx, PART(%esp)
    movl $0, QUICK(%esp)
    cmpl $K_RX_FAST_STEP_LIMIT, %eax
    jg 1f
    movl %ecx, QUICK(%esp)
1:  movw head, %ax
    movw %ax, QHEAD(%esp)
    movw tail, %ax
    movw %ax, QTAIL(%esp)
    movb currentvalue, %al
    movb %al, VALUE(%esp)
    movw currentloc, %bx
    movl locfraction, %ebp
    xorl %esi, %esi

value:
    cmpw $K_RX_BLOCK, %bx
    jge finish
    // The window: freq[loc + 1] ... freq[loc + 50].
    movswl %bx, %eax
    leal freq + 2(,%eax,2), %eax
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

hz: // Hz = sum * 14 >> 10, and the value of that frequency into AL.
    imull $14, %edi, %eax
    sarl $10, %eax
    pushl %eax
    calll getvalue
    addl $4, %esp

put: // Queued unless the queue is full.
    movb %al, VALUE(%esp)
    movzwl QHEAD(%esp), %edx
    leal 1(%edx), %ecx
    cmpw $K_QUEUE_SLOTS, %cx
    jb 3f
    xorl %ecx, %ecx
3:  cmpw QTAIL(%esp), %cx
    je step
    movb %al, aqueue(%edx)
    movw %cx, QHEAD(%esp)

step: // The quick step while the remainder lies in 1 ... datarate10.
    leal -1(%ebp), %eax
    cmpl QUICK(%esp), %eax
    jae long_step
    addw WHOLE(%esp), %bx
    addl PART(%esp), %ebp
    cmpl DATA(%esp), %ebp
    jle value
    subl DATA(%esp), %ebp
    incw %bx
    jmp value
long_step:
    movl %ebp, locfraction
    movswl %bx, %eax
    pushl %eax
    calll rx_long_step
    addl $4, %esp
    movl %eax, %ebx
    movl locfraction, %ebp
    jmp value

finish:
    movw QHEAD(%esp), %ax
    movw %ax, head
    movb VALUE(%esp), %al
    movb %al, currentvalue
    movl %ebp, locfraction
    movswl %bx, %eax
    pushl %eax
    calll rx_finish_block
    addl $4, %esp
out:
    addl $LOCALS, %esp
    popl %ebx
    popl %esi
    popl %edi
    popl %ebp
    retl

    .section .note.GNU-stack,"",@progbits
