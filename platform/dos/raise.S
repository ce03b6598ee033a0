// kavix_raise(target, regs, as_interrupt): loads AX, BX, CX, DX, BP, SI, DI,
// DS, ES from the register pack, calls the far address `target` - as a
// software interrupt would (flags pushed, IF cleared, left by IRET)
// when as_interrupt is non-zero, else as a far call - and writes all ten
// registers, the flags included, back into the pack.  The caller's flags go
// in as they are, but for the direction flag, which is the pack's; FS goes
// in as kavix_raise_fs and comes back in kavix_raise_fs_back.  Restores
// everything the compiled code relies on: EBX, ESI, EDI, EBP, DS, ES, FS, GS
// and a clear direction flag.
#include "platform/dos/regpack.h"
    .code16
    .section .bss.kavix_raise,"aw",@nobits
    .balign 4
target:     .space 4
out_si:     .space 2
out_ds:     .space 2
out_flags:  .space 2
    .globl kavix_raise_fs, kavix_raise_fs_back
kavix_raise_fs:      .space 2   // FS for the call
kavix_raise_fs_back: .space 2   // FS as the call left it

    .section .text.kavix_raise,"ax",@progbits
    .globl kavix_raise
kavix_raise:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movl 8(%ebp), %eax
    movl %eax, target
    movl 16(%ebp), %ecx         // as_interrupt
    movl 12(%ebp), %esi         // the pack
    pushl %esi
    movw kavix_raise_fs, %fs    // FS as the caller asks for it
    testw $0x0400, R_FLAGS(%si)  // and the direction flag as the pack has it
    jz 3f
    std                         // (nothing below changes it before the call)
3:  movw R_BX(%si), %bx
    movw R_DX(%si), %dx
    movw R_BP(%si), %bp
    movw R_DI(%si), %di
    movw R_ES(%si), %es
    movw R_AX(%si), %ax
    pushw R_DS(%si)               // DS
    pushw R_SI(%si)               // SI
    jcxz 1f                     // CX is loaded after the test
    movw R_CX(%si), %cx
    popw %si
    popw %ds
    pushfw
    cli
    lcallw *%cs:target          // IRET pops the flags pushed above
    jmp 2f
1:  movw R_CX(%si), %cx
    popw %si
    popw %ds
    lcallw *%cs:target
2:  pushfw
    popw %cs:out_flags
    movw %fs, %cs:kavix_raise_fs_back
    movw %ds, %cs:out_ds
    movw %si, %cs:out_si
    movw %cs, %si
    movw %si, %ds
    popl %esi
    movw %ax, R_AX(%si)
    movw %bx, R_BX(%si)
    movw %cx, R_CX(%si)
    movw %dx, R_DX(%si)
    movw %bp, R_BP(%si)
    movw %di, R_DI(%si)
    movw %es, R_ES(%si)
    movw out_si, %ax
    movw %ax, R_SI(%si)
    movw out_ds, %ax
    movw %ax, R_DS(%si)
    movw out_flags, %ax
    movw %ax, R_FLAGS(%si)
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    cld
    retl

    .section .note.GNU-stack,"",@progbits
