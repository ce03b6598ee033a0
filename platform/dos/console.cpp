// Standard output (handle 1, so that redirection works), with "\n" written
// as CR LF as DOS programs do.
#include "platform/platform.h"

namespace {
void write_handle1(const char *s, uint16_t n)
{
    if (n == 0)
        return;
    uint16_t ax;
    asm volatile("int $0x21"
                 : "=a"(ax)
                 : "a"((uint16_t)0x4000), "b"((uint16_t)1), "c"(n),
                   "d"((uint16_t)(uintptr_t)s)
                 : "memory", "cc");
    (void)ax;
}
}  // namespace

void pc_write(const char *text, uint16_t n)
{
    uint16_t start = 0;
    for (uint16_t k = 0; k < n; k++) {
        if (text[k] == '\n') {
            write_handle1(text + start, (uint16_t)(k - start));
            write_handle1("\r\n", 2);
            start = (uint16_t)(k + 1);
        }
    }
    write_handle1(text + start, (uint16_t)(n - start));
}
