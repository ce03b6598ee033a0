// From crt0 to main: the command tail of the PSP split into arguments, the
// program's name from behind the environment, then main and exit with its
// result.
#include "platform/dos/dos.h"
#include "startup/seam.h"

namespace {

enum { TAIL_BYTES = 128, MAX_ARGS = 65, NAME_BYTES = 80 };

char tail[TAIL_BYTES];     // the command tail, split in place
char name[NAME_BYTES];     // argument 0
char *args[MAX_ARGS + 1];  // at most 64 words fit in 127 characters, + name
int nargs;
uint16_t psp;

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// The PSP's command tail: a length byte at 80h and the text from 81h, ended
// by a CR.
void split_tail(void)
{
    farptr p = make_far(psp, 0x80);
    uint16_t n = far_peekb(p);
    if (n > TAIL_BYTES - 1)
        n = TAIL_BYTES - 1;
    uint16_t k = 0;
    for (; k < n; k++) {
        uint8_t c = far_peekb(far_add(p, (uint16_t)(1 + k)));
        if (c == '\r')
            break;
        tail[k] = (char)c;
    }
    tail[k] = 0;
    char *s = tail;
    while (nargs < MAX_ARGS) {
        while (blank(*s))
            *s++ = 0;
        if (!*s)
            break;
        args[nargs++] = s;
        while (*s && !blank(*s))
            s++;
    }
}

// DOS 3 and later put the program's path behind the environment strings:
// the empty string that ends them, a word count, then the path.
void program_name(void)
{
    farptr env = make_far(far_peekw(make_far(psp, 0x2C)), 0);
    uint16_t off = 0;
    name[0] = 0;
    if (env.seg == 0)
        return;
    // Skip the strings, each ended by a zero, up to the empty one.
    while (off < 0x7FF0 && far_peekb(far_add(env, off)) != 0) {
        while (off < 0x7FF0 && far_peekb(far_add(env, off)) != 0)
            off++;
        off++;
    }
    off++;
    if (off >= 0x7FF0 || far_peekw(far_add(env, off)) == 0)
        return;
    off += 2;
    uint16_t k = 0;
    for (; k < NAME_BYTES - 1; k++) {
        uint8_t c = far_peekb(far_add(env, (uint16_t)(off + k)));
        if (!c)
            break;
        name[k] = (char)c;
    }
    name[k] = 0;
}

}  // namespace

extern "C" void (*__init_array_start[])(void);
extern "C" void (*__init_array_end[])(void);

[[noreturn]] void dos_start(void)
{
    asm volatile("movw %%cs, %0" : "=r"(psp));
    for (void (**f)(void) = __init_array_start; f < __init_array_end; f++)
        (*f)();
    program_name();
    args[0] = name;
    nargs = 1;
    split_tail();
    args[nargs] = 0;
    pc_exit(main(nargs, args));
}

uint16_t psp_segment(void)
{
    return psp;
}

int program_argc(void)
{
    return nargs;
}

const char *program_argv(int i)
{
    if (i < 0 || i >= nargs)
        return 0;
    return args[i];
}
