/* A flat .COM image: loaded at offset 100h of its segment, right behind the
   PSP, with CS = DS = ES = SS.  The start-up code comes first because DOS
   jumps to 100h.  .bss is not in the file; the start-up code clears it.
   Behind it lie the 1024-byte heap and the 1024-byte stack, and the whole
   block from the PSP to the top of the stack is what stays resident. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

HEAP_BYTES = 1024;
STACK_BYTES = 1024;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.text.crt0))
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    .data : {
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(.init_array .init_array.* .ctors .ctors.*))
        __init_array_end = .;
        *(.data .data.*)
    }
    __image_end = .;
    .bss (NOLOAD) : {
        . = ALIGN(16);
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(16);
        __bss_end = .;
    }
    __heap_start = .;
    . = . + HEAP_BYTES;
    __heap_end = .;
    . = . + STACK_BYTES;
    __stack_top = .;
    __block_paras = (__stack_top + 15) / 16;

    /DISCARD/ : {
        *(.comment) *(.note*) *(.eh_frame*) *(.gcc_except_table*)
        *(.fini_array*) *(.dtors*)
    }
}

/* The stack must not reach the end of the segment: SP would wrap to 0. */
ASSERT(__stack_top <= 0xFFF0, "program, data, heap and stack exceed one 64 KB segment")
