/* A flat .COM image: loaded at offset 100h of its segment, right behind the
   PSP, with CS = DS = ES = SS.  DOS jumps to 100h, where crt0's first
   instruction lies.  .bss is not in the file; the start-up code clears it.

   A resident program (KAVIX) keeps only what its entry points need.  The
   build finds everything else (build-com.sh: a first link from the entry
   points, and the sections that link leaves out are renamed .startup.*),
   and it is laid where the quadrature FM work arrays go: nothing reads those
   before the first receive block, and every block rewrites them whole.  So
   the start-up code costs no resident memory; it runs on a stack in the rest
   of that region, and the resident block ends with the stack of the host's
   calls.  Programs without .startup sections (the DOS test programs) run on
   the stack at the top as before. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* A resident program's host calls run on the stack at the top of its block,
   and so do the BIOS's interrupt handlers when an interrupt arrives during
   one; about twice the deepest use measured in DOSBox (README.md, Resident
   size).  The DOS test programs run on it whole. */
HOST_STACK_BYTES = 384;
PROGRAM_STACK_BYTES = 2048;
/* What the start-up needs at least, when it runs in the overlay region. */
STARTUP_STACK_BYTES = 2048;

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

    /* The overlay region: the quadrature arrays, and under them at load the
       start-up code and data, and during transmission the table below. */
    . = ALIGN(16);
    __overlay_start = .;
    .blockscratch __overlay_start (NOLOAD) : {
        *(.bss.qfm)
    }
    /* The transmit tables (the 8-bit FM carrier, the FM steps), made at each
       transmit start, when no reception uses the arrays. */
    .txscratch __overlay_start (NOLOAD) : {
        *(.bss.outsignal8)
        *(.bss.fm_steps)
    }
    .startup __overlay_start : {
        *(.startup.text .startup.text.*)
        *(.startup.rodata .startup.rodata.*)
        *(.startup.data .startup.data.*)
        *(.startup.bss .startup.bss.*)
    }
    __startup_end = __overlay_start + SIZEOF(.startup);
    . = __overlay_start + MAX(SIZEOF(.blockscratch), SIZEOF(.startup));
    . = ALIGN(16);
    __overlay_end = .;
    __image_end = __startup_end > __overlay_start ? __startup_end : __overlay_start;

    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(16);
        __bss_end = .;
    }
    __host_stack_bottom = .;
    . = . + (SIZEOF(.startup) > 0 ? HOST_STACK_BYTES : PROGRAM_STACK_BYTES);
    __stack_top = .;
    __block_paras = (__stack_top + 15) / 16;
    __startup_stack =
        __overlay_end - __startup_end >= STARTUP_STACK_BYTES && SIZEOF(.startup) > 0
        ? __overlay_end : __stack_top;
    /* The lowest address the start-up's stack may reach (for the counter's
       measure of its depth). */
    __startup_stack_bottom = __startup_stack == __overlay_end
        ? __startup_end : __host_stack_bottom;

    /DISCARD/ : {
        *(.comment) *(.note*) *(.eh_frame*) *(.gcc_except_table*)
        *(.fini_array*) *(.dtors*)
    }
}

/* The stack must not reach the end of the segment: SP would wrap to 0. */
ASSERT(__stack_top <= 0xFFF0, "program, data and stack exceed one 64 KB segment")
/* Start-up code laid under the arrays must not reach the rest of .bss. */
ASSERT(SIZEOF(.startup) == 0 || SIZEOF(.blockscratch) >= SIZEOF(.startup),
       "the start-up code no longer fits under the quadrature arrays")
/* Nor leave less than its stack: the host calls' stack at the top is far
   smaller than what the start-up uses. */
ASSERT(SIZEOF(.startup) == 0 ||
       __overlay_end - __startup_end >= STARTUP_STACK_BYTES,
       "the start-up code leaves too little of the quadrature arrays' space for its stack")
ASSERT(SIZEOF(.blockscratch) >= SIZEOF(.txscratch),
       "the transmit table no longer fits under the quadrature arrays")
