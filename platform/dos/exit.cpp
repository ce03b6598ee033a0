// Ending the program: the at-exit hooks, last registered first, then DOS 4Ch.
#include "platform/dos/dos.h"

namespace {
enum { MAX_HOOKS = 32 };
void (*hooks[MAX_HOOKS])(void);
int nhooks;
}  // namespace

int pc_atexit(void (*hook)(void))
{
    // Every card set-up registers one; once the table is full a
    // registration fails, which its callers ignore.
    if (nhooks == MAX_HOOKS)
        return -1;
    hooks[nhooks++] = hook;
    return 0;
}

[[noreturn]] void pc_exit(int code)
{
    while (nhooks > 0) {
        void (*hook)(void) = hooks[--nhooks];  // a hook may call pc_exit
        hook();
    }
    restore_fpu();
    asm volatile("int $0x21" : : "a"((uint16_t)(0x4C00 | (code & 0xFF))));
    for (;;) {
    }
}
