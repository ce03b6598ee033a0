// The start-up's interrupt-line probes (platform.h, entry_line_probe): one
// handler per hardware line that counts its interrupts and sends the end of
// interrupt, nothing else.  Only start-up code refers to them, so the build
// lays them with the start-up code, outside the resident block.
    .code16

    .section .bss.kavix_line_probe,"aw",@nobits
    .globl line_probe_hits
line_probe_hits:
    .space 16

    .section .text.kavix_line_probe,"ax",@progbits

// Lines 8-15 come through the second controller, which is cascaded on line 2
// of the first: both need their end of interrupt.
.macro probe line
probe_\line:
    pushw %ax
    incb %cs:line_probe_hits+\line
    movb $0x20, %al
    .if \line >= 8
    outb %al, $0xA0
    .endif
    outb %al, $0x20
    popw %ax
    iret
.endm

    .irp n, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
    probe \n
    .endr

    .balign 2
    .globl kavix_line_probes
kavix_line_probes:
    .irp n, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
    .word probe_\n
    .endr

    .section .note.GNU-stack,"",@progbits
