// The few string and memory routines the driver uses.
#include "platform/platform.h"

size_t pc_strlen(const char *s)
{
    size_t n = 0;
    while (s[n])
        n++;
    return n;
}

char *pc_strcpy(char *dst, const char *src)
{
    char *d = dst;
    while ((*d++ = *src++) != 0) {
    }
    return dst;
}

char *pc_strncpy(char *dst, const char *src, size_t n)
{
    size_t k = 0;
    for (; k < n && src[k]; k++)
        dst[k] = src[k];
    for (; k < n; k++)
        dst[k] = 0;
    return dst;
}

int pc_strcmp(const char *a, const char *b)
{
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return (unsigned char)*a - (unsigned char)*b;
}

int pc_strncmp(const char *a, const char *b, size_t n)
{
    for (size_t k = 0; k < n; k++) {
        if (a[k] != b[k] || !a[k])
            return (unsigned char)a[k] - (unsigned char)b[k];
    }
    return 0;
}

const char *pc_strchr(const char *s, int c)
{
    for (;; s++) {
        if (*s == (char)c)
            return s;
        if (!*s)
            return 0;
    }
}

// The card's interrupt copies the history with this: the platform's memcpy
// moves words at a time where a byte loop would cost an instruction a byte.
void *pc_memcpy(void *dst, const void *src, size_t n)
{
    return __builtin_memcpy(dst, src, n);
}

void *pc_memset(void *dst, int value, size_t n)
{
    char *d = (char *)dst;
    for (size_t k = 0; k < n; k++)
        d[k] = (char)value;
    return dst;
}

int pc_memcmp(const void *a, const void *b, size_t n)
{
    const unsigned char *x = (const unsigned char *)a;
    const unsigned char *y = (const unsigned char *)b;
    for (size_t k = 0; k < n; k++)
        if (x[k] != y[k])
            return x[k] - y[k];
    return 0;
}

int pc_toupper(int c)
{
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

// Byte by byte through the platform's far access, the same on both.
int far_memcmp(farptr a, farptr b, uint16_t n)
{
    for (uint16_t k = 0; k < n; k++) {
        uint8_t x = far_peekb(far_add(a, k));
        uint8_t y = far_peekb(far_add(b, k));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}
