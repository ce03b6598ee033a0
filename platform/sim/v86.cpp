// A V86 memory manager: the page map of upper memory, Virtual DMA Services
// (lock, unlock, the DMA trap's translation off and on) and the trap itself,
// which rewrites a channel's address at its unmask or, when the region's
// pages are not contiguous, points the channel at a bounce buffer.
#include <string.h>

#include "platform/sim/machine.h"

namespace sim {
namespace machine {
namespace {

enum : uint32_t {
    BDA_VDS_BYTE = 0x47B,
    BDA_VDS_BIT = 0x20,
    BOUNCE_PHYSICAL = 0x130000,  // the manager's bounce buffer
    BOUNCE_BYTES = 0x20000,
    MEMORY_END = 0x100000
};

// How a started channel's programmed addresses reach the bus: unchanged, through the page map, or
// as offsets into the bounce buffer.
enum Route { DIRECT, TRANSLATE, BOUNCE };

memory_manager manager;
vds_counts counts;
Route route[8];
uint32_t bounce_from[8];  // the region's first address, for BOUNCE
uint8_t bounce[BOUNCE_BYTES];

bool umb_page(uint32_t linear)
{
    return linear >= UMB_FIRST && linear < UMB_FIRST + UMB_PAGES * V86_PAGE;
}

// Addresses wrap at 1 MB first. With page 1 mapped to 111000h, C1234h gives index 1 and offset
// 234h, so 111234h. A map entry of 0 means identity.
uint32_t translate(uint32_t linear)
{
    linear &= MEMORY_END - 1;
    if (!manager.v86 || !umb_page(linear))
        return linear;
    uint32_t mapped = manager.umb_physical[(linear - UMB_FIRST) / V86_PAGE];
    return mapped ? mapped + linear % V86_PAGE : linear;
}

bool contiguous(uint32_t linear, uint32_t bytes)
{
    uint32_t first = translate(linear);
    // Only page starts need checking, because offsets within a page carry over. For C0F00h and
    // 300h bytes, k starts at 100h and tests C1000h; with 100h bytes the loop never runs.
    for (uint32_t k = V86_PAGE - linear % V86_PAGE; k < bytes; k += V86_PAGE)
        if (translate(linear + k) != first + k)
            return false;
    return true;
}

// Where a physical address is: in the bounce buffer, in the simulated
// memory (at a linear address), or nowhere the driver has anything (upper
// memory's own physical pages once they are mapped elsewhere, extended
// memory no page is mapped from).
enum Where { NOWHERE, IN_BOUNCE, IN_MEMORY };

// The inverse of translate(). `*at` is set only when the result is not NOWHERE, so callers must
// test the result before using it.
Where where(uint32_t physical, uint32_t *at)
{
    if (physical >= BOUNCE_PHYSICAL &&
        physical < BOUNCE_PHYSICAL + BOUNCE_BYTES) {
        *at = physical - BOUNCE_PHYSICAL;
        return IN_BOUNCE;
    }
    for (uint32_t k = 0; k < UMB_PAGES; k++) {
        uint32_t p = manager.umb_physical[k];
        // Without the test for 0, an identity entry would claim physical addresses 0 to FFFh for
        // its page.
        if (p && physical >= p && physical < p + V86_PAGE) {
            *at = UMB_FIRST + k * V86_PAGE + (physical - p);
            return IN_MEMORY;
        }
    }
    // With page C0000h mapped to 110000h, physical C0000h translates to something else and falls
    // through to NOWHERE.
    if (physical < MEMORY_END && translate(physical) == physical) {
        *at = physical;
        return IN_MEMORY;
    }
    return NOWHERE;
}

uint32_t bus_physical(int c, uint32_t address)
{
    switch (route[c]) {
    case TRANSLATE:
        return translate(address);
    case BOUNCE:
        // The offset from the region's start wraps at 128 KB, so the index stays inside `bounce`.
        return BOUNCE_PHYSICAL +
               ((address - bounce_from[c]) & (BOUNCE_BYTES - 1));
    default:
        return address;
    }
}

uint8_t vds_fail(uint8_t reason)
{
    counts.failed_locks++;
    return reason;
}

// The first step of each VDS call: powers the machine on if needed and records a complaint when
// the service is not on offer.
bool vds_served()
{
    ensure_power();
    if (manager.v86 && manager.vds)
        return true;
    complain("INT 4Bh called where no memory manager offers VDS");
    return false;
}

}  // namespace

void reset_v86()
{
    manager = memory_manager();
    counts = vds_counts();
    for (int c = 0; c < 8; c++)
        route[c] = DIRECT;
}

// Fixes the channel's route until its next start; turning translation off or on later does not
// change a running transfer.
void v86_channel_started(int c, uint32_t first, uint32_t bytes)
{
    route[c] = DIRECT;
    // With translation off the programmed address is already physical, as sb/buffers.cpp arranges
    // after a lock, and translating it again would spoil it.
    if (!manager.v86 || counts.translation_off[c] > 0)
        return;
    if (contiguous(first, bytes)) {
        route[c] = TRANSLATE;
        // The first address is enough: in a contiguous run every byte is shifted by the same
        // amount.
        if (translate(first) != first)
            counts.translated++;
    } else {
        route[c] = BOUNCE;
        bounce_from[c] = first;
        counts.bounce_uses++;
    }
}

// True when bus_read and bus_write pass addresses on unchanged, whatever the channel's route.
bool bus_direct()
{
    return !manager.v86;
}

uint8_t bus_read(int c, uint32_t address)
{
    if (!manager.v86)
        return read_byte(address);
    uint32_t at;
    switch (where(bus_physical(c, address), &at)) {
    case IN_BOUNCE:
        return bounce[at];
    case IN_MEMORY:
        return read_byte(at);
    default:
        return 0xFF;
    }
}

void bus_write(int c, uint32_t address, uint8_t v)
{
    if (!manager.v86) {
        write_byte(address, v);
        return;
    }
    uint32_t at;
    switch (where(bus_physical(c, address), &at)) {
    case IN_BOUNCE:
        bounce[at] = v;
        break;
    case IN_MEMORY:
        write_byte(at, v);
        break;
    default:
        break;
    }
}

}  // namespace machine

memory_manager loaded_high_manager(uint32_t physical)
{
    memory_manager m;
    m.v86 = true;
    for (uint32_t k = 0; k < UMB_PAGES; k++)
        m.umb_physical[k] = physical + k * V86_PAGE;
    return m;
}

void set_memory_manager(const memory_manager &m)
{
    using namespace machine;
    // Must come before the assignment, since powering on removes the manager.
    ensure_power();
    manager = m;
    // Clears the VDS bit and keeps the byte's other bits, so replacing a VDS manager with none
    // also withdraws the sign vds_present() looks for.
    uint8_t b = read_byte(BDA_VDS_BYTE) & (uint8_t)~BDA_VDS_BIT;
    write_byte(BDA_VDS_BYTE, m.v86 && m.vds ? (uint8_t)(b | BDA_VDS_BIT) : b);
}

// The reference is live; copy the struct to compare counts before and after a step.
const vds_counts &vds()
{
    return machine::counts;
}

uint32_t physical_of(uint32_t linear)
{
    return machine::translate(linear);
}

}  // namespace sim

using namespace sim::machine;

bool v86_mode(void)
{
    ensure_power();
    return manager.v86;
}

bool vds_present(void)
{
    return (far_peekb(make_far(0x0040, 0x007B)) & BDA_VDS_BIT) != 0;
}

uint8_t vds_lock(vds_dds *d, uint16_t flags)
{
    if (!vds_served())
        return vds_fail(0x0F);
    uint32_t linear = ((uint32_t)d->segment << 4) + d->offset;
    // A size of 0 counts as one byte, which keeps `last` from falling below `first`.
    uint32_t bytes = d->size ? d->size : 1;
    if (!contiguous(linear, bytes)) {
        if (flags & VDS_NO_BOUNCE)
            return vds_fail(0x01);
        d->buffer_id = 1;
        d->physical = BOUNCE_PHYSICAL;
        counts.bounce_uses++;
    } else {
        // For 200h bytes at 10FF00h the last byte is 1100FFh: the 64 KB test refuses (10h against
        // 11h), the 128 KB test passes (8 and 8).
        uint32_t first = translate(linear), last = first + bytes - 1;
        if (((flags & VDS_NO_CROSS_64K) && (first >> 16) != (last >> 16)) ||
            ((flags & VDS_NO_CROSS_128K) && (first >> 17) != (last >> 17)))
            return vds_fail(0x02);
        d->buffer_id = 0;
        d->physical = first;
    }
    counts.locks++;
    counts.locks_held++;
    counts.last_physical = d->physical;
    return 0;
}

uint8_t vds_unlock(vds_dds *, uint16_t)
{
    if (!vds_served())
        return 0x0F;
    if (counts.locks_held == 0) {
        complain("VDS unlock without a held lock");
        return 0x08;
    }
    counts.locks_held--;
    counts.unlocks++;
    return 0;
}

// Calls nest: two disables need two enables before the trap translates the channel again.
uint8_t vds_disable_translation(uint16_t channel)
{
    if (!vds_served() || channel > 7)
        return 0x0F;
    counts.translation_off[channel]++;
    return 0;
}

uint8_t vds_enable_translation(uint16_t channel)
{
    if (!vds_served() || channel > 7)
        return 0x0F;
    // Refused at 0, so the count never goes negative.
    if (counts.translation_off[channel] == 0) {
        complain("VDS translation enabled for a channel that had it on");
        return 0x0C;
    }
    counts.translation_off[channel]--;
    return 0;
}
