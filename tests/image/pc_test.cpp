// The emulated PC's own premises, where the instruction counter relies on
// them.
#include <gtest/gtest.h>

#include <algorithm>

#include "imagepc/elf_symbols.h"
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

// A card set up otherwise than the settings say is refused by the DOS image
// itself, through the image PC's card: by the select registers of a DSP 4
// card, by a test interrupt and a test transfer on a DSP 3.02 one.  Exit
// code 1, the one message, nothing resident, vectors and masks as found.
TEST(StartUp, RefusesACardSetUpOtherwiseThanTheSettings)
{
    struct Case {
        uint8_t major, minor, irq, dma8, dma16;
        const char *message;
    };
    const Case cases[] = {
        {4, 5, 7, 1, 5, "answered on IRQ 7; the settings say 5 "},
        {4, 5, 5, 1, 6,
         "answered on 16-bit DMA channel 6; the settings say 5 "},
        {3, 2, 7, 1, 5, "answered on IRQ 7; the settings say 5 "},
        {3, 2, 5, 3, 5, "answered on DMA channel 3; the settings say 1 "},
    };
    std::vector<uint8_t> com = image::read_file(image::default_com());
    for (const Case &c : cases) {
        image::CardSettings card;
        card.dsp_major = c.major;
        card.dsp_minor = c.minor;
        card.irq = c.irq;
        card.dma8 = c.dma8;
        card.dma16 = c.dma16;
        image::Pc pc(card);
        std::vector<uint8_t> vectors(pc.memory(), pc.memory() + 1024);
        uint8_t masks[2] = {pc.pic_mask(0), pc.pic_mask(1)};
        image::Pc::Outcome out =
            pc.run_program(com, image::ImageDriver::PSP, " -K3F8",
                           {"BLASTER=A220 I5 D1 H5 T6"}, "C:\\KAVIX.COM");
        EXPECT_FALSE(out.resident) << c.message;
        EXPECT_EQ(out.code, 1) << c.message;
        EXPECT_NE(pc.console().find(c.message), std::string::npos)
            << pc.console();
        EXPECT_EQ(pc.console().find("Successfully"), std::string::npos);
        EXPECT_TRUE(std::equal(vectors.begin(), vectors.end(), pc.memory()))
            << c.message;
        EXPECT_EQ(pc.pic_mask(0), masks[0]) << c.message;
        EXPECT_EQ(pc.pic_mask(1), masks[1]) << c.message;
        EXPECT_TRUE(pc.complaints().empty()) << pc.complaints().front();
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

namespace {

// The start-up's code and stack lie behind the resident part, so the image
// needs a larger block while it starts (__startup_paras) than it keeps
// (__block_paras).  It checks that block before it writes anything, and
// DOS 31h keeps the resident part alone, whatever block it ran in.
TEST(StartUp, ChecksTheBlockItStartsInAndKeepsOnlyTheResidentPart)
{
    image::Symbols sym(image::default_elf());
    uint16_t need = (uint16_t)sym.at("__startup_paras");
    uint16_t resident = (uint16_t)sym.at("__block_paras");
    ASSERT_GE(need, resident);
    std::vector<uint8_t> com = image::read_file(image::default_com());
    for (uint16_t given :
         {(uint16_t)(need + 256), need, (uint16_t)(need - 1)}) {
        image::Pc pc;
        uint16_t psp = (uint16_t)(image::Pc::MEMORY_TOP - given);
        image::Pc::Outcome out = pc.run_program(
            com, psp, " -K3F8", {"BLASTER=A220 I5 D1 H5 T6"}, "C:\\KAVIX.COM");
        if (given < need) {
            EXPECT_FALSE(out.resident);
            EXPECT_EQ(out.code, 1);
            EXPECT_EQ(pc.console(), "Not enough memory.\r\n");
            continue;
        }
        EXPECT_TRUE(out.resident) << given << " paragraphs: " << pc.console();
        EXPECT_EQ(out.kept_paragraphs, resident) << given << " paragraphs";
        EXPECT_EQ(pc.block_paragraphs(psp), resident) << given << " paragraphs";
        EXPECT_TRUE(pc.complaints().empty()) << pc.complaints().front();
    }
}

}  // namespace
