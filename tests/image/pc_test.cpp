// The emulated PC's own premises, where the instruction counter relies on
// them.
#include <gtest/gtest.h>

#include <algorithm>

#include "imagepc/image_driver.h"
#include "imagepc/pc.h"

namespace {

// DOSBox charges a REP string instruction one cycle plus one per iteration;
// the counter takes the code hook's calls for that figure, so the emulator
// must fire the hook once per iteration and once for the final test of CX.
TEST(EmulatedPc, CodeHookFiresOncePerRepIterationPlusOne)
{
    const std::vector<uint8_t> program = {
        0xB9, 10,   0,     // mov cx, 10
        0xBE, 0x00, 0x02,  // mov si, 200h
        0xBF, 0x00, 0x03,  // mov di, 300h
        0xF3, 0xA4,        // rep movsb
        0x66, 0x40,        // inc eax: a prefixed instruction counts once
        0xB8, 0x00, 0x4C,  // mov ax, 4C00h
        0xCD, 0x21,        // int 21h
    };
    for (uint16_t count : {0, 1, 10, 300}) {
        std::vector<uint8_t> p = program;
        p[1] = (uint8_t)count;
        p[2] = (uint8_t)(count >> 8);
        image::Pc pc;
        uint64_t n = 0;
        pc.set_code_hook([&n](image::Activity a, uint32_t, uint32_t) {
            if (a == image::Activity::Program)
                n++;
        });
        image::Pc::Outcome out = pc.run_program(p, 0x1000, "", {}, "C:\\T.COM");
        EXPECT_TRUE(out.exited);
        EXPECT_EQ(n, 3u + (count + 1u) + 3u) << count << " iterations";
    }
}

}  // namespace

namespace {

// A driver set up for other resources than the card's is what the PC must
// notice: the bit-exactness tests rely on its complaints for what the
// values alone would not show.
TEST(EmulatedPc, NoticesADriverSetUpForAnotherCard)
{
    struct Case {
        const char *what;
        uint8_t irq, dma16;
        const char *complaint;
    };
    const Case cases[] = {
        // Its line stays masked: the next block finds the first one pending.
        {"card on IRQ 7", 7, 5, "interrupt was unacknowledged"},
        {"card on high DMA 6", 5, 6, "not set up for the transfer"},
    };
    for (const Case &c : cases) {
        image::ImageDriver d(image::default_com(), image::default_elf());
        image::Install how;
        how.card.irq = c.irq;
        how.card.dma16 = c.dma16;
        how.tail = " -K3F8";
        how.environment = {"BLASTER=A220 I5 D1 H5 T6"};
        ASSERT_TRUE(d.install(how)) << c.what;
        EXPECT_TRUE(d.complaints().empty()) << c.what;
        d.start_receive(4800, 0, [](uint64_t) { return (int16_t)0; });
        d.block();
        d.block();
        bool found = false;
        for (const std::string &s : d.complaints())
            found = found || s.find(c.complaint) != std::string::npos;
        EXPECT_TRUE(found) << c.what;
    }
}

}  // namespace

namespace {

// Without a math coprocessor the start-up refuses before it touches
// anything: no vector, no interrupt mask, no memory kept (the start-up's
// sine table would otherwise hang the PC on its first waiting x87
// instruction).
TEST(StartUp, WithoutAnX87RefusesBeforeTouchingAnything)
{
    std::vector<uint8_t> com = image::read_file(image::default_com());
    for (bool x87 : {true, false}) {
        image::Pc pc;
        pc.set_x87(x87);
        std::vector<uint8_t> vectors(pc.memory(), pc.memory() + 1024);
        uint8_t masks[2] = {pc.pic_mask(0), pc.pic_mask(1)};
        image::Pc::Outcome out =
            pc.run_program(com, image::ImageDriver::PSP, " -K3F8",
                           {"BLASTER=A220 I5 D1 H5 T6"}, "C:\\KAVIX.COM");
        if (x87) {
            EXPECT_TRUE(out.resident) << pc.console();  // the same PC with one
            continue;
        }
        EXPECT_FALSE(out.resident);
        EXPECT_TRUE(out.exited);
        EXPECT_EQ(out.code, 1);
        EXPECT_EQ(pc.console(),
                  "This program needs a math coprocessor (x87).\r\n");
        EXPECT_TRUE(std::equal(vectors.begin(), vectors.end(), pc.memory()));
        EXPECT_EQ(pc.pic_mask(0), masks[0]);
        EXPECT_EQ(pc.pic_mask(1), masks[1]);
    }
}

}  // namespace
