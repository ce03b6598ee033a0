// The resident part of FOREIGN.COM: an interrupt entry with the same short
// jump and signature as the driver's, whose function 0 hands out another
// name.  Every other function returns at once.  plain_entry is the handler
// of a program that knows nothing of the signature.
#include "host/protocol.h"
    .code16
    .section .text.foreign_entry,"ax",@progbits
    .globl foreign_entry
foreign_entry:
    .byte KAVIX_ENTRY_JUMP, KAVIX_SIGNATURE_BYTES
    .ascii KAVIX_SIGNATURE
    cmpb $KAVIX_FN_INITFUNC, %ah
    jne 1f
    movw %cs, %bx
    movw %bx, %es
    movw $foreign_name, %di
    movw $KAVIX_INITFUNC_AX, %ax
1:  iret

    .globl plain_entry
plain_entry:
    sti
    iret

    .section .bss.foreign_name,"aw",@nobits
    .globl foreign_name
foreign_name:
    .space 64           // length byte, up to 62 characters, a zero

    .section .note.GNU-stack,"",@progbits
