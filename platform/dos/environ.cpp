// The program's environment: "NAME=value" strings in the block whose segment
// is at PSP:2Ch, ended by an empty string.  The value is copied into the
// driver's segment, at most VALUE_BYTES - 1 characters of it.
#include "platform/dos/dos.h"

namespace {
enum { VALUE_BYTES = 128, ENV_LIMIT = 0x7FF0 };  // DOS allows 32 KB at most
char value[VALUE_BYTES];
}  // namespace

// The returned text stays valid until the next call.
const char *pc_getenv(const char *name)
{
    farptr env = make_far(far_peekw(make_far(psp_segment(), 0x2C)), 0);
    if (env.seg == 0 || !name || !*name)
        return 0;
    uint16_t off = 0;
    while (off < ENV_LIMIT && far_peekb(far_add(env, off)) != 0) {
        uint16_t k = 0;
        while (name[k] && off + k < ENV_LIMIT &&
               far_peekb(far_add(env, (uint16_t)(off + k))) == (uint8_t)name[k])
            k++;
        if (!name[k] && far_peekb(far_add(env, (uint16_t)(off + k))) == '=') {
            off = (uint16_t)(off + k + 1);
            uint16_t n = 0;
            for (; n < VALUE_BYTES - 1 && off + n < ENV_LIMIT; n++) {
                uint8_t c = far_peekb(far_add(env, (uint16_t)(off + n)));
                if (!c)
                    break;
                value[n] = (char)c;
            }
            value[n] = 0;
            return value;
        }
        while (off < ENV_LIMIT && far_peekb(far_add(env, off)) != 0)
            off++;
        off++;
    }
    return 0;
}
