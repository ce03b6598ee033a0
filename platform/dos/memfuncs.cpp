// The memory functions the compiler may call on its own (structure copies,
// clearing arrays).  String instructions with the counts zero-extended, so
// that they work whichever address size the assembler picks.
#include <stddef.h>
#include <stdint.h>

extern "C" {

// Four bytes a step, then the rest: the card's interrupt copies its history
// with this.
void *memcpy(void *dst, const void *src, size_t n)
{
    void *d = dst;
    size_t words = n / 4, rest = n % 4;
    asm volatile("cld\n\trep movsl\n\tmovl %3, %%ecx\n\trep movsb"
                 : "+D"(d), "+S"(src), "+c"(words)
                 : "r"(rest)
                 : "memory");
    return dst;
}

// The backward loop must not be turned into a call of memmove itself.
__attribute__((optimize("no-tree-loop-distribute-patterns"))) void *
memmove(void *dst, const void *src, size_t n)
{
    unsigned char *d = (unsigned char *)dst;
    const unsigned char *s = (const unsigned char *)src;
    if (d <= s || d >= s + n)
        return memcpy(dst, src, n);
    while (n--)
        d[n] = s[n];
    return dst;
}

void *memset(void *dst, int value, size_t n)
{
    void *d = dst;
    asm volatile("cld\n\trep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
    return dst;
}

int memcmp(const void *a, const void *b, size_t n)
{
    const unsigned char *x = (const unsigned char *)a;
    const unsigned char *y = (const unsigned char *)b;
    for (size_t k = 0; k < n; k++)
        if (x[k] != y[k])
            return x[k] < y[k] ? -1 : 1;
    return 0;
}
}
