// The program started from the command line: what it prints, how it ends,
// which vector it takes.  Each start is a test of its own (one process, a
// freshly loaded program).
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "host/protocol.h"
#include "startup/startup.h"
#include "platform/sim/sim.h"
#include "sb/setup.h"
#include "tests/support/host.h"

namespace {

// The report a start prints with no BLASTER and no options, ending at the line that announces the
// card's initialization, so a row can append whichever outcome follows. It has to be defined above
// START_CASES: objects in one source file are constructed in order of definition, and the table's
// rows copy this text while they are built.
const std::string REPORT_DEFAULTS =
    "Correction Factor is set to 0.\n"
    "Sound Blaster is set to: IRQ5; Port 220h; DMA Channel 1.\n"
    "Not using any 16-bit DMA Channel.\n"
    "Not using TX keying.\n"
    "Transmitting using FM modulation.\n"
    "\nInitializing Sound Blaster ...\n";

// One row is a whole start: the simulated card, the environment and arguments handed to the
// driver, and the text and ending expected from them. A new behaviour is covered by adding a row;
// the test body needs no change.
struct StartCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits, without spaces.
    const char *name;
    sim::Card card;
    // Entries have the form NAME=value. The rows that leave the list empty and get as far as the
    // report expect IRQ 5, port 220h and DMA channel 1.
    std::vector<std::string> env;
    std::vector<std::string> args;
    std::string console;  // after the banner
    // Picks the branch of checks at the end of the test: hooked and kept in memory, or everything
    // put back.
    bool resident;
    // Zero does not imply a resident program: the help rows and the removal that finds nothing
    // also end with 0.
    int exit_code;
};

// Changes the version, the IRQ line and the 16-bit DMA channel of a default card and leaves its
// other settings alone. The CardElsewhere row therefore makes the two disagree from the other
// side, by naming port 240h in BLASTER.
sim::Card card(sim::DspVersion v, uint8_t irq = 5, uint8_t dma16 = 5)
{
    sim::Card c;
    c.version = v;
    c.irq = irq;
    c.dma16 = dma16;
    return c;
}

// What follows the report on a 4.05 card when no 16-bit channel is in use. Like the report, it
// must be constructed before the table that copies it.
const std::string INSTALLED_405 = "Sound blaster DSP version is 4.05.\n"
                                  "Using SB16 features.\n"
                                  "Not using 16-bit input/output.\n"
                                  "Successfully installed on IRQ FAh.\n";

// Rows differ from the defaults in as little as possible. CorrectionClamped expects 99999999999 to
// stop at 32767, the largest signed 16-bit value, and reuses the default report from after its
// first newline, since only the first line changes. OldDsp names channel 5 in the report but
// expects no 16-bit transfers, because its DSP is 3.02. HelpAmongOthers shows that one "-?"
// outweighs the valid options around it.
const StartCase START_CASES[] = {
    {"Defaults",
     card(sim::DSP_405),
     {},
     {},
     REPORT_DEFAULTS + "Sound blaster DSP version is 4.05.\n"
                       "Using SB16 features.\n"
                       "Not using 16-bit input/output.\n"
                       "Successfully installed on IRQ FAh.\n",
     true,
     0},
    {"SixteenBitKeyingAm",
     card(sim::DSP_405),
     {"BLASTER=A220 I5 D1 H5 T6"},
     {"-K3F8", "-a", "-C-120"},
     "Correction Factor is set to -120.\n"
     "Sound Blaster is set to: IRQ5; Port 220h; DMA Channel 1.\n"
     "Using 16-bit DMA Channel 5.\n"
     "Using TX keying on port 3F8h.\n"
     "Transmitting using AM modulation.\n"
     "\nInitializing Sound Blaster ...\n"
     "Sound blaster DSP version is 4.05.\n"
     "Using SB16 features.\n"
     "Using 16-bit input/output.\n"
     "Successfully installed on IRQ FAh.\n",
     true,
     0},
    {"CorrectionClamped",
     card(sim::DSP_405),
     {},
     {"-c99999999999"},
     "Correction Factor is set to 32767.\n" +
         REPORT_DEFAULTS.substr(REPORT_DEFAULTS.find('\n') + 1) + INSTALLED_405,
     true,
     0},
    {"OldDsp",
     card(sim::DSP_302, 7),
     {"BLASTER=A220 I7 D1 H5"},
     {},
     "Correction Factor is set to 0.\n"
     "Sound Blaster is set to: IRQ7; Port 220h; DMA Channel 1.\n"
     "Using 16-bit DMA Channel 5.\n"
     "Not using TX keying.\n"
     "Transmitting using FM modulation.\n"
     "\nInitializing Sound Blaster ...\n"
     "Sound blaster DSP version is 3.02.\n"
     "Not using SB16 features.\n"
     "Not using 16-bit input/output.\n"
     "Successfully installed on IRQ FAh.\n",
     true,
     0},
    // The highest 16-bit channel is used; -h8 turns BLASTER's channel off.
    {"SixteenBitChannelSeven",
     card(sim::DSP_405, 5, 7),
     {"BLASTER=A220 I5 D1 H7"},
     {},
     "Correction Factor is set to 0.\n"
     "Sound Blaster is set to: IRQ5; Port 220h; DMA Channel 1.\n"
     "Using 16-bit DMA Channel 7.\n"
     "Not using TX keying.\n"
     "Transmitting using FM modulation.\n"
     "\nInitializing Sound Blaster ...\n"
     "Sound blaster DSP version is 4.05.\n"
     "Using SB16 features.\n"
     "Using 16-bit input/output.\n"
     "Successfully installed on IRQ FAh.\n",
     true,
     0},
    {"NoSixteenBitChannelByOption",
     card(sim::DSP_405),
     {"BLASTER=A220 I5 D1 H5"},
     {"-h8"},
     REPORT_DEFAULTS + INSTALLED_405,
     true,
     0},
    {"NoCard",
     card(sim::DSP_NONE),
     {},
     {},
     REPORT_DEFAULTS + "Unable to initialize Sound Blaster.\n",
     false,
     1},
    // Before DSP 4.00 only high-speed transfers reach the driver's rate:
    // DSP 2.01 has them for output only, 2.00 not at all.
    {"Dsp201TransmitsOnly",
     card(sim::DSP_201),
     {},
     {},
     REPORT_DEFAULTS + "Sound blaster DSP version is 2.01.\n"
                       "Not using SB16 features.\n"
                       "Not using 16-bit input/output.\n"
                       "This Sound Blaster cannot receive: receiving needs DSP "
                       "3.00 or later.\n"
                       "Successfully installed on IRQ FAh.\n",
     true,
     0},
    {"Dsp200TooSlow",
     card(sim::DSP_200),
     {},
     {},
     REPORT_DEFAULTS + "Sound blaster DSP version is 2.00.\n"
                       "Not using SB16 features.\n"
                       "Not using 16-bit input/output.\n"
                       "This Sound Blaster is too slow for KAVIX: transmitting "
                       "needs DSP 2.01 or later, receiving DSP 3.00 or "
                       "later.\n",
     false,
     1},
    // A card that answers with a version too old for the driver.
    {"DspTooOld",
     card(sim::DSP_105),
     {},
     {},
     REPORT_DEFAULTS + "Unable to initialize Sound Blaster.\n",
     false,
     1},
    {"CardElsewhere",
     card(sim::DSP_405),
     {"BLASTER=A240 I5 D1"},
     {},
     "Correction Factor is set to 0.\n"
     "Sound Blaster is set to: IRQ5; Port 240h; DMA Channel 1.\n"
     "Not using any 16-bit DMA Channel.\n"
     "Not using TX keying.\n"
     "Transmitting using FM modulation.\n"
     "\nInitializing Sound Blaster ...\n"
     "Unable to initialize Sound Blaster.\n",
     false,
     1},
    {"Help", card(sim::DSP_405), {}, {"?"}, host::HELP, false, 0},
    {"DashHelp", card(sim::DSP_405), {}, {"-?"}, host::HELP, false, 0},
    {"HelpAmongOthers",
     card(sim::DSP_405),
     {},
     {"-k3f8", "-?", "-ifb"},
     host::HELP,
     false,
     0},
    {"SlashIsNoHelp",
     card(sim::DSP_405),
     {},
     {"/?"},
     REPORT_DEFAULTS + "Sound blaster DSP version is 4.05.\n"
                       "Using SB16 features.\n"
                       "Not using 16-bit input/output.\n"
                       "Successfully installed on IRQ FAh.\n",
     true,
     0},
    // Within the 126 characters of a DOS command line, an argument longer
    // than the scratch copy; a BLASTER value far longer than an item copy.
    {"OverlongArgumentAndBlaster",
     card(sim::DSP_405),
     {"BLASTER=A220 I5 D1 H5" + std::string(300, ' ') + "T6" +
      std::string(200, 'x')},
     {"-K3F8" + std::string(60, 'x'), "-c-120" + std::string(70, 'y')},
     "Correction Factor is set to -120.\n"
     "Sound Blaster is set to: IRQ5; Port 220h; DMA Channel 1.\n"
     "Using 16-bit DMA Channel 5.\n"
     "Using TX keying on port 3F8h.\n"
     "Transmitting using FM modulation.\n"
     "\nInitializing Sound Blaster ...\n"
     "Sound blaster DSP version is 4.05.\n"
     "Using SB16 features.\n"
     "Using 16-bit input/output.\n"
     "Successfully installed on IRQ FAh.\n",
     true,
     0},
    {"RemoveWithHelpButNothingResident",
     card(sim::DSP_405),
     {},
     {"-U", "?"},
     "\n\n\nKAVIX: TSR is not loaded so it cannot be uninstalled!\n",
     false,
     0},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing row would be shown as a dump of the structure's bytes.
void PrintTo(const StartCase &c, std::ostream *os)
{
    *os << c.name;
}

// Carries nothing but the parameter; there is no common setup, so the test has to power on the
// simulated machine itself.
class Start : public ::testing::TestWithParam<StartCase> {};

}  // namespace

// Takes the state of the machine before the start, runs the driver once with the row's card,
// arguments and environment, then compares the console, the outcome and the state afterwards.
TEST_P(Start, PrintsAndEndsAsExpected)
{
    const StartCase &c = GetParam();
    // Has to come before the vectors and masks are read, since they belong to the machine this
    // call sets up with the row's card.
    sim::power_on(c.card);
    farptr before = host::vector(KAVIX_HOST_VECTOR);
    std::vector<farptr> card_vectors;
    for (uint8_t v : {0x0D, 0x0F, 0x72})  // IRQ 5, 7, 10
        card_vectors.push_back(host::vector(v));
    uint8_t masks[2] = {sim::pic_mask(0), sim::pic_mask(1)};
    sim::Outcome out = host::start(c.args, c.env);
    // The whole console is compared, so an extra or missing line fails the row as much as a wrong
    // one.
    EXPECT_EQ(sim::console(), host::BANNER + c.console);
    EXPECT_EQ(out.resident, c.resident);
    EXPECT_EQ(out.exit_code, c.exit_code);
    if (c.resident) {
        EXPECT_TRUE(
            far_equal(host::vector(KAVIX_HOST_VECTOR), entry_mainproc()));
        // DOS keeps a block's control data in the paragraph just below it, so the program's block
        // is described at its PSP segment less 1. The word at offset 3 there is the block's size
        // in paragraphs, which must agree with the size the program asked to keep.
        uint16_t mcb = (uint16_t)(sim::driver_psp() - 1);
        EXPECT_EQ(out.kept_paragraphs, sim::peekw(mcb * 16u + 3));
    } else {
        // Nothing left pointing into the ended program.
        EXPECT_TRUE(far_equal(host::vector(KAVIX_HOST_VECTOR), before));
        EXPECT_TRUE(far_equal(host::vector(0x0D), card_vectors[0]));
        EXPECT_TRUE(far_equal(host::vector(0x0F), card_vectors[1]));
        EXPECT_TRUE(far_equal(host::vector(0x72), card_vectors[2]));
        // Equal masks mean that a start which ends has not left the card's line enabled, where an
        // interrupt would arrive with no handler for it.
        EXPECT_EQ(sim::pic_mask(0), masks[0]);
        EXPECT_EQ(sim::pic_mask(1), masks[1]);
        // The message takes element 0 of the list; that is in order because the streamed part is
        // evaluated only when the check fails, which is when the list has an element.
        EXPECT_TRUE(sim::hardware_complaints().empty())
            << sim::hardware_complaints()[0];
    }
}

// Makes one test of each row, named in the manner of Driver/Start.PrintsAndEndsAsExpected/NoCard,
// so a single row can be run with a filter.
INSTANTIATE_TEST_SUITE_P(Driver, Start, ::testing::ValuesIn(START_CASES),
                         [](const ::testing::TestParamInfo<StartCase> &p) {
                             return std::string(p.param.name);
                         });

namespace {

// One spelling of the interrupt option and the vector on which the driver must then be found.
struct VectorCase {
    const char *name;
    const char *arg;
    uint8_t vector;
};

// The value is read as hexadecimal, with or without 0x, and its low byte is used: 1FBh gives FBh.
// A value of zero, an empty one or one that is not hexadecimal falls back to the default vector.
// This differs from "-i100" in REFUSED_CASES, where the value is not zero but its low byte is, and
// interrupt 0 is refused.
const VectorCase VECTOR_CASES[] = {
    {"LowerCase", "-ifb", 0xFB},        {"UpperCase", "-IFB", 0xFB},
    {"LowByteOnly", "-I1FB", 0xFB},     {"Zero", "-I0", KAVIX_HOST_VECTOR},
    {"Empty", "-I", KAVIX_HOST_VECTOR}, {"NotHex", "-Ixyz", KAVIX_HOST_VECTOR},
    {"Hex0x", "-I0x60", 0x60},
};

void PrintTo(const VectorCase &c, std::ostream *os)
{
    *os << c.arg;
}

// Empty like Start; it exists so that the rows of VECTOR_CASES have a suite of their own.
class StartVector : public ::testing::TestWithParam<VectorCase> {};

}  // namespace

// Installs through the option, checks the message and the vector, then removes the driver again
// through that same vector.
TEST_P(StartVector, InstallsOnTheChosenInterrupt)
{
    const VectorCase &c = GetParam();
    sim::power_on();
    // Both vectors are read before the start, as the values to compare with later. In the rows
    // that fall back to the default they are the same vector.
    farptr fa = host::vector(KAVIX_HOST_VECTOR);
    farptr chosen = host::vector(c.vector);
    sim::Outcome out = host::start({c.arg});
    // Stops the test here on failure, because the removal below calls into a driver that must be
    // resident.
    ASSERT_TRUE(out.resident);
    char hex[8];
    // The driver prints the number in capitals without leading zeros, so the expected text is
    // formatted the same way.
    snprintf(hex, sizeof hex, "%X", c.vector);
    std::string line =
        std::string("Successfully installed on IRQ ") + hex + "h.\n";
    const std::string &con = sim::console();
    // Compares only the end of the console; the report above it is the business of the Start
    // tests.
    EXPECT_EQ(con.substr(con.size() - line.size()), line);
    EXPECT_TRUE(far_equal(host::vector(c.vector), entry_mainproc()));
    // With another vector chosen, the default one must keep its old content: the driver hooks the
    // chosen vector in its place, not both.
    if (c.vector != KAVIX_HOST_VECTOR) {
        EXPECT_TRUE(far_equal(host::vector(KAVIX_HOST_VECTOR), fa));
    }

    // Removal gives the chosen vector its old content back.
    host::call(KAVIX_FN_REMOVETSR, host::pattern(), c.vector);
    // Equality with the value saved before the start shows that the driver kept the old vector
    // while resident and wrote it back on removal.
    EXPECT_TRUE(far_equal(host::vector(c.vector), chosen));
}

INSTANTIATE_TEST_SUITE_P(Driver, StartVector, ::testing::ValuesIn(VECTOR_CASES),
                         [](const ::testing::TestParamInfo<VectorCase> &p) {
                             return std::string(p.param.name);
                         });

// Asking for another interrupt must not allow a second copy: the search finds the copy on the
// default vector whichever one the new start wants.
TEST(StartWithResident, ASecondStartIsRefusedWhateverTheInterrupt)
{
    // The empty string stands for a start without arguments; the check below keeps it from being
    // passed on as an empty argument.
    for (const char *arg : {"", "-I60"}) {
        // Each round needs a fresh machine, since the copy planted in the first round would
        // otherwise still be there in the second.
        sim::power_on();
        sim::clear_console();
        host::Resident *copy =
            host::plant_resident(KAVIX_HOST_VECTOR, 0x9000, "KAVIX");
        std::vector<std::string> args;
        if (*arg)
            args.push_back(arg);
        sim::Outcome out = host::start(args);
        EXPECT_EQ(sim::console(), std::string(host::BANNER) +
                                      "is already installed on IRQ FAh !\n")
            << arg;
        EXPECT_FALSE(out.resident);
        // Finding the copy in good order on its own vector ends with 0. The start that finds its
        // vector taken by another program ends with 1, as a later test shows.
        EXPECT_EQ(out.exit_code, 0);
        EXPECT_TRUE(far_equal(host::vector(KAVIX_HOST_VECTOR), copy->entry));
        // The refused start may ask the resident copy who it is, but must not ask it to remove
        // itself.
        EXPECT_EQ(copy->removals, 0);
    }
}

// Two starts on one machine: the first must reach the copy's removal function exactly once, and
// the second must then find nothing to remove.
TEST(StartWithResident, RemovalAsksTheResidentCopyThenFindsNone)
{
    sim::power_on();
    host::Resident *copy =
        host::plant_resident(KAVIX_HOST_VECTOR, 0x9000, "KAVIX");
    sim::Outcome out = host::start({"-u"});
    EXPECT_EQ(sim::console(), std::string(host::BANNER) +
                                  "\n\n\nKAVIX: Successfully removed from "
                                  "memory!\n");
    EXPECT_FALSE(out.resident);
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(copy->removals, 1);

    // Clears only the text, because the next comparison takes the whole console. The machine is
    // not powered on again, so the result of the first removal carries over to the second start.
    sim::clear_console();
    out = host::start({"-u"});
    EXPECT_EQ(sim::console(), std::string(host::BANNER) +
                                  "\n\n\nKAVIX: TSR is not loaded so it "
                                  "cannot be uninstalled!\n");
    EXPECT_EQ(out.exit_code, 0);
    // Still 1: the second start did not call the removed copy again.
    EXPECT_EQ(copy->removals, 1);
}

// The foreign driver sits on 60h and ours on FAh. The search stops at the lower vector, so both
// removal and installation are refused in the foreign driver's name although our own copy is
// present.
TEST(StartWithResident, TheLowestVectorWithTheSignatureWins)
{
    sim::power_on();
    host::Resident *foreign = host::plant_resident(0x60, 0x9100, "SSTVDRV");
    host::Resident *ours =
        host::plant_resident(KAVIX_HOST_VECTOR, 0x9000, "KAVIX");

    // The "?" checks precedence as well: together with -U it must not bring up the help text.
    sim::Outcome out = host::start({"-U", "?"});
    EXPECT_EQ(sim::console(),
              std::string(host::BANNER) +
                  "\n\n\nKAVIX: Cannot uninstall, another TSR called "
                  "'SSTVDRV' is present\n       on IRQ 60h.\n");
    EXPECT_EQ(out.exit_code, 0);
    // Neither program may be asked to leave: the first is not ours, and ours was not the one
    // found.
    EXPECT_EQ(foreign->removals, 0);
    EXPECT_EQ(ours->removals, 0);

    // The same machine goes on to a plain start, which must stop at the same foreign driver with
    // the wording for installation.
    sim::clear_console();
    out = host::start({});
    EXPECT_EQ(sim::console(), std::string(host::BANNER) +
                                  "Cannot install, another TSR called SSTVDRV\n"
                                  "      is already installed on IRQ 60h !\n");
    EXPECT_FALSE(out.resident);
    EXPECT_EQ(out.exit_code, 0);
}

// The name comes from another program, so its length is not under the driver's control. Of the 40
// characters only A to O, the first 15, may appear in the message.
TEST(StartWithResident, AForeignNameTooLongForTheBufferIsCut)
{
    sim::power_on();
    std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";  // 40
    host::plant_resident(0x60, 0x9100, name);
    host::start({"-U"});
    EXPECT_EQ(sim::console(),
              std::string(host::BANNER) +
                  "\n\n\nKAVIX: Cannot uninstall, another TSR called "
                  "'ABCDEFGHIJKLMNO' is present\n       on IRQ 60h.\n");
    // Index 15 holds the terminator after the 15 characters kept, so the name is still a proper C
    // string for the message that prints it.
    EXPECT_EQ(installedtsrname[15], 0);
}

TEST(StartWithResident, EachSearchReadsTheNameAfresh)
{
    // A shorter name after a longer one: what the first search left behind
    // must not stick to it, or our own copy would not be known as ours.
    sim::power_on();
    // The name begins with ours on purpose. If five letters were written over it without clearing
    // the rest, the buffer would still read "KAVIXTRA".
    host::plant_resident(0x60, 0x9100, "KAVIXTRA");
    // Called directly instead of through a start, so that the results it leaves in the global
    // variables can be read between the two searches.
    checkiftsrisinstalled();
    EXPECT_STREQ(installedtsrname, "KAVIXTRA");
    // A name that merely begins with ours does not count as this program.
    EXPECT_EQ(thistsrinstalled, 0);
    // 50h lies below 60h, so the second search meets this copy first even though the other driver
    // is still in place.
    host::plant_resident(0x50, 0x9200, "KAVIX");
    checkiftsrisinstalled();
    EXPECT_STREQ(installedtsrname, "KAVIX");
    EXPECT_EQ(installedtsrno, 0x50);
    EXPECT_EQ(thistsrinstalled, 1);
}

TEST(StartWithResident, ALongNameBeginningWithOursIsNotOurs)
{
    // Length byte 20 over "KAVIX" and zeros: the conversion alone would give
    // "KAVIX"; the length says it is another driver's name.
    sim::power_on();
    // The last argument sets the length byte: 5 letters and 15 zeros make 20 bytes. Converted to a
    // C string this prints as "KAVIX", so only the length tells the two apart.
    host::Resident *other =
        host::plant_resident(KAVIX_HOST_VECTOR, 0x9000,
                             std::string("KAVIX") + std::string(15, '\0'), 20);
    host::start({"-U"});
    EXPECT_EQ(sim::console(),
              std::string(host::BANNER) +
                  "\n\n\nKAVIX: Cannot uninstall, another TSR called "
                  "'KAVIX' is present\n       on IRQ FAh.\n");
    // The printed name equals ours, yet the removal function must not be called, because the
    // driver on the vector is a different one.
    EXPECT_EQ(other->removals, 0);
}

// DOS refusing to keep the program: the message, exit code 1, and nothing of
// the ended program left hooked (the host's vector and the card's).
TEST(StartRefusedByDos, SevereErrorLeavesNothingHooked)
{
    // The vectors must be saved after power on and before the start, when they still have the
    // contents the failed start has to restore.
    sim::power_on();
    const farptr host_before = host::vector(KAVIX_HOST_VECTOR);
    const farptr card_before = host::vector(0x0D);  // IRQ 5
    sim::Faults f;
    // Makes DOS turn down the request to stay resident. That request is the last step, so by then
    // the host's vector and the card have been set up and must be undone.
    f.keep_refused = true;
    sim::set_faults(f);
    sim::clear_console();
    sim::Outcome out = host::start();
    // The success line is expected before the error: it is printed before DOS is asked to keep the
    // program.
    const std::string tail =
        "Successfully installed on IRQ FAh.\n"
        "\n\n Severe error!, KAVIX could not be installed!\n";
    const std::string &text = sim::console();
    // Guards the subtraction below: the sizes are unsigned, so a console shorter than the expected
    // tail would wrap to a huge position.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_FALSE(out.resident);
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_TRUE(far_equal(host::vector(KAVIX_HOST_VECTOR), host_before));
    EXPECT_TRUE(far_equal(host::vector(0x0D), card_before));
    // Bit 5, 20h, is IRQ 5 in the first controller's mask, and a set bit means that the line is
    // disabled.
    EXPECT_TRUE(sim::pic_mask(0) & 0x20) << "card line left enabled";
}

namespace {

// A host interrupt the driver must not take: the vector's owner is named,
// the program ends with exit code 1 and leaves every vector, both
// controllers' masks and the memory as it found them.
struct RefusedCase {
    const char *name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    // The part after "Cannot install on ", without the newline; the test adds both.
    std::string message;
    bool keep_refused;  // DOS would not keep the program either
};

const RefusedCase REFUSED_CASES[] = {
    {"Dos", {"-i21"}, {}, "interrupt 21h: it belongs to DOS.", false},
    {"DosMultiplex", {"-i2f"}, {}, "interrupt 2Fh: it belongs to DOS.", false},
    {"Timer", {"-i08"}, {}, "interrupt 8h: it belongs to IRQ 0.", false},
    {"CardLine",
     {"-i0f"},
     {"BLASTER=A220 I7 D1 H5"},
     "interrupt Fh: it belongs to IRQ 7, the Sound Blaster's.",
     false},
    {"VideoBios",
     {"-i10"},
     {},
     "interrupt 10h: it belongs to the BIOS.",
     false},
    {"ClockAlarm",
     {"-i4a"},
     {},
     "interrupt 4Ah: it belongs to the BIOS.",
     false},
    {"LastOfBios",
     {"-i5F"},
     {},
     "interrupt 5Fh: it belongs to the BIOS.",
     false},
    {"Breakpoint",
     {"-i3"},
     {},
     "interrupt 3h: it belongs to the processor.",
     false},
    {"LowByteZero",
     {"-i100"},
     {},
     "interrupt 0h: it belongs to the processor.",
     false},
    {"SlaveLine", {"-i70"}, {}, "interrupt 70h: it belongs to IRQ 8.", false},
    // A card on line 2 raises line 9 (vector 71h); with DOS refusing to keep
    // the program, the exit used to give 71h the driver's own entry back.
    {"CardLineTwoKeepRefused",
     {"-i71", "-q2"},
     {},
     "interrupt 71h: it belongs to IRQ 9, the Sound Blaster's.",
     true},
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

class HostVectorRefused : public ::testing::TestWithParam<RefusedCase> {};

// Copies the whole interrupt table; the index in the result is the vector's number.
std::vector<farptr> all_vectors()
{
    std::vector<farptr> v;
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would not
    // end.
    for (int k = 0; k < 256; k++)
        v.push_back(host::vector((uint8_t)k));
    return v;
}

// Compares the machine with a state taken earlier. The caller must take that state after all its
// own planting and hooking and just before the start, or the test's own changes would count as the
// driver's.
void expect_untouched(const std::vector<farptr> &before, uint8_t mask0,
                      uint8_t mask1)
{
    for (int k = 0; k < 256; k++)
        EXPECT_TRUE(far_equal(host::vector((uint8_t)k), before[k]))
            << "vector " << std::hex << k;
    EXPECT_EQ(sim::pic_mask(0), mask0);
    EXPECT_EQ(sim::pic_mask(1), mask1);
    EXPECT_TRUE(sim::hardware_complaints().empty())
        << sim::hardware_complaints()[0];
}

}  // namespace

// Checks that a forbidden interrupt is refused before anything is hooked, with a single message
// and an unchanged machine.
TEST_P(HostVectorRefused, OneMessageExitCodeOneNothingHooked)
{
    const RefusedCase &c = GetParam();
    sim::power_on();
    sim::Faults f;
    // Where this is set, the row shows that the refusal comes first: the message about DOS not
    // keeping the program must not appear as well.
    f.keep_refused = c.keep_refused;
    sim::set_faults(f);
    std::vector<farptr> before = all_vectors();
    uint8_t mask0 = sim::pic_mask(0), mask1 = sim::pic_mask(1);
    sim::clear_console();
    sim::Outcome out = host::start(c.args, c.env);
    // The message follows the banner directly: the interrupt is judged before the status report is
    // printed.
    EXPECT_EQ(sim::console(), std::string(host::BANNER) + "Cannot install on " +
                                  c.message + "\n");
    EXPECT_FALSE(out.resident);
    EXPECT_EQ(out.exit_code, 1);
    expect_untouched(before, mask0, mask1);
}

INSTANTIATE_TEST_SUITE_P(Driver, HostVectorRefused,
                         ::testing::ValuesIn(REFUSED_CASES),
                         [](const ::testing::TestParamInfo<RefusedCase> &p) {
                             return std::string(p.param.name);
                         });

TEST(HostVectorInUse, AVectorAnotherProgramHoldsIsRefused)
{
    // Code with neither an IRET nor the signature at the vector's target.
    sim::power_on();
    farptr other = make_far(0x9300, 0x0010);
    // The first byte is STI, so the target does not look like the bare IRET of an unused vector,
    // although the handler does nothing else.
    const uint8_t code[] = {0xFB, 0xCF};  // STI, IRET
    // Counts the calls that reach the planted handler; the lambda holds a reference, so the
    // counter must live as long as the test.
    int calls = 0;
    sim::plant(
        other, [&calls](REGPACK &) { calls++; }, code, sizeof code);
    host::set_vector(0x61, other);
    // Taken after 61h was pointed at the other program, so that "untouched" includes this
    // program's hook.
    std::vector<farptr> before = all_vectors();
    uint8_t mask0 = sim::pic_mask(0), mask1 = sim::pic_mask(1);
    sim::clear_console();
    sim::Outcome out = host::start({"-i61"});
    EXPECT_EQ(sim::console(), std::string(host::BANNER) +
                                  "Cannot install on interrupt 61h: another "
                                  "program uses it.\n");
    EXPECT_FALSE(out.resident);
    EXPECT_EQ(out.exit_code, 1);
    expect_untouched(before, mask0, mask1);
    // The driver must tell that the vector is in use by looking at the code, not by calling it: an
    // unknown program's interrupt could do anything.
    EXPECT_EQ(calls, 0);
}

// The counterpart of the test above: a null vector, or one leading straight to an IRET, has no
// owner and may be taken.
TEST(HostVectorInUse, ANullOrIretVectorIsFree)
{
    for (bool null_vector : {true, false}) {
        sim::power_on();
        if (null_vector)
            host::set_vector(0x61, make_far(0, 0));
        // Otherwise the vector leads to the BIOS's IRET, as at power on.
        sim::Outcome out = host::start({"-i61"});
        EXPECT_TRUE(out.resident) << null_vector;
        EXPECT_TRUE(far_equal(host::vector(0x61), entry_mainproc()));
        // The call goes through 61h, because that is where this copy was installed and not on the
        // default vector.
        host::call(KAVIX_FN_REMOVETSR, host::pattern(), 0x61);
    }
}

namespace {

// A keying port where no serial port can be, or where none answers: the
// status report up to the keying line, one message naming the port, exit
// code 1, and nothing written anywhere (the timer at 40h, the card, the
// port itself), nothing resident.
struct KeyingRefusedCase {
    const char *name;
    const char *arg;
    // The hexadecimal digits as printed; the text is expected twice, in the report's keying line
    // and in the refusal.
    const char *port;
    const char *reason;
};

// A serial port takes eight addresses from its base. 21Ah is itself below the card, but 21Ah + 7 =
// 221h reaches into the ports from 220h on, so it is refused like 22Ch. 2F8h is a valid place, but
// this machine has no port added there.
const KeyingRefusedCase KEYING_REFUSED_CASES[] = {
    {"TimerChannel", "-k3C", "3C",
     "it is below 200h, among the system board's devices"},
    {"InsideTheCard", "-k22C", "22C",
     "it lies among the Sound Blaster's ports"},
    {"ReachingIntoTheCard", "-k21A", "21A",
     "it lies among the Sound Blaster's ports"},
    {"NoUart", "-k2F8", "2F8", "no serial port answers there"},
};

void PrintTo(const KeyingRefusedCase &c, std::ostream *os)
{
    *os << c.arg;
}

class KeyingPortRefused : public ::testing::TestWithParam<KeyingRefusedCase> {};

}  // namespace

// Unlike a refused interrupt, a refused port comes after part of the status report, so the
// expected text holds the report down to the keying line.
TEST_P(KeyingPortRefused, OneMessageExitCodeOneNothingWritten)
{
    const KeyingRefusedCase &c = GetParam();
    sim::power_on();
    std::vector<farptr> before = all_vectors();
    uint8_t mask0 = sim::pic_mask(0), mask1 = sim::pic_mask(1);
    sim::clear_console();
    // Emptied just before the start, so that the trace holds the driver's accesses and none made
    // earlier.
    sim::clear_port_trace();
    sim::Outcome out = host::start({c.arg});
    EXPECT_EQ(sim::console(),
              std::string(host::BANNER) +
                  "Correction Factor is set to 0.\n"
                  "Sound Blaster is set to: IRQ5; Port 220h; DMA Channel 1.\n"
                  "Not using any 16-bit DMA Channel.\n"
                  "Using TX keying on port " +
                  c.port + "h.\nCannot install with TX keying on port " +
                  c.port + "h: " + c.reason + ".\n");
    EXPECT_FALSE(out.resident);
    EXPECT_EQ(out.exit_code, 1);
    expect_untouched(before, mask0, mask1);
    // Reads are allowed, since looking for a serial port needs them; a single write to whatever
    // port fails the row.
    for (const sim::PortAccess &a : sim::port_trace())
        EXPECT_FALSE(a.write) << std::hex << a.port;
}

INSTANTIATE_TEST_SUITE_P(
    Driver, KeyingPortRefused, ::testing::ValuesIn(KEYING_REFUSED_CASES),
    [](const ::testing::TestParamInfo<KeyingRefusedCase> &p) {
        return std::string(p.param.name);
    });

// Covers both kinds of UART, since a test for presence that relied on the scratch register would
// turn an 8250 away.
TEST(KeyingPortAccepted, AUartWithOrWithoutScratchRegister)
{
    // An 8250 has no scratch register; a later UART's gets its value back.
    for (bool scratch : {true, false}) {
        sim::power_on();
        sim::add_serial_port(0x2F8, scratch);
        // 2FFh is the base plus 7, the scratch register's place. The value read back next is 5Ah
        // if the register exists and whatever the port yields if not, so one comparison after the
        // start serves both rounds.
        outportb(0x2FF, 0x5A);
        uint8_t held = inportb(0x2FF);
        sim::Outcome out = host::start({"-k2F8"});
        EXPECT_TRUE(out.resident) << scratch;
        EXPECT_EQ(inportb(0x2FF), held) << scratch;
        host::call(KAVIX_FN_REMOVETSR);
    }
}

namespace {

// A resident copy of this program as DOS holds it: a program block of its
// own at `segment`, the entry (jump and signature) and the card's handler
// at the offsets this program has them, its host vector's number and the
// line its handler is on in its block at the offsets of this program's.
struct Copy {
    uint16_t segment;
    farptr entry, handler;
    // Counted by the planted entry each time it is called with the removal function.
    int removals = 0;
};

// Builds a copy that can be recognised in two ways: through its host vector, by the signature and
// the name, and through its memory block, by data at this program's own offsets. The vectors are
// set last, once everything they lead to is in place. The pointer returned stays valid to the end
// of the process.
Copy *plant_copy(uint16_t segment, uint8_t host_vector, uint8_t line)
{
    // Static because the planted entry keeps a pointer to its element and is called long after
    // this function has returned; a deque does not move its elements when one is added at the end.
    static std::deque<Copy> copies;  // stable addresses
    copies.push_back(Copy{segment, make_far(segment, entry_mainproc().off),
                          make_far(segment, entry_inthandler().off)});
    Copy *c = &copies.back();
    sim::claim_program_block(segment, 0x0C00);
    // The initializer puts the jump first and the signature's length after it; the loop below then
    // lays the signature itself at its offset. Bytes not set by either are zero.
    uint8_t head[KAVIX_ENTRY_HEAD_BYTES] = {KAVIX_ENTRY_JUMP,
                                            KAVIX_SIGNATURE_BYTES};
    for (int k = 0; k < KAVIX_SIGNATURE_BYTES; k++)
        head[KAVIX_SIGNATURE_OFFSET + k] = (uint8_t)kavix_signature[k];
    // The offset this program uses for its name, combined with the copy's segment: both are the
    // same program, so only the segment differs.
    farptr name = make_far(segment, far_from_near(ptsrname).off);
    // Seven bytes: the length 5, the five letters and a terminator.
    sim::poke_bytes(far_linear(name), "\5KAVIX", 7);
    sim::plant(
        c->entry,
        [c, name](REGPACK &r) {
            // The function number arrives in AH, the high byte of AX.
            if ((uint8_t)(r.r_ax >> 8) == KAVIX_FN_INITFUNC) {
                // The answer to the identification call: the agreed value in AX and the name's
                // address in ES:DI, with its segment in BX too.
                r.r_ax = KAVIX_INITFUNC_AX;
                r.r_es = r.r_bx = name.seg;
                r.r_di = name.off;
            } else if ((uint8_t)(r.r_ax >> 8) == KAVIX_FN_REMOVETSR) {
                // Only counts. The vectors and the block stay as they are, so a test can tell from
                // this number alone that the copy was asked to leave.
                c->removals++;
            }
        },
        head, sizeof head);
    // Does nothing; the handler is needed only as an address for the card's vector to lead to.
    sim::plant(c->handler, [](REGPACK &) {});
    // The copy's own note of its host vector, which still names the right one after another
    // program has taken that vector.
    sim::pokeb(far_linear(make_far(segment, far_from_near(&oldintno).off)),
               host_vector);
    sim::pokeb(
        far_linear(make_far(segment, far_from_near(&irq_hooked_vector).off)),
        line);
    host::set_vector(host_vector, c->entry);
    // IRQ_UNHOOKED is a marker and not a vector, so it is recorded in the copy but must not be
    // used to set one.
    if (line != IRQ_UNHOOKED)
        host::set_vector(line, c->handler);
    return c;
}

// A program loaded after the copy that takes a vector without chaining.
void hook_over(uint8_t vector)
{
    // This code carries no signature, so once a vector leads here the copy can no longer be
    // recognised through it.
    farptr other = make_far(0x9800, 0x0010);
    const uint8_t code[] = {0xFB, 0xCF};  // STI, IRET
    sim::plant(
        other, [](REGPACK &) {}, code, sizeof code);
    host::set_vector(vector, other);
}

struct RemovalCase {
    const char *name;
    uint8_t host_vector;
    // A vector number despite the name: 0Dh stands for IRQ 5 and 71h for IRQ 9.
    uint8_t line;      // the copy's handler is on it; IRQ_UNHOOKED: on none
    // An int so that -1 can mean that no vector was taken over; every value from 0 to 255 is a
    // possible vector.
    int hooked;        // the vector another program took over after the copy
    std::string tail;  // after "KAVIX: "
    int exit_code;
};

const std::string REMOVED = "Successfully removed from memory!\n";
// Builds the refusal's text for a vector given as the driver prints it, without a leading zero:
// "D" for 0Dh.
std::string refused(const char *vector)
{
    return std::string("Cannot uninstall, another program has hooked "
                       "interrupt ") +
           vector + "h\n       since; remove that program first.\n";
}

// Removal is expected only in the first two rows, where each vector the copy took still leads to
// it. In the others one vector leads elsewhere, and the message must name that one, be it the
// card's or the host's.
const RemovalCase REMOVAL_CASES[] = {
    {"BothVectorsOurs", KAVIX_HOST_VECTOR, 0x0D, -1, REMOVED, 0},
    {"HandlerOnNoLine", KAVIX_HOST_VECTOR, IRQ_UNHOOKED, -1, REMOVED, 0},
    {"CardLineHookedOver", KAVIX_HOST_VECTOR, 0x0D, 0x0D, refused("D"), 1},
    {"SlaveLineHookedOver", KAVIX_HOST_VECTOR, 0x71, 0x71, refused("71"), 1},
    {"HostVectorTakenOver", KAVIX_HOST_VECTOR, 0x0D, KAVIX_HOST_VECTOR,
     refused("FA"), 1},
    {"ChosenHostVectorTakenOver", 0x60, IRQ_UNHOOKED, 0x60, refused("60"), 1},
};

void PrintTo(const RemovalCase &c, std::ostream *os)
{
    *os << c.name;
}

class RemovalAmongOthers : public ::testing::TestWithParam<RemovalCase> {};

}  // namespace

// KAVIX -U with a copy resident: removed while its vectors are its own;
// refused with the vector's name, exit code 1 and nothing changed (vectors,
// masks, the copy's block, ports, the copy not called) once another program
// took one.
TEST_P(RemovalAmongOthers, RemovesOnlyWhatStillLeadsToTheCopy)
{
    const RemovalCase &c = GetParam();
    sim::power_on();
    Copy *copy = plant_copy(0x9000, c.host_vector, c.line);
    // Must follow the planting, which sets the same vectors and would otherwise put the copy's
    // address back over the other program's.
    if (c.hooked >= 0)
        hook_over((uint8_t)c.hooked);
    // Includes the other program's hook, which a refused removal has to leave standing.
    std::vector<farptr> before = all_vectors();
    uint8_t mask0 = sim::pic_mask(0), mask1 = sim::pic_mask(1);
    sim::clear_console();
    sim::clear_port_trace();
    sim::Outcome out = host::start({"-u"});
    EXPECT_EQ(sim::console(),
              std::string(host::BANNER) + "\n\n\nKAVIX: " + c.tail);
    EXPECT_FALSE(out.resident);
    EXPECT_EQ(out.exit_code, c.exit_code);
    // On refusal the copy is not even asked: taking it away would leave the other program's place
    // in the chain over freed memory or an outdated vector.
    EXPECT_EQ(copy->removals, c.exit_code == 0 ? 1 : 0);
    // The unchanged state is demanded for refusals only; after a removal the count above is the
    // evidence.
    if (c.exit_code != 0) {
        expect_untouched(before, mask0, mask1);
        // Segment 9000h shifted left by 4 is the linear address 90000h, the start of the copy's
        // block, which must still be allocated.
        EXPECT_FALSE(sim::in_free_memory(0x9000u << 4));  // the copy's
        // Not even a read is allowed here: the refusal has to be decided from memory alone.
        EXPECT_TRUE(sim::port_trace().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Driver, RemovalAmongOthers,
                         ::testing::ValuesIn(REMOVAL_CASES),
                         [](const ::testing::TestParamInfo<RemovalCase> &p) {
                             return std::string(p.param.name);
                         });

// A copy whose host vector another program took over is found by its block,
// and a plain start then installs nothing: one message, exit code 1.
TEST(StartWithResident, ACopyWhoseVectorWasTakenIsFoundAndNotInstalledOver)
{
    sim::power_on();
    Copy *copy = plant_copy(0x9000, KAVIX_HOST_VECTOR, 0x0D);
    hook_over(KAVIX_HOST_VECTOR);
    // Run by itself first, to see in the global variables that the copy is found as ours and with
    // the vector recorded in its block, although that vector now leads to the other program.
    checkiftsrisinstalled();
    EXPECT_EQ(tsralreadyinstalled, 1);
    EXPECT_EQ(thistsrinstalled, 1);
    EXPECT_EQ(installedtsrno, KAVIX_HOST_VECTOR);

    // Taken after the direct search, so the comparison covers the start alone.
    std::vector<farptr> before = all_vectors();
    uint8_t mask0 = sim::pic_mask(0), mask1 = sim::pic_mask(1);
    sim::clear_console();
    sim::clear_port_trace();
    sim::Outcome out = host::start({});
    EXPECT_EQ(sim::console(),
              std::string(host::BANNER) +
                  "is already resident, but its interrupt FAh now belongs\n"
                  "      to another program !\n");
    EXPECT_FALSE(out.resident);
    // Ends with 1, because the resident copy can no longer be reached through its interrupt and
    // this start did not replace it.
    EXPECT_EQ(out.exit_code, 1);
    expect_untouched(before, mask0, mask1);
    EXPECT_FALSE(sim::in_free_memory(0x9000u << 4));  // the copy's block
    EXPECT_TRUE(sim::port_trace().empty());
    EXPECT_EQ(copy->removals, 0);
}
