// Option scanning and the BLASTER items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param.h"
#include "platform/sim/sim.h"

namespace {

// The value text of `option` for this command line, or "(none)".
std::string scan(const std::vector<std::string> &args, const char *option)
{
    sim::set_command_line(args);
    char *v = scanparameters(option);
    return v ? std::string(v) : std::string("(none)");
}

}  // namespace

TEST(ScanParameters, FindsTheFirstArgumentWithThePrefix)
{
    sim::power_on();
    struct Case {
        std::vector<std::string> args;
        const char *option;
        const char *value;
    } cases[] = {
        {{}, "-P", "(none)"},
        {{}, "?", "(none)"},
        {{"-p220", "-P240"}, "-P", "220"},  // first match wins
        {{"-x", "-P240"}, "-P", "240"},
        {{"-c"}, "-C", ""},          // option alone: empty value
        {{"-kabc"}, "-K", "ABC"},    // value comes back upper-cased
        {{"-QUIET"}, "-Q", "UIET"},  // only the prefix counts
        {{"-i"}, "-IX", "(none)"},   // argument shorter than option
        {{"/?"}, "?", "(none)"},
        {{"/?"}, "-?", "(none)"},
        {{"?"}, "?", ""},
        {{"-?x"}, "-?", "X"},
        {{"p220"}, "-P", "(none)"},
        {{"-P=220"}, "-P", "=220"},  // no '=' syntax
        {{"\xE4x1"}, "\xE4X", "1"},  // bytes of 80h and above
        {{"-\xFF\x80"}, "-\xFF", "\x80"},
        {{"-\xFEx"}, "-\xFF", "(none)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scan(c.args, c.option), c.value)
            << c.option << " in " << (c.args.empty() ? "" : c.args[0]);
}

TEST(ScanParameters, OverlongArgumentsStayInTheScratchCopy)
{
    sim::power_on();
    // 39 characters fit whole.
    std::string fits = "-K3F8" + std::string(34, 'z');
    EXPECT_EQ(scan({fits}, "-K"), "3F8" + std::string(34, 'Z'));

    // Longer ones keep their option and the start of their value.
    std::string longer = "-K3F8" + std::string(200, 'z');
    std::string v = scan({longer}, "-K");
    EXPECT_EQ(v, "3F8" + std::string(34, 'Z'));

    // An over-long argument in front disturbs neither the scan nor a later
    // argument's value.
    std::string junk(500, 'q');
    EXPECT_EQ(scan({"-" + junk, "-P240"}, "-P"), "240");
    EXPECT_EQ(scan({"-P" + junk, "-P240"}, "-P"), std::string(37, 'Q'));
}

TEST(SearchSetting, ReadsTheNumberAfterTheFirstOccurrence)
{
    struct Case {
        const char *value;
        char letter;
        int base;
        int16_t result;
    } cases[] = {
        {"A220 I7 D1 H5 P330 T6", 'A', 16, 0x220},
        {"A220 I7 D1 H5 P330 T6", 'I', 10, 7},
        {"A220 I7 D1 H5 P330 T6", 'D', 10, 1},
        {"A220 I7 D1 H5 P330 T6", 'H', 10, 5},
        {"A220 I7 D1 H5 P330 T6", 'P', 16, 0x330},
        {"A220 I5 D1", 'H', 10, -1},  // absent
        {nullptr, 'A', 16, -1},       // variable not set
        {"A I5", 'A', 16, 0},         // letter without a number
        {"A 220", 'A', 16, 0x220},    // blanks after the letter
        {"A0x240", 'A', 16, 0x240},
        {"a220 i7", 'A', 16, -1},  // letters are upper case
        {"T6 I10", 'I', 10, 10},
        {"XI5 I7", 'I', 10, 5},  // first occurrence, inside a word
        {"I-3", 'I', 10, -3},
        {"A70000", 'A', 10, (int16_t)(70000 & 0xFFFF)},
        {"I7D1", 'I', 10, 7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(search_setting(c.value, c.letter, (int16_t)c.base), c.result)
            << (c.value ? c.value : "(null)") << " " << c.letter;
}

TEST(SearchSetting, LongVariablesAreReadWithoutOverrun)
{
    // A remainder far beyond the setting copy after the letter.
    std::string tail = "A220";
    for (int k = 0; k < 100; k++)
        tail += " T6";
    EXPECT_EQ(search_setting(tail.c_str(), 'A', 16), 0x220);
    std::string late = std::string(300, 'x') + " I7" + std::string(300, ' ');
    EXPECT_EQ(search_setting(late.c_str(), 'I', 10), 7);
    // Many blanks between letter and number: the number is still found.
    std::string spaced = "A" + std::string(200, ' ') + "240 I5";
    EXPECT_EQ(search_setting(spaced.c_str(), 'A', 16), 0x240);
    // A word too long for the copy: bounded, its leading digits converted.
    std::string word = "I7" + std::string(400, 'y');
    EXPECT_EQ(search_setting(word.c_str(), 'I', 10), 7);
}

TEST(GetSettings, ReadsTheFourItemsOfBlaster)
{
    sim::power_on();
    struct Case {
        std::vector<std::string> env;
        uint16_t port;
        uint8_t irq, dma, highdma;
    } cases[] = {
        {{"BLASTER=A220 I7 D1 H5 P330 T6"}, 0x220, 7, 1, 5},
        {{"BLASTER=A220 I5 D1"}, 0x220, 5, 1, 255},
        {{}, 0xFFFF, 255, 255, 255},
        {{"PATH=C:\\", "BLASTER=I10 A240"}, 0x240, 10, 255, 255},
        {{"BLASTER=A I5"}, 0, 5, 255, 255},
        {{"blaster=A240"}, 0xFFFF, 255, 255, 255},
    };
    for (const Case &c : cases) {
        sim::set_environment(c.env);
        uint16_t port = 1;
        uint8_t irq = 1, dma = 1, highdma = 1;
        getsettings(&port, &irq, &dma, &highdma);
        std::string what = c.env.empty() ? "(none)" : c.env.back();
        EXPECT_EQ(port, c.port) << what;
        EXPECT_EQ(irq, c.irq) << what;
        EXPECT_EQ(dma, c.dma) << what;
        EXPECT_EQ(highdma, c.highdma) << what;
    }
}
