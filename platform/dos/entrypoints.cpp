// The far addresses of the entry stubs of entries.S and of the line probes
// of lineprobe.S.  CS is the driver's
// segment in the tiny model.
#include "platform/platform.h"

extern "C" char kavix_entry_mainproc[];
extern "C" char kavix_entry_get_pixel[];
extern "C" char kavix_entry_put_pixel[];
extern "C" char kavix_entry_irq[];
extern "C" const uint16_t kavix_line_probes[16];  // lineprobe.S
extern "C" volatile uint8_t line_probe_hits[16];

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

farptr entry_line_probe(uint8_t line)
{
    farptr p = code_address(nullptr);
    p.off = kavix_line_probes[line & 15];
    return p;
}

uint8_t line_probe_count(uint8_t line)
{
    return line_probe_hits[line & 15];
}

void clear_line_probes(void)
{
    for (int l = 0; l < 16; l++)
        line_probe_hits[l] = 0;
}
