// Far memory: any segment:offset, reached through FS (and ES for string
// moves, given back at once: the compiled code assumes ES = DS).  Offsets
// are passed zero-extended so that 16- and 32-bit addressing agree.
#include "platform/platform.h"

uint16_t data_segment(void)
{
    uint16_t ds;
    asm volatile("movw %%ds, %0" : "=r"(ds));
    return ds;
}

farptr far_from_near(const void *p)
{
    return make_far(data_segment(), (uint16_t)(uintptr_t)p);
}

// Null when the far address lies outside the driver's segment.
void *far_to_near(farptr p)
{
    uint32_t base = (uint32_t)data_segment() << 4;
    uint32_t lin = far_linear(p);
    if (lin < base || lin - base > 0xFFFF)
        return 0;
    return (void *)(uintptr_t)(lin - base);
}

uint8_t far_peekb(farptr p)
{
    uint8_t v;
    asm volatile("movw %w1, %%fs\n\t"
                 "movb %%fs:(%2), %0"
                 : "=q"(v)
                 : "r"(p.seg), "r"((uint32_t)p.off)
                 : "memory");
    return v;
}

void far_pokeb(farptr p, uint8_t value)
{
    asm volatile("movw %w0, %%fs\n\t"
                 "movb %1, %%fs:(%2)"
                 :
                 : "r"(p.seg), "q"(value), "r"((uint32_t)p.off)
                 : "memory");
}

uint16_t far_peekw(farptr p)
{
    uint16_t v;
    asm volatile("movw %w1, %%fs\n\t"
                 "movw %%fs:(%2), %0"
                 : "=r"(v)
                 : "r"(p.seg), "r"((uint32_t)p.off)
                 : "memory");
    return v;
}

void far_pokew(farptr p, uint16_t value)
{
    asm volatile("movw %w0, %%fs\n\t"
                 "movw %1, %%fs:(%2)"
                 :
                 : "r"(p.seg), "r"(value), "r"((uint32_t)p.off)
                 : "memory");
}

// Forward byte copy (the regions the driver copies do not overlap).
void far_memcpy(farptr dst, farptr src, uint16_t n)
{
    uint32_t si = src.off, di = dst.off, cx = n;
    asm volatile("pushw %%ds\n\t"
                 "pushw %%es\n\t"
                 "movw %%ax, %%ds\n\t"
                 "movw %%dx, %%es\n\t"
                 "cld\n\t"
                 "rep movsb\n\t"
                 "popw %%es\n\t"
                 "popw %%ds"
                 : "+S"(si), "+D"(di), "+c"(cx)
                 : "a"(src.seg), "d"(dst.seg)
                 : "memory");
}

void far_memset(farptr dst, uint8_t value, uint16_t n)
{
    uint32_t di = dst.off, cx = n;
    asm volatile("pushw %%es\n\t"
                 "movw %%dx, %%es\n\t"
                 "cld\n\t"
                 "rep stosb\n\t"
                 "popw %%es"
                 : "+D"(di), "+c"(cx)
                 : "a"(value), "d"(dst.seg)
                 : "memory");
}

void far_strcpy(farptr dst, farptr src)
{
    for (uint16_t k = 0;; k++) {
        uint8_t c = far_peekb(far_add(src, k));
        far_pokeb(far_add(dst, k), c);
        if (!c || k == 0xFFFF)
            return;
    }
}

uint16_t far_strlen(farptr s)
{
    uint16_t n = 0;
    while (n < 0xFFFF && far_peekb(far_add(s, n)) != 0)
        n++;
    return n;
}
