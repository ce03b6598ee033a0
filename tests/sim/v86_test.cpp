// The simulated memory manager: what its DMA trap makes of the address a
// channel is programmed with, and what VDS locks.  A driver that writes
// linear addresses gets them rewritten while the pages are contiguous and
// the bounce buffer (not its memory) when they are not.
#include <gtest/gtest.h>

#include "platform/sim/machine.h"
#include "platform/sim/sim.h"

namespace {

const uint32_t LINEAR = 0xD4F00;  // spans upper-memory pages D4 and D5

// Channel 1, 512 bytes from `address` (as page << 16 | offset), read by the
// card: the byte the channel fetches at each of the first and the last
// positions.
std::pair<uint8_t, uint8_t> fetch(uint32_t address)
{
    outportb(0x0A, 0x05);  // mask channel 1
    outportb(0x0C, 0);
    outportb(0x0B, 0x49);  // single, memory to card, channel 1
    outportb(0x02, (uint8_t)address);
    outportb(0x02, (uint8_t)(address >> 8));
    outportb(0x03, 0xFF);
    outportb(0x03, 0x01);
    outportb(0x83, (uint8_t)(address >> 16));
    outportb(0x0A, 0x01);  // unmask: the trap looks at the region
    uint8_t first = 0, last = 0, b;
    for (int k = 0; k < 512; k++) {
        sim::machine::dma_transfer_byte(1, false, &b);
        if (k == 0)
            first = b;
        last = b;
    }
    return {first, last};
}

}  // namespace

TEST(MemoryManager, TrapTranslatesContiguousPagesAndBouncesOthers)
{
    struct Case {
        const char *name;
        bool contiguous;
        bool translation_off;
        bool physical;  // the channel programmed with the physical address
        uint8_t first, last;
        int translated, bounces;
    } cases[] = {
        {"linear, contiguous", true, false, false, 0x11, 0x22, 1, 0},
        {"linear, not contiguous", false, false, false, 0, 0, 0, 1},
        {"physical, translation off", true, true, true, 0x11, 0x22, 0, 0},
        // Upper memory's own physical pages hold nothing once mapped away.
        {"linear, translation off", true, true, false, 0xFF, 0xFF, 0, 0},
    };
    for (const Case &c : cases) {
        sim::power_on();
        sim::memory_manager m = sim::loaded_high_manager();
        if (!c.contiguous)
            m.umb_physical[(0xD5000 - sim::UMB_FIRST) / sim::V86_PAGE] =
                0x300000;
        sim::set_memory_manager(m);
        sim::pokeb(LINEAR, 0x11);
        sim::pokeb(LINEAR + 511, 0x22);
        if (c.translation_off)
            vds_disable_translation(1);
        auto got = fetch(c.physical ? sim::physical_of(LINEAR) : LINEAR);
        EXPECT_EQ(got.first, c.first) << c.name;
        EXPECT_EQ(got.second, c.last) << c.name;
        EXPECT_EQ(sim::vds().translated, c.translated) << c.name;
        EXPECT_EQ(sim::vds().bounce_uses, c.bounces) << c.name;
    }
}

TEST(MemoryManager, VdsLocksContiguousRegionsInsideTheirPage)
{
    struct Case {
        const char *name;
        uint32_t linear, size;
        uint16_t flags;
        uint8_t reason;
        uint32_t physical;
    } cases[] = {
        {"conventional", 0x12340, 0x1000, VDS_NO_BOUNCE, 0, 0x12340},
        {"upper memory", LINEAR, 0x200, VDS_NO_BOUNCE, 0, 0x124F00},
        {"not contiguous", LINEAR, 0x2000, VDS_NO_BOUNCE, 0x01, 0},
        {"crosses 64 KB", 0x2FF00, 0x200, VDS_NO_BOUNCE | VDS_NO_CROSS_64K,
         0x02, 0},
        {"crosses 64 KB, 16-bit", 0x2FF00, 0x200,
         VDS_NO_BOUNCE | VDS_NO_CROSS_128K, 0, 0x2FF00},
    };
    for (const Case &c : cases) {
        sim::power_on();
        sim::memory_manager m = sim::loaded_high_manager();
        m.umb_physical[(0xD6000 - sim::UMB_FIRST) / sim::V86_PAGE] = 0x300000;
        sim::set_memory_manager(m);
        EXPECT_TRUE(v86_mode());
        EXPECT_TRUE(vds_present());
        vds_dds d = {c.size, c.linear & 15, (uint16_t)(c.linear >> 4), 7, 0};
        EXPECT_EQ(vds_lock(&d, c.flags), c.reason) << c.name;
        EXPECT_EQ(sim::vds().locks_held, c.reason ? 0 : 1) << c.name;
        if (c.reason == 0) {
            EXPECT_EQ(d.physical, c.physical) << c.name;
            EXPECT_EQ(d.buffer_id, 0) << c.name;
            EXPECT_EQ(vds_unlock(&d, 0), 0) << c.name;
        }
        EXPECT_EQ(sim::vds().locks_held, 0) << c.name;
        EXPECT_TRUE(sim::hardware_complaints().empty()) << c.name;
    }
}
