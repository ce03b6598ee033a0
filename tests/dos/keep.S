// HOST KEEP: what the card's interrupt and the far entries leave of the
// registers of the program they interrupt or serve.  Each routine loads every
// register with its own pattern (32 bits wide, segment registers pointing
// away from the program, the direction flag set), runs a loop that touches
// no register, and returns a mask of what was different afterwards:
//   bit 0 EAX, 1 EBX, 2 ECX, 3 EDX, 4 ESI, 5 EDI, 6 EBP, 7 ESP,
//   8 DS, 9 ES, 10 FS, 11 GS, 12 the direction flag
// keep_calls compares only what a far entry keeps (BX CX DX SI DI BP DS ES,
// 16 bits) and counts the calls that returned AH = 1.
    .code16
    .section .bss.keep,"aw",@nobits
    .balign 4
loops:      .space 4
entry:      .space 4
got:        .space 4
want_esp:   .space 4
save_esp:   .space 4
save_ss:    .space 2
changed:    .space 2
seg_tmp:    .space 2
flags_tmp:  .space 2

#define P_EAX 0x8A11A11A
#define P_EBX 0x8B22B22B
#define P_ECX 0x8C33C33C
#define P_EDX 0x8D44D44D
#define P_ESI 0x8E55E55E
#define P_EDI 0x8F66F66F
#define P_EBP 0x90770770
#define P_ESP_HIGH 0x5A5A0000
#define P_DS 0x9000
#define P_ES 0x9100
#define P_FS 0x9200
#define P_GS 0x9300

    .section .text.keep,"ax",@progbits

// Saves what the compiled code needs, the caller's SS:ESP included.
.macro begin
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    pushfl
    movl %esp, %cs:save_esp
    movw %ss, %cs:save_ss
    movw $0, %cs:changed
    movl $0, %cs:got
.endm

.macro patterns
    movl $P_EAX, %eax
    movl $P_EBX, %ebx
    movl $P_ECX, %ecx
    movl $P_EDX, %edx
    movl $P_ESI, %esi
    movl $P_EDI, %edi
    movl $P_EBP, %ebp
    movw $P_DS, %ax
    movw %ax, %ds
    movw $P_ES, %ax
    movw %ax, %es
    movw $P_FS, %ax
    movw %ax, %fs
    movw $P_GS, %ax
    movw %ax, %gs
    movl $P_EAX, %eax
.endm

.macro check_seg sreg, value, bit
    movw %\sreg, %cs:seg_tmp
    cmpw $\value, %cs:seg_tmp
    je 9f
    orw $(1 << \bit), %cs:changed
9:
.endm

.macro check reg, value, bit
    cmp \value, \reg
    je 9f
    orw $(1 << \bit), %cs:changed
9:
.endm

// Back to the caller with the mask in EAX.
.macro finish
    lssl %cs:save_esp, %esp
    popfl
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    cld
    movzwl %cs:changed, %eax
    retl
.endm

// uint16_t keep_spin(uint32_t loops)
    .globl keep_spin
keep_spin:
    begin
    movl 8(%ebp), %eax
    movl %eax, %cs:loops
    // ESP with a high half of its own; the stack itself stays where it is.
    movl %esp, %eax
    andl $0xFFFF, %eax
    orl $P_ESP_HIGH, %eax
    movl %eax, %cs:want_esp
    movl %eax, %esp
    patterns
    std
1:  decl %cs:loops
    jnz 1b
    pushfw
    popw %cs:flags_tmp
    testw $0x0400, %cs:flags_tmp
    jnz 2f
    orw $(1 << 12), %cs:changed
2:
    check %eax, $P_EAX, 0
    check %ebx, $P_EBX, 1
    check %ecx, $P_ECX, 2
    check %edx, $P_EDX, 3
    check %esi, $P_ESI, 4
    check %edi, $P_EDI, 5
    check %ebp, $P_EBP, 6
    check %esp, %cs:want_esp, 7
    check_seg ds, P_DS, 8
    check_seg es, P_ES, 9
    check_seg fs, P_FS, 10
    check_seg gs, P_GS, 11
    finish

// uint16_t keep_calls(uint32_t entry, uint32_t loops, uint32_t *got):
// far-calls the entry `loops` times with the patterns loaded.
    .globl keep_calls
keep_calls:
    begin
    movl 8(%ebp), %eax
    movl %eax, %cs:entry
    movl 12(%ebp), %eax
    movl %eax, %cs:loops
    pushl 16(%ebp)
    patterns
1:  std
    lcallw *%cs:entry
    cmpb $1, %ah
    jne 2f
    incl %cs:got
2:  decl %cs:loops
    jnz 1b
    check %bx, $(P_EBX & 0xFFFF), 1
    check %cx, $(P_ECX & 0xFFFF), 2
    check %dx, $(P_EDX & 0xFFFF), 3
    check %si, $(P_ESI & 0xFFFF), 4
    check %di, $(P_EDI & 0xFFFF), 5
    check %bp, $(P_EBP & 0xFFFF), 6
    check_seg ds, P_DS, 8
    check_seg es, P_ES, 9
    cld
    movw %cs, %ax
    movw %ax, %ds
    popl %ebx
    movl %cs:got, %eax
    movl %eax, (%ebx)
    finish

    .section .note.GNU-stack,"",@progbits
