// The install under a V86 memory manager: a driver in upper memory without
// VDS, or one whose regions lock nowhere, is refused with one message and
// exit code 1; real mode, conventional memory without VDS, and upper memory
// with VDS install, the install's locks given back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim.h"
#include "startup/seam.h"
#include "tests/support/host.h"

namespace {

const uint32_t HIGH_STORAGE = 0xD40B0;  // KAVIX loaded high at D00Bh

const char NO_VDS[] =
    "KAVIX is in upper memory, and the memory manager offers no Virtual DMA "
    "Services.\n";
const char NO_LOCK[] =
    "The memory manager cannot lock KAVIX's sound buffer for the card's "
    "DMA.\n";
const char LOAD_LOW[] = "Load KAVIX low (without LH or LOADHIGH), or give the "
                        "memory manager VDS.\n";

enum Manager { NONE, NO_VDS_MANAGER, WITH_VDS, WITH_VDS_SCATTERED };

struct InstallCase {
    const char *name;
    Manager manager;
    bool high;
    std::vector<std::string> args;
    const char *refusal;  // null: installs
    int locks;            // at the install
};

const InstallCase CASES[] = {
    // Real mode (DOSBox): upper memory is where it says.
    {"RealModeHigh", NONE, true, {}, nullptr, 0},
    {"NoVdsLow", NO_VDS_MANAGER, false, {}, nullptr, 0},
    {"NoVdsHigh", NO_VDS_MANAGER, true, {}, NO_VDS, 0},
    {"VdsHigh", WITH_VDS, true, {}, nullptr, 2},
    {"VdsHighSixteen", WITH_VDS, true, {"-h5"}, nullptr, 2},
    // No two pages adjacent: the 16-bit regions (6000 bytes) span two pages
    // wherever they lie.  (An 8-bit one, 3000 bytes, fits inside one page at
    // some placement of the storage and always locks.)
    {"VdsLocksNowhereSixteen", WITH_VDS_SCATTERED, true, {"-h5"}, NO_LOCK, 0},
};

sim::memory_manager manager(Manager m)
{
    sim::memory_manager v = sim::loaded_high_manager();
    if (m == NONE)
        return sim::memory_manager();
    v.vds = m != NO_VDS_MANAGER;
    if (m == WITH_VDS_SCATTERED)
        for (uint32_t k = 0; k < sim::UMB_PAGES; k++)
            v.umb_physical[k] =
                0x200000 + (sim::UMB_PAGES - 1 - k) * 2 * sim::V86_PAGE;
    return v;
}

void PrintTo(const InstallCase &c, std::ostream *os)
{
    *os << c.name;
}

class LoadHighInstall : public ::testing::TestWithParam<InstallCase> {
protected:
    void SetUp() override
    {
        sim::power_on();
        low_storage = far_linear(far_from_near(mem_8));
    }
    void TearDown() override { sim::place_storage(low_storage); }
    uint32_t low_storage = 0;
};

}  // namespace

TEST_P(LoadHighInstall, RefusesWhatTheCardsDmaCannotReach)
{
    const InstallCase &c = GetParam();
    sim::power_on();
    if (c.high)
        sim::place_storage(HIGH_STORAGE);
    sim::set_memory_manager(manager(c.manager));
    std::vector<uint8_t> vectors(sim::memory(), sim::memory() + 1024);
    sim::clear_console();

    sim::Outcome out = host::start(c.args);
    const std::string &text = sim::console();
    if (c.refusal) {
        // The message ends the report, after the version lines.
        std::string message =
            std::string("-bit input/output.\n") + c.refusal + LOAD_LOW;
        ASSERT_GE(text.size(), message.size()) << text;
        EXPECT_EQ(text.substr(text.size() - message.size()), message) << text;
        EXPECT_FALSE(out.resident);
        EXPECT_EQ(out.exit_code, 1);
        EXPECT_TRUE(std::equal(vectors.begin(), vectors.end(), sim::memory()));
    } else {
        EXPECT_NE(text.find("Successfully installed"), std::string::npos)
            << text;
        EXPECT_TRUE(out.resident);
        EXPECT_EQ(out.exit_code, 0);
    }
    EXPECT_EQ(sim::vds().locks, c.locks);
    EXPECT_EQ(sim::vds().locks_held, 0);
    for (int ch = 0; ch < 8; ch++)
        EXPECT_EQ(sim::vds().translation_off[ch], 0) << ch;
    EXPECT_EQ(sim::vds().bounce_uses, 0);
    EXPECT_TRUE(sim::hardware_complaints().empty())
        << sim::hardware_complaints()[0];
}

INSTANTIATE_TEST_SUITE_P(Driver, LoadHighInstall, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<InstallCase> &p) {
                             return std::string(p.param.name);
                         });
