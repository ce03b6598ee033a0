// V86 mode and the memory manager's Virtual DMA Services (INT 4Bh).
#include <stdint.h>

#include "platform/platform.h"

enum {
    BDA_SEGMENT = 0x0040,
    BDA_VDS_BYTE = 0x007B,
    BDA_VDS_BIT = 0x20,
    VDS_LOCK = 0x8103,
    VDS_UNLOCK = 0x8104,
    VDS_TRANSLATION_OFF = 0x810B,
    VDS_TRANSLATION_ON = 0x810C
};

bool v86_mode(void)
{
    uint16_t msw;
    // SMSW is not privileged: it answers in V86 mode too.
    asm volatile("smsw %0" : "=r"(msw));
    return (msw & 1) != 0;
}

bool vds_present(void)
{
    return (far_peekb(make_far(BDA_SEGMENT, BDA_VDS_BYTE)) & BDA_VDS_BIT) != 0;
}

// The DDS lies in the data segment, which in the tiny model is ES too; ES is
// put back all the same, as the compiled code relies on it.  The reason
// comes back in AL with the carry set; 0 means success.
__attribute__((noinline)) static uint8_t
vds_call(uint16_t function, uint16_t bx, uint16_t dx, vds_dds *dds)
{
    uint16_t ax = function;
    uint16_t di = (uint16_t)(uintptr_t)dds;
    bool failed;
    asm volatile("pushw %%es\n\t"
                 "pushw %%ds\n\t"
                 "popw %%es\n\t"
                 "int $0x4b\n\t"
                 "popw %%es"
                 : "+a"(ax), "=@ccc"(failed), "+b"(bx), "+d"(dx), "+D"(di)
                 :
                 : "cx", "si", "memory");
    if (!failed)
        return 0;
    return (uint8_t)ax != 0 ? (uint8_t)ax : 0xFF;
}

uint8_t vds_lock(vds_dds *dds, uint16_t flags)
{
    return vds_call(VDS_LOCK, 0, flags, dds);
}

uint8_t vds_unlock(vds_dds *dds, uint16_t flags)
{
    return vds_call(VDS_UNLOCK, 0, flags, dds);
}

uint8_t vds_disable_translation(uint16_t channel)
{
    return vds_call(VDS_TRANSLATION_OFF, channel, 0, nullptr);
}

uint8_t vds_enable_translation(uint16_t channel)
{
    return vds_call(VDS_TRANSLATION_ON, channel, 0, nullptr);
}
