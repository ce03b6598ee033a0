/* The first link of a resident program: only what the driver's entry points
   reach (the host's interrupt, GET_PIXEL, PUT_PIXEL, the card's interrupt;
   all in .text.kavix_entries) is kept.  --print-gc-sections then names every
   other section: the code and data that only start-up uses. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(kavix_entry_mainproc)

SECTIONS
{
    . = 0x100;
    .all : {
        *(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.* COMMON)
    }
    /* What the final layout defines, for the references to resolve. */
    PROVIDE(__stack_top = .);
    PROVIDE(__startup_stack = .);
    PROVIDE(__bss_start = .);
    PROVIDE(__bss_end = .);
    PROVIDE(__block_paras = 0);
    PROVIDE(__startup_paras = 0);
    PROVIDE(__startup_bytes = 0);
    PROVIDE(__startup_end = .);
    PROVIDE(__startup_bss_start = .);
    PROVIDE(__startup_copy_end = .);
    PROVIDE(__image_end = .);
    PROVIDE(__init_array_start = .);
    PROVIDE(__init_array_end = .);
    /DISCARD/ : {
        *(.comment) *(.note*) *(.eh_frame*) *(.gcc_except_table*)
        *(.init_array*) *(.fini_array*) *(.ctors*) *(.dtors*)
    }
}
