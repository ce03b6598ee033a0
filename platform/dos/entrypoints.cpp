// The far addresses of the entry stubs of entries.S.  CS is the driver's
// segment in the tiny model.
#include "platform/platform.h"

extern "C" char kavix_entry_mainproc[];
extern "C" char kavix_entry_get_pixel[];
extern "C" char kavix_entry_put_pixel[];
extern "C" char kavix_entry_irq[];

namespace {
farptr code_address(const char *entry)
{
    uint16_t cs;
    asm volatile("movw %%cs, %0" : "=r"(cs));
    return make_far(cs, (uint16_t)(uintptr_t)entry);
}
}  // namespace

farptr entry_mainproc(void)
{
    return code_address(kavix_entry_mainproc);
}

farptr entry_get_pixel(void)
{
    return code_address(kavix_entry_get_pixel);
}

farptr entry_put_pixel(void)
{
    return code_address(kavix_entry_put_pixel);
}

farptr entry_inthandler(void)
{
    return code_address(kavix_entry_irq);
}
