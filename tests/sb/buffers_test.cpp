// Placing the double buffer in the storage: never across a DMA page, the
// prefix in front of block 0, silence in the region, lengths bounded.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "tests/sb/sbtest.h"

using namespace sbtest;

struct PlacementCase {
    uint32_t storage;
    int16_t sixteen;
    uint32_t buf;  // linear address of block 0
    uint16_t page, ofs;
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, KeepsTheRegionInsideOnePageBehindItsPrefix)
{
    const PlacementCase &c = GetParam();
    sim::power_on();
    sim::place_storage(c.storage);
    card.use16bit = c.sixteen;
    set_blocklength(1500);
    // Marks in the whole storage, to see what get_buffers writes.
    for (uint32_t k = 0; k < STORAGE_BYTES; k++)
        sim::pokeb(c.storage + k, 0x5A);

    get_buffers(80, 80);
    ASSERT_EQ(card.buffers_ready, 1);
    EXPECT_EQ(card.ch8.curblock, 0);
    EXPECT_EQ(card.ch16.curblock, 0);

    uint32_t buf, bytes_per_sample = c.sixteen ? 2 : 1;
    if (c.sixteen) {
        buf = far_linear(card.ch16.blockptr[0]);
        EXPECT_EQ(card.ch16.buffer_addr, c.buf);
        EXPECT_EQ(card.ch16.buffer_page, c.page);
        EXPECT_EQ(card.ch16.buffer_ofs, c.ofs);
        EXPECT_EQ(card.ch16.cyclistlength, 80);
        EXPECT_EQ(far_linear(card.ch16.blockptr[0]), c.buf);
        EXPECT_EQ(far_linear(card.ch16.blockptr[1]), c.buf + 3000);
        // The word address and the page name the region's first sample.
        EXPECT_EQ(((uint32_t)(c.page & 0xFE) << 16) + 2u * c.ofs, c.buf);
        EXPECT_EQ((c.buf / 2) / 65536, (c.buf / 2 + 2999) / 65536);
    } else {
        buf = far_linear(card.ch8.blockptr[0]);
        EXPECT_EQ(card.ch8.buffer_addr, c.buf);
        EXPECT_EQ(card.ch8.buffer_page, c.page);
        EXPECT_EQ(card.ch8.buffer_ofs, c.ofs);
        EXPECT_EQ(card.ch8.cyclistlength, 80);
        EXPECT_EQ(far_linear(card.ch8.blockptr[0]), c.buf);
        EXPECT_EQ(far_linear(card.ch8.blockptr[1]), c.buf + 1500);
        EXPECT_EQ(((uint32_t)c.page << 16) + c.ofs, c.buf);
        EXPECT_EQ(c.buf / 65536, (c.buf + 2999) / 65536);
    }
    EXPECT_EQ(buf, c.buf);

    // The prefix (the history the first block reads) and the region are
    // silence of their width, whatever the storage held.
    uint32_t region = 3000 * bytes_per_sample;
    for (uint32_t k = 1; k <= 80 * bytes_per_sample; k++)
        ASSERT_EQ(sim::peekb(c.buf - k), c.sixteen ? 0 : 128)
            << "prefix byte -" << k;
    for (uint32_t k = 0; k < region; k++)
        ASSERT_EQ(sim::peekb(c.buf + k), c.sixteen ? 0 : 128) << k;
    // Nothing is written outside the storage.
    EXPECT_LE(c.buf + region, c.storage + STORAGE_BYTES);
    EXPECT_EQ(sim::peekb(c.storage + STORAGE_BYTES), 0);
    EXPECT_EQ(sim::peekb(c.storage - 1), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Storage, Placement,
    ::testing::Values(PlacementCase{0x12340, 0, 0x12390, 1, 0x2390},
                      PlacementCase{0x1F800, 0, 0x20458, 2, 0x0458},
                      PlacementCase{0x3E000, 1, 0x3E0A0, 3, 0xF050},
                      PlacementCase{0x3F000, 1, 0x408B0, 4, 0x0458},
                      // Ending one byte short of the page stays in place;
                      // ending on its last byte moves beyond it.
                      PlacementCase{0x1F3F7, 0, 0x1F447, 1, 0xF447},
                      PlacementCase{0x1F3F8, 0, 0x20050, 2, 0x0050},
                      PlacementCase{0x3E7EE, 1, 0x3E88E, 3, 0xF447},
                      PlacementCase{0x3E7F0, 1, 0x400A0, 4, 0x0050}),
    [](const ::testing::TestParamInfo<PlacementCase> &i) {
        char name[40];
        snprintf(name, sizeof name, "At%05X_%dbit", (unsigned)i.param.storage,
                 i.param.sixteen ? 16 : 8);
        return std::string(name);
    });

TEST(Placement, SixteenBitHistoryIsNotTheEightBitFill)
{
    // Both regions come from the start of the one storage.  The 8-bit fill
    // (bytes of 128) must not show in the 16-bit history, where each pair
    // would read as a sample of -32640 and the first values of a silent
    // reception as a strong tone.
    sim::power_on();
    card.use16bit = 1;
    set_blocklength(1500);
    get_buffers(80, 80);
    const int16_t *history =
        (const int16_t *)far_to_near(card.ch16.blockptr[0]) - 80;
    for (int k = 0; k < 80; k++)
        EXPECT_EQ(history[k], 0) << k;
}

TEST(Placement, LengthsThatDoNotFitTheStorageAreRefused)
{
    struct Case {
        uint16_t block;
        int16_t c8, c16, sixteen, fits;
    } cases
        [] =
            {
                {3960, 80, 80, 0, 1},  // 2 * (7920 + 80) = 16000 bytes
                {3961, 80, 80, 0, 0},
                {1960, 80, 80, 1, 1},  // 2 * (3920 + 80) words = 16000 bytes
                {1961, 80, 80, 1, 0},
                {1500, 80, 3000, 0, 1},  // the 16-bit prefix is not used
                {1500, 80, 3000, 1, 0},
                {1500, -1, 80, 0, 0},
                {0, 80, 80, 0, 0},
                {40000, 80, 80, 0, 0},  // 2 * n leaves 16 bits
            };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.block << " " << c.c8 << " "
                                        << c.c16 << " " << c.sixteen);
        sim::power_on();
        for (uint32_t k = 0; k < STORAGE_BYTES; k++)
            mem_8[k] = 0;
        card.use16bit = c.sixteen;
        set_blocklength(c.block);
        get_buffers(c.c8, c.c16);
        EXPECT_EQ(card.buffers_ready, c.fits);
        if (!c.fits) {
            for (uint32_t k = 0; k < STORAGE_BYTES; k++)
                ASSERT_EQ(mem_8[k], 0) << k;
        }
    }
}

TEST(Placement, AStartWithoutPlacedBuffersTouchesNoPort)
{
    ASSERT_EQ(boot(sim::DSP_405), 1);
    sim::clear_port_trace();
    start_input16();
    start_output8();
    EXPECT_TRUE(sim::port_trace().empty());
    EXPECT_EQ(card.ch8.status, STATUS_STOPPED);
    EXPECT_EQ(card.ch16.status, STATUS_STOPPED);
}

TEST(Blocks, BlockLengthAndToggle)
{
    set_blocklength(1500);
    EXPECT_EQ(card.blocklength, 1500);
    EXPECT_EQ(card.bufferlength, 3000);

    volatile int16_t b = 0;
    toggleblock(&b);
    EXPECT_EQ(b, 1);
    toggleblock(&b);
    EXPECT_EQ(b, 0);
    b = 7;
    toggleblock(&b);
    EXPECT_EQ(b, 0);
}
