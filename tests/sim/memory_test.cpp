// The simulated memory: far pointers, and the driver's own objects reached
// at their linear addresses.
#include <gtest/gtest.h>

#include "platform/sim/sim.h"
#include "sb/buffers.h"

TEST(Memory, FarPointersWithDifferentSegmentsNameTheSameByte)
{
    sim::power_on();
    far_pokeb(make_far(0x1234, 0x0005), 0x5A);
    // Both pointers come to 0x12345: 0x12340 + 0x0005 and 0x10000 + 0x2345.
    EXPECT_EQ(far_peekb(make_far(0x1000, 0x2345)), 0x5A);
    EXPECT_EQ(sim::peekb(0x12345), 0x5A);
    EXPECT_EQ(sim::memory()[0x12345], 0x5A);
    EXPECT_EQ(far_to_near(make_far(0x1000, 0x2345)), sim::memory() + 0x12345);
    // Offsets wrap inside the segment, not into the next one.
    far_pokew(make_far(0x2000, 0xFFFF), 0xBBAA);
    // The low byte lands at offset 0xFFFF and the high byte at offset 0 of the same segment, not
    // at 0x30000.
    EXPECT_EQ(sim::peekb(0x2FFFF), 0xAA);
    EXPECT_EQ(sim::peekb(0x20000), 0xBB);
}

TEST(Memory, FarStringAndBlockOperations)
{
    sim::power_on();
    farptr a = make_far(0x3000, 0x0010);
    farptr b = make_far(0x3100, 0x0000);
    // Six bytes include the terminator, which far_strlen and far_strcpy need.
    sim::poke_bytes(far_linear(a), "HELLO", 6);
    EXPECT_EQ(far_strlen(a), 5);
    far_strcpy(b, a);
    EXPECT_EQ(far_memcmp(a, b, 6), 0);
    far_memset(b, 'A', 2);
    // b now reads "AALLO", and 'A' sorts before 'H'; swapping the arguments must swap the sign.
    EXPECT_LT(far_memcmp(b, a, 5), 0);
    EXPECT_GT(far_memcmp(a, b, 5), 0);
    far_memcpy(a, b, 3);
    // Three bytes, "AAL", replace "HEL", while the old "LO" and its terminator remain.
    EXPECT_EQ(std::string((const char *)far_to_near(a)), "AALLO");
}

TEST(Memory, DriverObjectsLieInTheDriverSegment)
{
    sim::power_on();
    EXPECT_EQ(data_segment(), sim::driver_psp());
    farptr st = far_from_near(mem_8 + 100);
    EXPECT_EQ(st.seg, data_segment());
    mem_8[100] = 0x77;
    EXPECT_EQ(sim::peekb(far_linear(st)), 0x77);
    EXPECT_EQ(far_to_near(st), (void *)(mem_8 + 100));
}

TEST(Memory, StorageMovesAndStaysReachableEverywhere)
{
    const uint32_t places[] = {0x12340, 0x1F800, 0x3E000, 0x3F000};
    sim::power_on();
    for (uint32_t at : places) {
        SCOPED_TRACE(at);
        sim::place_storage(at);
        // Taken again after each move, because a far pointer made earlier would still name the old
        // place.
        farptr p = far_from_near(mem_8);
        EXPECT_EQ(far_linear(p), at);
        // The whole storage must fit behind one segment value, or offsets near its end would wrap
        // to the segment's start. That matters for places such as 0x1F800, just 0x800 bytes below
        // a 64 KB boundary.
        EXPECT_LE(p.off + (uint32_t)STORAGE_BYTES, 0x10000u);
        farptr end = far_from_near(mem_8 + STORAGE_BYTES - 1);
        EXPECT_EQ(far_linear(end), at + STORAGE_BYTES - 1);
        mem_8[STORAGE_BYTES - 1] = (uint8_t)at;
        EXPECT_EQ(sim::peekb(at + STORAGE_BYTES - 1), (uint8_t)at);
        // The check runs both ways: the line above writes through the host pointer and reads
        // linear memory, this one the reverse.
        sim::pokeb(at + 3, 0xC3);
        EXPECT_EQ(mem_8[3], 0xC3);
        EXPECT_EQ(far_to_near(far_add(p, 3)), (void *)(mem_8 + 3));
    }
}

TEST(MemoryDeathTest, FarAddressOfAnyOtherHostObjectIsATestBug)
{
    static uint8_t not_the_drivers[4];
    EXPECT_DEATH(far_from_near(not_the_drivers), "far_from_near");
}
