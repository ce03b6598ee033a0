// Length-prefixed strings, the form in which the driver's name reaches the
// host and a resident copy's name reaches a later run of the program.
#include "startup/pstring.h"

void strctop(char *dst, const char *src)
{
    pc_strcpy(dst + 1, src);
    dst[0] = (char)(uint8_t)pc_strlen(src);
}

void _fstrctop(farptr dst, farptr src)
{
    far_strcpy(far_add(dst, 1), src);
    far_pokeb(dst, (uint8_t)far_strlen(src));
}

// Exactly n bytes: the characters up to the first zero, then zero bytes.
// When the n characters hold no zero byte nothing terminates the result.
void strptoc(char *dst, const char *src)
{
    uint8_t n = (uint8_t)src[0];
    pc_strncpy(dst, src + 1, n);
}

void _fstrptoc(farptr dst, farptr src)
{
    uint8_t n = far_peekb(src);
    uint8_t k = 0;
    for (; k < n; k++) {
        uint8_t c = far_peekb(far_add(src, (uint16_t)(k + 1)));
        if (c == 0)
            break;
        far_pokeb(far_add(dst, k), c);
    }
    for (; k < n; k++)
        far_pokeb(far_add(dst, k), 0);
}
