// Number conversion as the option and BLASTER parsing use it.
#include "platform/platform.h"

static int digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Above every base up to 36, so any other character, the terminating zero included, ends the
    // digit loop.
    return 99;
}

int32_t pc_strtol(const char *s, char **end, int base)
{
    const char *p = s;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' ||
           *p == '\f')
        p++;
    bool neg = false;
    if (*p == '+' || *p == '-') {
        neg = *p == '-';
        p++;
    }
    // The prefix is skipped only if a hex digit follows; "0xg" yields 0 with *end at the 'x'.
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        digit_value(p[2]) < 16)
        p += 2;
    const char *first = p;
    uint32_t v = 0;
    while (digit_value(*p) < base) {
        v = v * (uint32_t)base + (uint32_t)digit_value(*p);
        p++;
    }
    // Without digits, *end goes back before any blanks and sign already passed.
    if (end)
        *end = (char *)(p == first ? s : p);
    if (neg)
        v = 0u - v;
    return (int32_t)v;
}
