// KVCHECK in the simulated PC: the rate it measures against the PC's timer
// for cards whose crystals run off, the -c it prints for each width, and
// its failures (no card, a wrong IRQ or DMA channel): each bounded, with
// its exit code, and the card reset, every vector and mask as found.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check/kvcheck.h"
#include "platform/sim/sim.h"

namespace {

const char BLASTER16[] = "BLASTER=A220 I5 D1 H5 T6";

struct machine_state {
    std::vector<uint8_t> vectors;
    uint8_t masks[2];
};

machine_state as_found()
{
    machine_state s;
    s.vectors.assign(sim::memory(), sim::memory() + 1024);
    s.masks[0] = sim::pic_mask(0);
    s.masks[1] = sim::pic_mask(1);
    return s;
}

// Everything as KVCHECK found it, the card idle and nothing complained of.
void expect_left_as_found(const machine_state &before,
                          bool unacknowledged = false)
{
    EXPECT_TRUE(std::equal(before.vectors.begin(), before.vectors.end(),
                           sim::memory()));
    EXPECT_EQ(sim::pic_mask(0), before.masks[0]);
    EXPECT_EQ(sim::pic_mask(1), before.masks[1]);
    EXPECT_EQ(sim::card_rate(), 0u);  // no transfer runs on
    sim::clear_played();
    sim::run(5000);
    EXPECT_TRUE(sim::played8().empty() && sim::played16().empty());
    std::vector<std::string> complaints = sim::hardware_complaints();
    if (unacknowledged)
        complaints.erase(std::remove_if(complaints.begin(), complaints.end(),
                                        [](const std::string &s) {
                                            return s.find("not acknowledged") !=
                                                   std::string::npos;
                                        }),
                         complaints.end());
    EXPECT_TRUE(complaints.empty()) << complaints[0];
}

sim::Outcome run_kvcheck(const sim::Card &card, const sim::Faults &faults,
                         const std::vector<std::string> &args,
                         const std::vector<std::string> &env,
                         machine_state *before)
{
    sim::power_on(card);
    sim::set_faults(faults);
    *before = as_found();
    sim::clear_console();
    return sim::run_program(kvcheck_main, args, env);
}

// The rate and its bound as the line "N-bit rate: R Hz +- E Hz" gives them.
bool printed_rate(const std::string &text, int bits, double *hz, double *error)
{
    std::string key = std::to_string(bits) + "-bit rate: ";
    size_t at = text.find(key);
    if (at == std::string::npos)
        return false;
    return sscanf(text.c_str() + at + key.size(), "%lf Hz +- %lf Hz", hz,
                  error) == 2;
}

struct rate_case {
    const char *name;
    sim::DspVersion version;
    double crystal_hz;  // what the card's 43200 Hz really is
    double nominal_hz;  // the rate the card's commands give, crystal exact
    std::vector<std::string> env;
    const char *line16;  // the -c line of each width, or null: not measured
    const char *line8;
};

// KAVIX's rate with no correction is 43210.4 Hz for 16-bit transfers and
// 43388.2 Hz for 8-bit ones; -c is the difference in tenths of Hz.
const rate_case RATES[] = {
    {"Sixteen",
     sim::DSP_405,
     43215.3,
     43200.0,
     {BLASTER16},
     "For 16-bit transfers use: KAVIX -c49\n",
     "For 8-bit transfers use: KAVIX -c-1729 -h8\n"},
    {"EightOnAFourCard",
     sim::DSP_405,
     43400.0,
     43200.0,
     {},
     nullptr,
     "For 8-bit transfers use: KAVIX -c118 -h8\n"},
    {"ExactCrystal",
     sim::DSP_405,
     43200.0,
     43200.0,
     {BLASTER16},
     "For 16-bit transfers use: KAVIX -c-104\n",
     "For 8-bit transfers use: KAVIX -c-1882 -h8\n"},
    // Before DSP 4.00 the rate is a time constant's, 1 000 000 / 23 Hz,
    // which the simulated card runs at in whole Hz.
    {"HighSpeed",
     sim::DSP_302,
     43200.0,
     43478.0,
     {},
     nullptr,
     "For 8-bit transfers use: KAVIX -c898\n"},
    {"TransmitOnly",
     sim::DSP_201,
     43215.3,
     43478.0,
     {},
     nullptr,
     "For 8-bit transfers use: KAVIX -c1052\n"},
};

void PrintTo(const rate_case &c, std::ostream *os)
{
    *os << c.name;
}

class rate_test : public ::testing::TestWithParam<rate_case> {};

}  // namespace

TEST_P(rate_test, MeasuresTheRateAndPrintsTheExactCorrection)
{
    const rate_case &c = GetParam();
    sim::Card card;
    card.version = c.version;
    sim::Faults faults;
    faults.crystal = c.crystal_hz / 43200.0;
    machine_state before;
    sim::Outcome out = run_kvcheck(card, faults, {}, c.env, &before);
    const std::string &text = sim::console();
    EXPECT_EQ(out.exit_code, KVCHECK_PASSED) << text;
    EXPECT_FALSE(out.resident);
    double true_hz = c.nominal_hz * (c.crystal_hz / 43200.0);
    const char *lines[2] = {c.line16, c.line8};
    for (int w = 0; w < 2; w++) {
        int bits = w == 0 ? 16 : 8;
        double hz = 0, error = 0;
        bool measured = printed_rate(text, bits, &hz, &error);
        EXPECT_EQ(measured, lines[w] != nullptr) << bits << "\n" << text;
        if (!lines[w])
            continue;
        EXPECT_NE(text.find(lines[w]), std::string::npos) << text;
        // Within its printed bound, and that bound tight enough for -c.
        EXPECT_LE(std::abs(hz - true_hz), error) << bits << "\n" << text;
        EXPECT_LT(error, 0.1) << text;
    }
    EXPECT_NE(text.find("typically within 100 ppm"), std::string::npos);
    // The simulated PC's timer stands still while code runs: the speed of
    // every mode is reported as not timed, and the run still passes.
    size_t untimed = 0;
    for (size_t at = text.find("not timed: the PC's timer stands still");
         at != std::string::npos;
         at = text.find("not timed: the PC's timer stands still", at + 1))
        untimed++;
    EXPECT_EQ(untimed, 8u) << text;
    bool receives = c.version >= sim::DSP_302;
    EXPECT_EQ(text.find("This card cannot receive") == std::string::npos,
              receives)
        << text;
    expect_left_as_found(before);
}

INSTANTIATE_TEST_SUITE_P(Cards, rate_test, ::testing::ValuesIn(RATES),
                         [](const ::testing::TestParamInfo<rate_case> &p) {
                             return std::string(p.param.name);
                         });

namespace {

struct failure_case {
    const char *name;
    sim::DspVersion version;
    uint8_t irq, dma8;  // as the card is set up
    sim::Faults faults;
    std::vector<std::string> args;
    const char *message;  // the line that names the failing check
    // The card's blocks went to another line, unacknowledged: the complaint
    // is the fault's, not KVCHECK's.
    bool unacknowledged;
};

sim::Faults clone_without_checks()
{
    // Neither the select registers nor the test interrupt answer: the
    // install's check is inconclusive, the transfer shows the wrong line.
    sim::Faults f;
    f.select_registers_absent = true;
    f.ignores_f2 = true;
    f.ignores_f3 = true;
    return f;
}

const failure_case FAILURES[] = {
    {"NoCard",
     sim::DSP_NONE,
     5,
     1,
     {},
     {},
     "Unable to initialize Sound Blaster.\nKVCHECK: FAILED: the card: no "
     "Sound Blaster answers at the port (BLASTER A, option -p).\n",
     false},
    {"TooOld",
     sim::DSP_105,
     5,
     1,
     {},
     {},
     "KVCHECK: FAILED: the card: KAVIX needs DSP version 2.01 or later.\n",
     false},
    {"WrongIrq",
     sim::DSP_405,
     7,
     1,
     {},
     {},
     "The Sound Blaster answered on IRQ 7; the settings say 5 (BLASTER I, "
     "option -q).\nKVCHECK: FAILED: the card's IRQ or DMA channel (see "
     "above).\n",
     false},
    {"WrongDma",
     sim::DSP_302,
     5,
     1,
     {},
     {"-d3"},
     "The Sound Blaster answered on DMA channel 1; the settings say 3 "
     "(BLASTER D, option -d).\nKVCHECK: FAILED: the card's IRQ or DMA "
     "channel (see above).\n",
     false},
    {"WrongIrqUnchecked",
     sim::DSP_405,
     7,
     1,
     clone_without_checks(),
     {},
     "The 8-bit transfer did not run: no block interrupts came.\nKVCHECK: "
     "FAILED: the card's transfer (its IRQ or DMA channel).\n",
     true},
};

void PrintTo(const failure_case &c, std::ostream *os)
{
    *os << c.name;
}

class failure_test : public ::testing::TestWithParam<failure_case> {};

}  // namespace

TEST_P(failure_test, NamesTheFailedCheckAndLeavesEverythingAsFound)
{
    const failure_case &c = GetParam();
    sim::Card card;
    card.version = c.version;
    card.irq = c.irq;
    card.dma8 = c.dma8;
    machine_state before;
    sim::Outcome out = run_kvcheck(card, c.faults, c.args, {}, &before);
    const std::string &text = sim::console();
    EXPECT_EQ(out.exit_code, KVCHECK_FAILED) << text;
    EXPECT_FALSE(out.resident);
    std::string tail = c.message;
    ASSERT_GE(text.size(), tail.size()) << text;
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    // Bounded: a few seconds of the machine's time at most (power on
    // starts its clock).
    EXPECT_LT(sim::now(), 5u * 43200) << text;
    expect_left_as_found(before, c.unacknowledged);
}

INSTANTIATE_TEST_SUITE_P(Checks, failure_test, ::testing::ValuesIn(FAILURES),
                         [](const ::testing::TestParamInfo<failure_case> &p) {
                             return std::string(p.param.name);
                         });

TEST(kvcheck_options, TakesTheMeasuredTimeAndRefusesOthers)
{
    struct {
        std::vector<std::string> args;
        int exit_code;
        double seconds;  // measured, when it ran
    } cases[] = {
        {{"-t2"}, KVCHECK_PASSED, 2},
        {{"-T", "3"}, KVCHECK_PASSED, 3},
        {{"-t0"}, KVCHECK_USAGE, 0},
        {{"-t3601"}, KVCHECK_USAGE, 0},
        {{"-t99999999999999999999"}, KVCHECK_USAGE, 0},
        {{"-t2x"}, KVCHECK_USAGE, 0},
        {{"-t"}, KVCHECK_USAGE, 0},
    };
    for (const auto &c : cases) {
        machine_state before;
        sim::Outcome out =
            run_kvcheck(sim::Card(), sim::Faults(), c.args, {}, &before);
        const std::string &text = sim::console();
        EXPECT_EQ(out.exit_code, c.exit_code) << c.args[0] << "\n" << text;
        if (c.exit_code == KVCHECK_USAGE) {
            EXPECT_NE(text.find("-t takes whole seconds from 1 to 3600"),
                      std::string::npos);
            continue;
        }
        double seconds = 0;
        size_t at = text.find(" samples in ");
        ASSERT_NE(at, std::string::npos) << text;
        sscanf(text.c_str() + at, " samples in %lf s", &seconds);
        // A tick more at most: the measurement ends on one.
        EXPECT_GE(seconds, c.seconds - 0.06) << text;
        EXPECT_LE(seconds, c.seconds + 0.06) << text;
        expect_left_as_found(before);
    }
}

namespace {

struct level_case {
    const char *name;
    sim::DspVersion version;
    std::vector<std::string> env;
    double amplitude;   // of a 1900 Hz tone at the input; 0: silence
    const char *lines;  // what the level report ends with
};

const level_case LEVELS[] = {
    {"QuadratureInside",
     sim::DSP_405,
     {BLASTER16},
     1000,
     "Peak 1000 (-30.3 dBFS), RMS 707 (-33.3 dBFS).\nInside the window of "
     "the quadrature FM (16-bit) demodulator (peak -33 to -27 dBFS).\n"},
    {"QuadratureLoud",
     sim::DSP_405,
     {BLASTER16},
     10000,
     "Peak 10000 (-10.3 dBFS), RMS 7071 (-13.3 dBFS).\nOutside the window "
     "of the quadrature FM (16-bit) demodulator (peak -33 to -27 dBFS):\n"
     "lower the mixer's input gain by 20 dB.\n"},
    {"ZeroCrossingInside",
     sim::DSP_405,
     {},
     16000,
     "Inside the window of the zero-crossing FM (8-bit) demodulator (peak -9 "
     "to -1 dBFS).\n"},
    {"ZeroCrossingQuiet",
     sim::DSP_302,
     {},
     1000,
     "Outside the window of the zero-crossing FM (8-bit) demodulator (peak "
     "-9 to -1 dBFS):\nraise the mixer's input gain by 26 dB.\n"},
    {"Silence",
     sim::DSP_405,
     {BLASTER16},
     0,
     "The input is silent: is the radio connected, and the mixer's input "
     "on?\n"},
    {"CannotReceive",
     sim::DSP_201,
     {},
     1000,
     "This card cannot receive at KAVIX's rate: no input level.\n"},
};

void PrintTo(const level_case &c, std::ostream *os)
{
    *os << c.name;
}

class level_test : public ::testing::TestWithParam<level_case> {};

}  // namespace

TEST_P(level_test, ReportsTheLevelAgainstTheDemodulatorsWindow)
{
    const level_case &c = GetParam();
    sim::Card card;
    card.version = c.version;
    sim::power_on(card);
    machine_state before = as_found();
    double amplitude = c.amplitude;
    sim::set_input([amplitude](uint64_t n) {
        return (int16_t)(amplitude *
                         sin(2 * M_PI * 1900.0 * (double)n / 43200.0));
    });
    sim::clear_console();
    sim::Outcome out = sim::run_program(kvcheck_main, {"-t1"}, c.env);
    const std::string &text = sim::console();
    // Information only: the run passes whatever the level.
    EXPECT_EQ(out.exit_code, KVCHECK_PASSED) << text;
    std::string tail = c.lines;
    ASSERT_GE(text.size(), tail.size()) << text;
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    expect_left_as_found(before);
}

INSTANTIATE_TEST_SUITE_P(Inputs, level_test, ::testing::ValuesIn(LEVELS),
                         [](const ::testing::TestParamInfo<level_case> &p) {
                             return std::string(p.param.name);
                         });
