// Start-up of a .COM program.  DOS enters at offset 100h with CS = DS = ES =
// SS = the PSP and the program owning the largest free memory block.  Before
// any compiled code runs: check that the block holds image, data and stacks,
// move a resident program's start-up code and data from where the file has
// it to where it runs (behind .bss, see kavix.ld), move to the start-up
// stack, clear .bss and the start-up's own (a flat image has none), give
// back everything beyond what start-up needs (DOS 4Ah; DOS 31h later keeps
// only the resident part), initialise the FPU (double precision, see
// fpu_control; the control word found is kept in fpu_found) and hand over
// to dos_start, which never returns.
    .code16
// Only the jump stays at 100h: the rest is start-up code like any other.
    .section .text.crt0,"ax",@progbits
    .globl _start
_start:
    jmp start_move

// The mover runs where the file put it, under .bss, before anything else:
// neither in the resident part nor in the start-up code it moves.
    .section .crt0.move,"ax",@progbits
start_move:
    movw 2, %ax                 // PSP:2 = first segment beyond the block
    movw %cs, %bx
    subw %bx, %ax
    cmpw $__startup_paras, %ax
    jae 1f
    movw $no_memory, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4C01, %ax
    int $0x21
    // Up, so from the top down: source and destination may overlap.
1:  std
    movw $__image_end - 1, %si
    movw $__startup_copy_end - 1, %di
    movw $__startup_bytes, %cx
    rep movsb
    jmp start_body
no_memory:
    .ascii "Not enough memory.\r\n$"

    .section .text.crt0_body,"ax",@progbits
start_body:
    cld
    movl $__startup_stack, %esp // whole ESP: compiled code addresses with it
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    movw $__startup_bss_start, %di  // and what only start-up uses of it
    movw $__startup_end, %cx
    subw %di, %cx
    rep stosb
    // An x87 must be there: without one the first floating-point
    // instruction that waits would hang or trap.  FNINIT and FNSTSW do not
    // wait; with no coprocessor nothing writes the status word, so the mark
    // stays (the usual test).  Checked before anything else is touched.
    movw $0x5A5A, fpu_found
    fnstcw fpu_found
    movw $0x5A5A, fpu_probe
    fninit
    fnstsw fpu_probe
    cmpb $0, fpu_probe
    je 2f
    movw $no_x87, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4C01, %ax
    int $0x21
2:  movb $0x4A, %ah             // ES is the PSP
    movw $__startup_paras, %bx
    int $0x21
    fldcw fpu_control
    calll dos_start
    movw $0x4C01, %ax           // dos_start does not come back
    int $0x21

    .section .rodata.crt0,"a",@progbits
no_x87:
    .ascii "This program needs a math coprocessor (x87).\r\n$"
// All exceptions masked, round to nearest, and arithmetic rounded to double
// precision: the compiled code keeps doubles in x87 registers between
// operations, and at the extended precision that FNINIT selects a result can
// differ in its last bit from the Linux build's double arithmetic, enough to
// move a value that is truncated to an integer (3000 x sin 210 degrees becomes
// -1499 instead of -1500 in the sine table).
    .balign 2
fpu_control:
    .word 0x027F

// The control word as the program found it, put back when it ends or stays
// resident (keep, pc_exit): the programs that run after it get the x87 as it
// was before.
    .section .bss.crt0,"aw",@nobits
    .balign 2
    .globl fpu_found
fpu_found:
    .space 2
fpu_probe:
    .space 2

    .section .note.GNU-stack,"",@progbits
