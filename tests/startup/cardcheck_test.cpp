// The install's check of the card's line and channels against the settings:
// each mismatch refused with its one message, after the version lines, exit
// code 1, nothing resident, vectors and masks as found; each inconclusive
// test installing with its one report line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim.h"
#include "tests/support/host.h"

namespace {

struct CheckCase {
    const char *name;
    sim::DspVersion version;
    uint8_t irq, dma8, dma16;  // as the card is set up
    std::vector<std::string> args;
    sim::Faults faults;
    const char *line;  // the refusal, or the report line of an installation
    bool refused;
};

sim::Faults no_faults()
{
    return sim::Faults();
}

sim::Faults faults(bool no_select, bool no_f2, bool no_f3)
{
    sim::Faults f;
    f.select_registers_absent = no_select;
    f.ignores_f2 = no_f2;
    f.ignores_f3 = no_f3;
    return f;
}

const char IRQ7[] = "The Sound Blaster answered on IRQ 7; the settings say 5 "
                    "(BLASTER I, option -q).";

// The settings are the defaults (IRQ 5, DMA 1, no 16-bit channel) but for
// the arguments.
const CheckCase CASES[] = {
    {"IrqBySelect", sim::DSP_405, 7, 1, 5, {}, no_faults(), IRQ7, true},
    {"IrqByTestInterrupt", sim::DSP_302, 7, 1, 5, {}, no_faults(), IRQ7, true},
    // Registers reading FFh: the test interrupt instead.
    {"IrqSelectAbsent",
     sim::DSP_405,
     7,
     1,
     5,
     {},
     faults(true, false, false),
     IRQ7,
     true},
    // The channel sessions use, not the probe's 1.
    {"Dma8ByTransfer",
     sim::DSP_302,
     5,
     1,
     5,
     {"-d3"},
     no_faults(),
     "The Sound Blaster answered on DMA channel 1; the settings say 3 "
     "(BLASTER D, option -d).",
     true},
    {"Dma8ByTransferOther",
     sim::DSP_201,
     5,
     3,
     5,
     {},
     no_faults(),
     "The Sound Blaster answered on DMA channel 3; the settings say 1 "
     "(BLASTER D, option -d).",
     true},
    {"Dma8BySelect",
     sim::DSP_405,
     5,
     1,
     5,
     {"-d3"},
     no_faults(),
     "The Sound Blaster answered on DMA channel 1; the settings say 3 "
     "(BLASTER D, option -d).",
     true},
    {"Dma16BySelect",
     sim::DSP_405,
     5,
     1,
     5,
     {"-h7"},
     no_faults(),
     "The Sound Blaster answered on 16-bit DMA channel 5; the settings say 7 "
     "(BLASTER H, option -h).",
     true},
    {"Dma16ByTransfer",
     sim::DSP_405,
     5,
     1,
     6,
     {"-h5"},
     faults(true, false, false),
     "The Sound Blaster answered on 16-bit DMA channel 6; the settings say 5 "
     "(BLASTER H, option -h).",
     true},
    // Inconclusive: installed, with the one line.
    {"NoTestInterrupt",
     sim::DSP_302,
     5,
     1,
     5,
     {},
     faults(false, true, false),
     "Could not check the Sound Blaster's IRQ: it raised no test interrupt.",
     false},
    {"NoTestInterruptAtAll",
     sim::DSP_405,
     7,
     1,
     5,
     {"-h5"},
     faults(true, true, true),
     "Could not check the Sound Blaster's IRQ: it raised no test interrupt.",
     false},
    {"NoSixteenBitTestInterrupt",
     sim::DSP_405,
     5,
     1,
     5,
     {"-h5"},
     faults(true, false, true),
     "Could not check the Sound Blaster's 16-bit interrupt: it raised no test "
     "interrupt.",
     false},
};

void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name;
}

class CardCheck : public ::testing::TestWithParam<CheckCase> {};

}  // namespace

TEST_P(CardCheck, RefusesAMismatchAndInstallsWhenInconclusive)
{
    const CheckCase &c = GetParam();
    sim::Card card;
    card.version = c.version;
    card.irq = c.irq;
    card.dma8 = c.dma8;
    card.dma16 = c.dma16;
    sim::power_on(card);
    sim::set_faults(c.faults);
    std::vector<uint8_t> vectors(sim::memory(), sim::memory() + 1024);
    uint8_t masks[2] = {sim::pic_mask(0), sim::pic_mask(1)};
    sim::clear_console();

    sim::Outcome out = host::start(c.args);
    const std::string &text = sim::console();
    std::string line = std::string("-bit input/output.\n") + c.line + "\n";
    if (c.refused) {
        // The message stands after the version lines and ends the report.
        ASSERT_GE(text.size(), line.size()) << text;
        EXPECT_EQ(text.substr(text.size() - line.size()), line) << text;
        EXPECT_FALSE(out.resident);
        EXPECT_EQ(out.exit_code, 1);
        EXPECT_TRUE(std::equal(vectors.begin(), vectors.end(), sim::memory()));
        EXPECT_EQ(sim::pic_mask(0), masks[0]);
        EXPECT_EQ(sim::pic_mask(1), masks[1]);
        // The DSP at rest: nothing runs on, nothing is raised.
        sim::run(5000);
    } else {
        EXPECT_NE(text.find(line + "Successfully installed"), std::string::npos)
            << text;
        EXPECT_TRUE(out.resident);
        EXPECT_EQ(out.exit_code, 0);
    }
    EXPECT_TRUE(sim::hardware_complaints().empty())
        << sim::hardware_complaints()[0];
}

INSTANTIATE_TEST_SUITE_P(Driver, CardCheck, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<CheckCase> &p) {
                             return std::string(p.param.name);
                         });
