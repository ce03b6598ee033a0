// The card settings from defaults, BLASTER and the options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "platform/sim/sim.h"

namespace {

// Each table row gives a BLASTER value, a list of options and the seven settings that must come
// out of checkforsbprm(). decide() loads the simulated environment and command line, spoils three
// of the result globals, runs the decision and copies the globals into one value. The test then
// compares that value with the row field by field. The rows share one process and the same
// globals, so a setting that the decision fails to renew shows up as a leftover from the row
// before.
struct Settings {
    // 200h and 600h are the outermost ports the rows accept; 1FFh and 601h fall back to 220h.
    uint16_t port;
    // highdma is 255 when no H is given, because 0 is a value that BLASTER can set.
    uint8_t irq, dma, highdma;
    uint16_t keying;
    // Signed, so -C-120 arrives as -120; 65536 must give 32767, though its low 16 bits are 0.
    int16_t cor;
    int16_t fm;
};

// The inputs must be in place before checkforsbprm() runs, and the globals are read only after it.
Settings decide(const std::vector<std::string> &env,
                const std::vector<std::string> &args)
{
    sim::set_environment(env);
    sim::set_command_line(args);
    // Leftovers of an earlier decision must not count.
    KeyingPort = 0x999;
    // No row expects 77, so a correction left untouched fails even where 0 is wanted.
    corfactor = 77;
    // The opposite of the 1 expected without -A, so the default has to be written by the decision.
    txmodefm = 0;
    checkforsbprm();
    // Filled by position: this order must match the fields of Settings and the numbers in the
    // rows.
    return {SBPort,     SBIRQNumber, SBDMA,   SBHighDMA,
            KeyingPort, corfactor,   txmodefm};
}

}  // namespace

// The options outrank BLASTER, which outranks the defaults: A220 with -P240 gives 240h. A refused
// -P0 leaves BLASTER's 240h standing.
TEST(CardSettings, DefaultsBlasterOptionsAndFinalRules)
{
    // Done once, not per row, so the globals carry over between rows.
    sim::power_on();
    const char *none = nullptr;
    struct Case {
        const char *blaster;
        std::vector<std::string> args;
        Settings want;
    } cases[] = {
        {none, {}, {0x220, 5, 1, 255, 0, 0, 1}},
        {"A240 I7 D3 H6", {"-p220"}, {0x220, 7, 3, 6, 0, 0, 1}},
        {"A240 I7 D3 H6", {"-P0"}, {0x240, 7, 3, 6, 0, 0, 1}},
        {"A220 I7", {"-Q0"}, {0x220, 7, 1, 255, 0, 0, 1}},
        {none, {"-Q16"}, {0x220, 5, 1, 255, 0, 0, 1}},
        {"I5", {"-q7"}, {0x220, 7, 1, 255, 0, 0, 1}},
        {none, {"-Q15"}, {0x220, 15, 1, 255, 0, 0, 1}},
        {none, {"-D8"}, {0x220, 5, 1, 255, 0, 0, 1}},  // accepted, then rule
        {"D3", {"-D8"}, {0x220, 5, 1, 255, 0, 0, 1}},  // so BLASTER's 3 goes
        {"D3", {"-D0"}, {0x220, 5, 3, 255, 0, 0, 1}},
        {"D3", {"-d2"}, {0x220, 5, 2, 255, 0, 0, 1}},
        {none, {"-H8"}, {0x220, 5, 1, 8, 0, 0, 1}},
        {"H0", {}, {0x220, 5, 1, 0, 0, 0, 1}},  // only BLASTER gives 0
        {"H5", {"-H0"}, {0x220, 5, 1, 5, 0, 0, 1}},
        {"H5", {"-H9"}, {0x220, 5, 1, 5, 0, 0, 1}},
        {none, {"-C0"}, {0x220, 5, 1, 255, 0, 0, 1}},
        {none, {"-C-120"}, {0x220, 5, 1, 255, 0, -120, 1}},
        {none, {"-c250"}, {0x220, 5, 1, 255, 0, 250, 1}},
        // Beyond the setting's 16 bits the nearest limit is in effect, not
        // whatever the low bits of the number hold.
        {none, {"-c99999999999"}, {0x220, 5, 1, 255, 0, 32767, 1}},
        {none, {"-c-99999999999"}, {0x220, 5, 1, 255, 0, -32768, 1}},
        {none, {"-c65536"}, {0x220, 5, 1, 255, 0, 32767, 1}},
        {none, {"-c32768"}, {0x220, 5, 1, 255, 0, 32767, 1}},
        {none, {"-c32767"}, {0x220, 5, 1, 255, 0, 32767, 1}},
        {none, {"-c-32768"}, {0x220, 5, 1, 255, 0, -32768, 1}},
        {none, {"-c-32769"}, {0x220, 5, 1, 255, 0, -32768, 1}},
        {none, {"-K3F8"}, {0x220, 5, 1, 255, 0x3F8, 0, 1}},
        {none, {"-K0"}, {0x220, 5, 1, 255, 0, 0, 1}},
        {none, {"-kxyz"}, {0x220, 5, 1, 255, 0, 0, 1}},  // not a number
        {"A800", {}, {0x220, 5, 1, 255, 0, 0, 1}},
        {"A600", {}, {0x600, 5, 1, 255, 0, 0, 1}},
        {none, {"-P601"}, {0x220, 5, 1, 255, 0, 0, 1}},
        // Below 200h are the system board's devices: at 1Bh the DSP's reset
        // port would be the interrupt controller's mask register, at 1F0h
        // the disk controller's command registers.
        {none, {"-P1B"}, {0x220, 5, 1, 255, 0, 0, 1}},
        {"A1F0", {}, {0x220, 5, 1, 255, 0, 0, 1}},
        {none, {"-P1FF"}, {0x220, 5, 1, 255, 0, 0, 1}},
        {"A200", {}, {0x200, 5, 1, 255, 0, 0, 1}},
        {"I0 D0", {}, {0x220, 0, 0, 255, 0, 0, 1}},
        {"I12", {}, {0x220, 12, 1, 255, 0, 0, 1}},
        {"I15 D7", {}, {0x220, 15, 7, 255, 0, 0, 1}},  // highest kept
        {"I16 D8", {}, {0x220, 5, 1, 255, 0, 0, 1}},
        {"a240 i7 d3", {}, {0x220, 5, 1, 255, 0, 0, 1}},
        {none, {"-A"}, {0x220, 5, 1, 255, 0, 0, 0}},
        {none, {"-x", "-aXYZ"}, {0x220, 5, 1, 255, 0, 0, 0}},
        {"A220 I7 D1 H5 T6",
         {"-A", "-K2F8", "-C-30", "-Q10", "-D3", "-H7", "-P240"},
         {0x240, 10, 3, 7, 0x2F8, -30, 0}},
        // Over-long arguments still give their option and value.
        {none,
         {"-K3F8" + std::string(80, ' ')},
         {0x220, 5, 1, 255, 0x3F8, 0, 1}},
        {none, {"-Q7" + std::string(80, 'x')}, {0x220, 7, 1, 255, 0, 0, 1}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> env;
        // A null blaster means that the variable is absent, and the environment list stays empty.
        if (c.blaster)
            env.push_back(std::string("BLASTER=") + c.blaster);
        Settings got = decide(env, c.args);
        std::string what = std::string(c.blaster ? c.blaster : "(no BLASTER)");
        // Cut to 12 characters to keep the padded rows readable; -c99999999999 has 13, so its
        // label lacks the last digit.
        for (const std::string &a : c.args)
            what += " " + a.substr(0, 12);
        // EXPECT rather than ASSERT, so one wrong field hides neither the others nor the later
        // rows.
        EXPECT_EQ(got.port, c.want.port) << what;
        EXPECT_EQ(got.irq, c.want.irq) << what;
        EXPECT_EQ(got.dma, c.want.dma) << what;
        EXPECT_EQ(got.highdma, c.want.highdma) << what;
        EXPECT_EQ(got.keying, c.want.keying) << what;
        EXPECT_EQ(got.cor, c.want.cor) << what;
        EXPECT_EQ(got.fm, c.want.fm) << what;
    }
}
