/* A flat .COM image: loaded at offset 100h of its segment, right behind the
   PSP, with CS = DS = ES = SS.  DOS jumps to 100h, where crt0's first
   instruction lies.  .bss is not in the file; the start-up code clears it.

   A resident program (KAVIX) keeps only what its entry points need: its
   code and data, .bss, the overlay region and the stack of the host's calls,
   in that order; DOS 31h keeps that much (__block_paras).  The build finds
   everything else (build-com.sh: a first link from the entry points, and the
   sections that link leaves out are renamed .startup.*).  That start-up code
   and data runs from the start of the overlay region on, over the host
   calls' stack and beyond the resident block as far as it needs, with its
   own stack behind it: nothing reads the region before the first receive or
   transmit block, and none of it is in use before the install ends.  So the
   start-up costs no resident memory, whatever size the region has.

   In the file the start-up lies right behind the resident data, where .bss
   will be, so that no zeros for .bss are stored: crt0's first part
   (.crt0.move, loaded where it runs, also under .bss) moves it to where it
   runs.  Programs without .startup sections (the DOS test programs) run on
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
/* What the start-up's own stack has at least, behind its code and data. */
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

    /* The loaded bytes behind the resident ones: the mover, then the
       start-up's code and data as the file holds them. */
    . = ALIGN(16);
    .startup.move : {
        KEEP(*(.crt0.move))
    }
    __startup_load = .;

    .bss ADDR(.startup.move) (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(16);
        __bss_end = .;
    }

    /* The overlay region: the quadrature arrays, during transmission the
       transmit tables (the sine table, the 8-bit FM carrier and the FM steps, made at each
       transmit start, when no reception uses the arrays), and at load the
       start-up. */
    __overlay_start = .;
    .blockscratch __overlay_start (NOLOAD) : {
        *(.overlay.qfm)
    }
    .txscratch __overlay_start (NOLOAD) : {
        *(.overlay.outsignal)
        *(.overlay.outsignal8)
        *(.overlay.fm_steps)
    }
    . = __overlay_start + MAX(SIZEOF(.blockscratch), SIZEOF(.txscratch));
    . = ALIGN(16);
    /* Absolute: ld would count these among .startup's symbols, which it
       lays here, and the resident code uses __stack_top. */
    __overlay_end = ABSOLUTE(.);

    __host_stack_bottom = ABSOLUTE(.);
    . = . + (SIZEOF(.startup) > 0 ? HOST_STACK_BYTES : PROGRAM_STACK_BYTES);
    __stack_top = ABSOLUTE(.);
    __block_paras = (__stack_top + 15) / 16;

    .startup __overlay_start : AT(__startup_load) {
        *(.startup.text .startup.text.*)
        *(.startup.rodata .startup.rodata.*)
        *(.startup.data .startup.data.*)
    }
    __startup_bytes = SIZEOF(.startup);
    __startup_copy_end = __overlay_start + __startup_bytes;
    __image_end = __startup_load + __startup_bytes;
    /* What only start-up uses of .bss: not in the file, crt0 clears it. */
    .startup.bss __startup_copy_end (NOLOAD) : {
        __startup_bss_start = .;
        *(.startup.bss .startup.bss.*)
        __startup_end = .;
    }
    /* The start-up's stack: from the end of its code and data up to the
       host calls' stack, or further when that leaves less than it needs. */
    __startup_stack = SIZEOF(.startup) > 0
        ? ALIGN(MAX(__host_stack_bottom, __startup_end + STARTUP_STACK_BYTES), 16)
        : __stack_top;
    /* The lowest address the start-up's stack may reach (for the counter's
       measure of its depth). */
    __startup_stack_bottom = SIZEOF(.startup) > 0 ? __startup_end : __host_stack_bottom;
    /* The block while start-up runs: crt0 checks that DOS gave that much and
       sets the block to it; DOS 31h keeps __block_paras of it. */
    __startup_paras = (MAX(__stack_top, __startup_stack) + 15) / 16;

    /DISCARD/ : {
        *(.comment) *(.note*) *(.eh_frame*) *(.gcc_except_table*)
        *(.fini_array*) *(.dtors*)
    }
}

/* No stack may reach the end of the segment: SP would wrap to 0. */
ASSERT(__stack_top <= 0xFFF0, "program, data and stack exceed one 64 KB segment")
ASSERT(__startup_stack <= 0xFFF0,
       "the start-up's code, data and stack exceed one 64 KB segment")
/* The mover copies from the top down, which is right only when the start-up
   moves up; and it must not overwrite itself. */
ASSERT(__startup_load <= __overlay_start,
       "the start-up's place in the file lies above where it runs")
/* A resident program's arrays are renamed .overlay.* (build-com.sh); when
   they are missing, a renamed tenant went to .bss unnoticed. */
ASSERT(SIZEOF(.startup) == 0 || SIZEOF(.blockscratch) > 0,
       "no quadrature arrays in the overlay region (build-com.sh renames them)")
