// Formatted output for the messages the driver prints.  Plain C++ so that
// both builds print exactly the same text.
#include <stdarg.h>

#include "platform/platform.h"

namespace {

// Collects output in a small buffer and hands it to pc_write in pieces.
struct Out {
    // Chunk size only: longer output leaves in several pc_write calls.
    char buf[64];
    uint16_t n;
    // Characters accepted so far, flushed or not; a "\n" counts as one even where pc_write sends
    // CR LF.
    int total;
};

void flush(Out &o)
{
    if (o.n) {
        pc_write(o.buf, o.n);
        o.n = 0;
    }
}

// Flushing before the store keeps n at 64 or less, so a full buffer waits until the next character
// or the final flush.
void put(Out &o, char c)
{
    if (o.n == sizeof(o.buf))
        flush(o);
    o.buf[o.n++] = c;
    o.total++;
}

void put_padded(Out &o, const char *s, int len, int width, bool left, char pad)
{
    // A '-' sign goes in front of zero padding.
    if (pad == '0' && !left && len > 0 && s[0] == '-') {
        // With "-5", width 5 and pad '0', the sign goes first, then three zeros and the 5:
        // "-0005".
        put(o, '-');
        s++;
        len--;
        width--;
    }
    if (!left)
        for (int k = len; k < width; k++)
            put(o, pad);
    for (int k = 0; k < len; k++)
        put(o, s[k]);
    // Left-justified text is filled with blanks even if '0' was given, as trailing zeros would
    // change the number.
    if (left)
        for (int k = len; k < width; k++)
            put(o, ' ');
}

// Digits of v in base, lower or upper case, into the end of buf.
char *digits(uint32_t v, int base, bool upper, char *end)
{
    const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    *--end = 0;
    // Digits come lowest first, hence the backward fill; testing v after the first digit makes 0
    // print as "0".
    do {
        *--end = set[v % (uint32_t)base];
        v /= (uint32_t)base;
    } while (v);
    return end;
}

}  // namespace

int pc_printf(const char *fmt, ...)
{
    Out o;
    o.n = 0;
    o.total = 0;
    va_list ap;
    va_start(ap, fmt);
    for (const char *p = fmt; *p; p++) {
        if (*p != '%') {
            put(o, *p);
            continue;
        }
        p++;
        bool left = false;
        char pad = ' ';
        // Flags may come in any order. A leading 0 is consumed here, so "%08lX" gives pad '0' and
        // then width 8.
        for (;; p++) {
            if (*p == '-')
                left = true;
            else if (*p == '0')
                pad = '0';
            else
                break;
        }
        int width = 0;
        while (*p >= '0' && *p <= '9')
            width = width * 10 + (*p++ - '0');
        // -1 means no precision was given; a bare '.' means 0.
        int precision = -1;
        if (*p == '.') {
            p++;
            precision = 0;
            while (*p >= '0' && *p <= '9')
                precision = precision * 10 + (*p++ - '0');
        }
        // The argument must be fetched with the type it was passed as, since long may be wider
        // than int; the value is then cut to 32 bits.
        bool islong = false;
        if (*p == 'l') {
            islong = true;
            p++;
        }
        char num[40];
        char *end = num + sizeof(num);
        switch (*p) {
        case 's': {
            const char *s = va_arg(ap, const char *);
            if (!s)
                s = "(null)";
            // The whole string is measured before the precision cuts it, so it needs its
            // terminating zero in any case.
            int len = (int)pc_strlen(s);
            if (precision >= 0 && len > precision)
                len = precision;
            put_padded(o, s, len, width, left, ' ');
            break;
        }
        case 'c': {
            char c = (char)va_arg(ap, int);
            put_padded(o, &c, 1, width, left, ' ');
            break;
        }
        case 'd':
        case 'i': {
            int32_t v =
                islong ? (int32_t)va_arg(ap, long) : (int32_t)va_arg(ap, int);
            // Negating in unsigned arithmetic also handles the lowest value: -2147483648 gives
            // magnitude 2147483648.
            uint32_t mag = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
            char *s = digits(mag, 10, false, end);
            if (v < 0)
                *--s = '-';
            // end - 1 is the terminating zero, so the difference counts sign and digits only.
            put_padded(o, s, (int)(end - 1 - s), width, left, pad);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            uint32_t v = islong ? (uint32_t)va_arg(ap, unsigned long)
                                : (uint32_t)va_arg(ap, unsigned int);
            int base = *p == 'u' ? 10 : 16;
            char *s = digits(v, base, *p == 'X', end);
            put_padded(o, s, (int)(end - 1 - s), width, left, pad);
            break;
        }
        case 'f': {
            double v = va_arg(ap, double);
            if (precision < 0)
                precision = 6;
            if (precision > 6)
                precision = 6;
            // The sign is set aside so that adding 0.5 rounds the magnitude; -0.001 with "%.2f"
            // prints "-0.00".
            bool neg = v < 0;
            if (neg)
                v = -v;
            uint32_t scale = 1;
            for (int k = 0; k < precision; k++)
                scale *= 10;
            // Round to the precision shown, as printf does for these values.
            double scaled = v * scale + 0.5;
            // For 1.996 with two decimals, scaled is about 200.1, giving whole 2 and frac 0:
            // "2.00".
            uint32_t whole = (uint32_t)(scaled / scale);
            uint32_t frac = (uint32_t)(scaled - (double)whole * scale);
            if (frac >= scale) {
                whole++;
                frac -= scale;
            }
            char *s = end;
            *--s = 0;
            // A fixed number of digits keeps the leading zeros of the fraction: frac 5 at
            // precision 2 becomes "05".
            for (int k = 0; k < precision; k++) {
                *--s = (char)('0' + frac % 10);
                frac /= 10;
            }
            if (precision > 0)
                *--s = '.';
            do {
                *--s = (char)('0' + whole % 10);
                whole /= 10;
            } while (whole);
            if (neg)
                *--s = '-';
            put_padded(o, s, (int)(end - 1 - s), width, left, pad);
            break;
        }
        case '%':
            put(o, '%');
            break;
        case 0:
            // Steps back so that the loop's p++ lands on the terminating zero again instead of
            // passing it.
            p--;  // a lone '%' at the end
            break;
        default:
            put(o, '%');
            put(o, *p);
            break;
        }
    }
    va_end(ap);
    flush(o);
    return o.total;
}

char *pc_utoa(uint32_t v, char *buf, int base)
{
    // Room for 32 binary digits and the zero; the digits end at the back of tmp, so they are
    // copied to the start of buf.
    char tmp[34];
    char *s = digits(v, base, true, tmp + sizeof(tmp));
    return pc_strcpy(buf, s);
}
