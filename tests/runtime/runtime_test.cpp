// The runtime both builds share: the messages' formatting and the number
// conversion that option and BLASTER parsing rely on.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/sim/sim.h"

// The consumed count is measured from the start of the text, so skipped blanks, a sign and a 0x
// prefix are included, and 0 means that no digit was found. In "0x" no hex digit follows the x, so
// just the zero is taken and the end pointer stays on the x. 4294967297 is 2^32 + 1, which leaves
// 1.
TEST(Strtol, FollowsTheConversionRules)
{
    struct Case {
        const char *text;
        int base;
        int32_t value;
        int consumed;
    } cases[] = {
        {"220", 16, 0x220, 3},     {"  7", 10, 7, 3},     {"-120", 10, -120, 4},
        {"+5", 10, 5, 2},          {"0x1F", 16, 0x1F, 4}, {"0X1f", 16, 0x1F, 4},
        {"abc", 16, 0xABC, 3},     {"xyz", 16, 0, 0},     {"", 10, 0, 0},
        {"12ab", 10, 12, 2},       {"0x", 16, 0, 1},      {"1FB", 16, 0x1FB, 3},
        {"4294967297", 10, 1, 10},  // wraps in 32 bits
    };
    for (const Case &c : cases) {
        char *end = nullptr;
        EXPECT_EQ(pc_strtol(c.text, &end, c.base), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
}

TEST(Utoa, UpperCaseHexWithoutLeadingZeros)
{
    char buf[40];
    EXPECT_STREQ(pc_utoa(0xFA, buf, 16), "FA");
    EXPECT_STREQ(pc_utoa(0x0A, buf, 16), "A");
    EXPECT_STREQ(pc_utoa(0, buf, 16), "0");
    EXPECT_STREQ(pc_utoa(0xFFFFFFFFu, buf, 16), "FFFFFFFF");
    EXPECT_STREQ(pc_utoa(1234, buf, 10), "1234");
}

TEST(Printf, FormatsWhatTheMessagesUse)
{
    struct Case {
        std::string got;
        const char *want;
    };
    // Clearing the console first makes the result this one call's output; returning a std::string
    // by value keeps it intact when the next call clears the console again.
    auto f = [](auto... args) -> std::string {
        sim::clear_console();
        pc_printf(args...);
        return sim::console();
    };
    // The float cases need rounding: 4.12f is stored slightly below 4.12, so cutting off after two
    // decimals would print 4.11.
    Case cases[] = {
        {f("IRQ%d; Port %sh;", 5, "220"), "IRQ5; Port 220h;"},
        {f("%d|%d|%u", -120, 0, 65535u), "-120|0|65535"},
        {f("%.2f", 4.05f), "4.05"},
        {f("%.2f", 3.02f), "3.02"},
        {f("%.2f", 2.0f), "2.00"},
        {f("%.2f", 4.12f), "4.12"},
        {f("%X %x %lX", 0xFAu, 0xabu, 0x12345678ul), "FA ab 12345678"},
        {f("[%5d][%-3d][%05d][%04X]", 42, 7, -42, 0xBu),
         "[   42][7  ][-0042][000B]"},
        {f("%c%s%%", 'K', "AVIX"), "KAVIX%"},
        {f("%ld", -2147483647L - 1), "-2147483648"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want);
}
