// The driver's entry points as the host and the card reach them.  Each stub
// keeps what its entry keeps, selects the driver's segment (the tiny model:
// CS = DS = ES = SS), moves to a stack of the driver's own, hands the
// registers to the C++ side in a register pack and gives the host the
// registers its entry returns.
//
// Two stacks: the host's calls (interrupt and far entries, never nested) run
// on the program's stack at the top of the resident block, which nothing else
// uses once the driver is resident; the card's interrupt can arrive in the
// middle of a host call and runs on a stack of its own.  The compiled code
// needs DS = ES = SS, the direction flag clear and the upper half of ESP zero.
// The stubs also keep ESP a multiple of 4 at each call into the C++ (the
// stacks' tops are): the saved registers take 40 bytes, ES pushed as a
// doubleword, without which every 32-bit access to the stack below would be
// misaligned and cost a second bus cycle.
//
// The C++ functions called here are declared extern "C" in startup/seam.h:
// mainproc, GET_PIXEL, PUT_PIXEL and inthandler.
    .code16

#include "startup/seam.h"
#include "platform/dos/regpack.h"

#define IRQ_STACK_BYTES 224  // the deepest use measured (176) and a quarter more (README.md)

    .section .bss.kavix_entries,"aw",@nobits
    .balign 4
host_sp:    .space 4        // the caller's SS:ESP, in the order LSS reads
host_ss:    .space 2
host_ds:    .space 2
host_eax:   .space 4
host_regs:  .space R_SIZE
irq_sp:     .space 4
irq_ss:     .space 2
irq_ds:     .space 2
irq_eax:    .space 4
far_function: .space 4      // the C++ function of the far entry being served
    .balign 16
    .globl kavix_irq_stack
kavix_irq_stack:
    .space IRQ_STACK_BYTES
    .globl kavix_irq_stack_end
kavix_irq_stack_end:
irq_stack_top:

    .section .text.kavix_entries,"ax",@progbits

// From the caller's stack to the driver's: entered with the caller's
// registers, left on the driver's stack with all 32-bit general registers and
// ES, FS, GS pushed, DS = SS = the driver's segment, the caller's DS and
// EAX in the save area (ES is loaded after it has been recorded).  Interrupts: a MOV to SS holds them off for the next
// instruction, so the switch cannot be interrupted halfway.
.macro enter_driver save, top
    movl %eax, %cs:\save\()_eax
    movw %ds, %cs:\save\()_ds
    movw %cs, %ax
    movw %ax, %ds
    movl %esp, \save\()_sp
    movw %ss, \save\()_ss
    movw %ax, %ss
    movl $\top, %esp
    movl \save\()_eax, %eax
    pushal
    pushl %es                       // 4 bytes: ESP a multiple of 4 again
    pushw %fs
    pushw %gs
.endm

// The caller's registers into the pack host_regs (still in the registers
// after enter_driver; its DS and AX come from the save area).  One copy,
// called by the host's entries.
.macro fill_regs
    call fill_host_regs
.endm

fill_host_regs:
    movw %bx, host_regs+R_BX
    movw %cx, host_regs+R_CX
    movw %dx, host_regs+R_DX
    movw %bp, host_regs+R_BP
    movw %si, host_regs+R_SI
    movw %di, host_regs+R_DI
    movw %es, host_regs+R_ES
    movw host_ds, %ax
    movw %ax, host_regs+R_DS
    movw host_eax, %ax
    movw %ax, host_regs+R_AX
    pushfw
    popw host_regs+R_FLAGS
    movw %ds, %ax
    movw %ax, %es
    cld
    retw

// Back to the caller's registers (all 32 bits) before the returned ones are
// put in; DS stays the driver's until leave_driver.
.macro restore_all
    popw %gs
    popw %fs
    popl %es
    popal
.endm

.macro leave_driver save
    lssl \save\()_sp, %esp
    movw %cs:\save\()_ds, %ds
.endm

// The host's software interrupt.  The vector points here: a short jump over
// the signature.  Kept: DS, SS, SP, SI, BP (and the flags, through IRET);
// returned: AX, BX, CX, DX, DI, ES as the function left them in the pack
// (the C++ side leaves a register it does not change as it came).
    .globl kavix_entry_mainproc
kavix_entry_mainproc:
    .byte 0xEB, 0x0B
    .ascii KAVIX_SIGNATURE
    enter_driver host, __stack_top
    fill_regs
    pushl $host_regs
    calll mainproc
    addl $4, %esp
    restore_all
    movw host_regs+R_AX, %ax
    movw host_regs+R_BX, %bx
    movw host_regs+R_CX, %cx
    movw host_regs+R_DX, %dx
    movw host_regs+R_DI, %di
    movw host_regs+R_ES, %es
    leave_driver host
    iret

// The far entries: everything but AX and the flags kept; left by a far
// return.  The interrupt flag stays as the caller had it.  Each records the
// function it stands for and goes on in the one body they share (host calls
// never nest, so one record serves).
.macro far_entry name, function
    .globl \name
\name:
    movl $\function, %cs:far_function
    jmp far_body
.endm

    far_entry kavix_entry_get_pixel, GET_PIXEL
    far_entry kavix_entry_put_pixel, PUT_PIXEL

far_body:
    enter_driver host, __stack_top
    fill_regs
    pushl $host_regs
    calll *far_function
    addl $4, %esp
    restore_all
    movw host_regs+R_AX, %ax
    leave_driver host
    lret

// The card's hardware interrupt: every register of the interrupted program
// kept at full width (the hooks use 32-bit arithmetic); interrupts stay
// disabled from entry to return.  No FPU state is saved: the hooks use none.
    .globl kavix_entry_irq
kavix_entry_irq:
    enter_driver irq, irq_stack_top
    movw %ds, %ax
    movw %ax, %es
    cld
    calll inthandler
    restore_all
    leave_driver irq
    iret

    .section .note.GNU-stack,"",@progbits
