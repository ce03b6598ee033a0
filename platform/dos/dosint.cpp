// DOS services: interrupt vectors, staying resident, freeing memory, and
// raising a software interrupt with a register pack.  Results of these calls
// are not examined by the driver.
#include "platform/dos/dos.h"

#include <stddef.h>

#include "platform/dos/regpack.h"

// The assembly's view of the register pack must be the structure's.
static_assert(offsetof(REGPACK, r_ax) == R_AX, "REGPACK layout");
static_assert(offsetof(REGPACK, r_bx) == R_BX, "REGPACK layout");
static_assert(offsetof(REGPACK, r_cx) == R_CX, "REGPACK layout");
static_assert(offsetof(REGPACK, r_dx) == R_DX, "REGPACK layout");
static_assert(offsetof(REGPACK, r_bp) == R_BP, "REGPACK layout");
static_assert(offsetof(REGPACK, r_si) == R_SI, "REGPACK layout");
static_assert(offsetof(REGPACK, r_di) == R_DI, "REGPACK layout");
static_assert(offsetof(REGPACK, r_ds) == R_DS, "REGPACK layout");
static_assert(offsetof(REGPACK, r_es) == R_ES, "REGPACK layout");
static_assert(offsetof(REGPACK, r_flags) == R_FLAGS, "REGPACK layout");
static_assert(sizeof(REGPACK) == R_SIZE, "REGPACK layout");

// A DOS call that answers with a far pointer in ES:BX (35h the vector, 52h
// DOS's list of lists); the compiled code needs ES = DS back.
static farptr es_bx_call(uint16_t ax)
{
    uint16_t seg, off;
    asm volatile("pushw %%es\n\t"
                 "int $0x21\n\t"
                 "movw %%es, %%dx\n\t"
                 "popw %%es"
                 : "=d"(seg), "=b"(off)
                 : "a"(ax)
                 : "memory", "cc");
    return make_far(seg, off);
}

farptr getvect(uint8_t vector)
{
    return es_bx_call((uint16_t)(0x3500 | vector));
}

void setvect(uint8_t vector, farptr handler)
{
    asm volatile("pushw %%ds\n\t"
                 "movw %%cx, %%ds\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 :
                 : "a"((uint16_t)(0x2500 | vector)), "c"(handler.seg),
                   "d"(handler.off)
                 : "memory", "cc");
}

// The resident block's paragraphs (kavix.ld).
extern "C" char __block_paras[];

void keep(uint8_t return_code, uint16_t paragraphs)
{
    // While start-up runs, the program's block also holds the start-up's
    // code and stack behind the resident part (crt0.S): that much goes.
    uint16_t resident = (uint16_t)(uintptr_t)__block_paras;
    if (paragraphs > resident)
        paragraphs = resident;
    restore_fpu();  // from here on the x87 is the next program's
    asm volatile("int $0x21"
                 :
                 : "a"((uint16_t)(0x3100 | return_code)), "d"(paragraphs)
                 : "memory", "cc");
}

void freemem(uint16_t segment)
{
    uint16_t ax;
    asm volatile("pushw %%es\n\t"
                 "movw %%bx, %%es\n\t"
                 "int $0x21\n\t"
                 "popw %%es"
                 : "=a"(ax)
                 : "a"((uint16_t)0x4900), "b"(segment)
                 : "memory", "cc");
    (void)ax;
}

uint16_t first_mcb(void)
{
    farptr list = es_bx_call(0x5200);
    // The first memory control block's segment is the word in front of it.
    return far_peekw(make_far(list.seg, (uint16_t)(list.off - 2)));
}

void intr(uint8_t vector, REGPACK *regs)
{
    farptr handler;
    handler.off = far_peekw(make_far(0, (uint16_t)(vector * 4)));
    handler.seg = far_peekw(make_far(0, (uint16_t)(vector * 4 + 2)));
    kavix_raise(far_as_dword(handler), regs, 1);
}
