// Sessions of a driver loaded high under a V86 memory manager with VDS: the
// DMA controller is given the physical address of a locked region, the
// manager's bounce buffer is never used, and every way a transfer ends
// gives the lock and the translation back.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "config/settings.h"
#include "host/protocol.h"
#include "platform/sim/sim.h"
#include "sb/buffers.h"
#include "sb/setup.h"
#include "session/session.h"
#include "signal/queue.h"
#include "startup/status.h"
#include "tests/support/host.h"

namespace {

// KAVIX loaded high at D00Bh: its storage at D00B:4000.
const uint32_t HIGH_STORAGE = 0xD40B0;
const uint32_t PAGE = sim::V86_PAGE;

uint32_t page_index(uint32_t linear)
{
    return (linear - sim::UMB_FIRST) / PAGE;
}

// Physical page each upper-memory page is mapped to: contiguous from
// 110000h on but for pages moved to `moved_to` from `first_moved` to the
// last page before `last_moved` (exclusive), one after another.
sim::memory_manager manager_moving(uint32_t first_moved, uint32_t last_moved,
                                   uint32_t moved_to)
{
    sim::memory_manager m = sim::loaded_high_manager();
    for (uint32_t p = page_index(first_moved); p < page_index(last_moved); p++)
        m.umb_physical[p] = moved_to + (p - page_index(first_moved)) * PAGE;
    return m;
}

// Every page somewhere no other page continues: nothing spans two pages.
sim::memory_manager scattered()
{
    sim::memory_manager m = sim::loaded_high_manager();
    for (uint32_t k = 0; k < sim::UMB_PAGES; k++)
        m.umb_physical[k] = 0x200000 + (sim::UMB_PAGES - 1 - k) * 2 * PAGE;
    return m;
}

class LoadedHigh : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::power_on();
        low_storage = far_linear(far_from_near(mem_8));
        dma8 = SBDMA;
        highdma = SBHighDMA;
        keying = KeyingPort;
        fm = txmodefm;
    }
    void TearDown() override
    {
        sim::place_storage(low_storage);
        SBDMA = dma8;
        SBHighDMA = highdma;
        KeyingPort = keying;
        txmodefm = fm;
    }

    // The machine with the manager, the driver's storage high, the card
    // probed as the start-up leaves it.
    void start_up(sim::DspVersion version, uint8_t highdma,
                  const sim::memory_manager &m)
    {
        sim::Card hw;
        hw.version = version;
        sim::power_on(hw);
        sim::place_storage(HIGH_STORAGE);
        sim::set_memory_manager(m);
        SBDMA = 1;
        SBHighDMA = highdma;
        KeyingPort = 0x3F8;
        txmodefm = 1;
        reset_session_state();
        ASSERT_EQ(printsbstatus(), 1) << sim::console();
        sim::clear_console();
    }

    uint32_t low_storage = 0;
    uint8_t dma8 = 0, highdma = 0;
    uint16_t keying = 0;
    int16_t fm = 0;
};

// What the controller was last given for a channel: page << 16 | address,
// as the controller's bus address of the region's first byte.
uint32_t programmed(const sb_channel &ch)
{
    static const uint16_t page_ports[8] = {0x87, 0x83, 0x81, 0x82,
                                           0x8F, 0x8B, 0x89, 0x8A};
    uint16_t addr_port = ch.dma < 4 ? (uint16_t)(ch.dma * 2)
                                    : (uint16_t)(0xC0 + (ch.dma - 4) * 4);
    std::vector<uint8_t> a = sim::writes_to(addr_port);
    std::vector<uint8_t> p = sim::writes_to(page_ports[ch.dma]);
    EXPECT_GE(a.size(), 2u);
    EXPECT_GE(p.size(), 1u);
    if (a.size() < 2 || p.empty())
        return 0;
    uint32_t address = (uint32_t)(a[a.size() - 2] | a[a.size() - 1] << 8);
    uint8_t page = p.back();
    return ch.dma < 4 ? (uint32_t)page << 16 | address
                      : (uint32_t)(page & 0xFE) << 16 | address << 1;
}

// Spread enough to be the modulator's audio, not memory that is nowhere
// (FFh) or a bounce buffer nobody fills.
bool sounds(const sb_channel &ch)
{
    std::set<int> seen;
    if (ch.dma >= 4)
        for (int16_t v : sim::played16())
            seen.insert(v);
    else
        for (uint8_t v : sim::played8())
            seen.insert(v);
    return seen.size() >= 10;
}

struct MapCase {
    const char *name;
    sim::DspVersion version;
    uint8_t highdma;
    bool receive;
    sim::memory_manager manager;
    // Where the region lands: 0 at the first placement in the storage,
    // 1 at the next.
    int placement;
};

const MapCase MAP_CASES[] = {
    {"Sixteen", sim::DSP_405, 5, true, sim::loaded_high_manager(), 0},
    {"EightTransmit", sim::DSP_302, 255, false, sim::loaded_high_manager(), 0},
    // Page D4 elsewhere: the first placement (D4150h-D595Fh) is not
    // contiguous, the next (D5960h-D716Fh) is.
    {"NotContiguous", sim::DSP_405, 5, false,
     manager_moving(0xD4000, 0xD5000, 0x300000), 1},
    // D4 at 11F000h, D5 at 120000h: the first placement crosses a 128 KB
    // page of the 16-bit channel.
    {"CrossesItsPage", sim::DSP_405, 5, true,
     sim::loaded_high_manager(0x11F000 - 0x14 * PAGE), 1},
};

void PrintTo(const MapCase &c, std::ostream *os)
{
    *os << c.name;
}

class LoadedHighSession : public LoadedHigh,
                          public ::testing::WithParamInterface<MapCase> {};

}  // namespace

TEST_P(LoadedHighSession, ProgramsThePhysicalAddressOfALockedRegion)
{
    const MapCase &c = GetParam();
    start_up(c.version, c.highdma, c.manager);
    sim::set_input([](uint64_t) { return (int16_t)12000; });
    // The install's test transfer of silence, if the card had one, went
    // through the manager's translation: only the session counts here.
    const sim::vds_counts before = sim::vds();
    sim::clear_port_trace();
    if (c.receive) {
        session.rxmode = 0;
        setrxmode();
        initsbforrx(1200);
    } else {
        initsbfortx(1200);
        for (int k = 0; k < 20; k++)
            enqueueb(session.queue, (uint8_t)(3 * k));
    }
    const sb_channel &ch = card.use16bit ? card.ch16 : card.ch8;
    uint16_t width = card.use16bit ? 2 : 1;
    ASSERT_EQ(ch.status, c.receive ? STATUS_INPUT : STATUS_OUTPUT);
    uint32_t region = far_linear(ch.blockptr[0]);
    uint32_t prefix = c.receive ? SESSION_RX_HISTORY : SESSION_TX_HISTORY;
    uint32_t first = HIGH_STORAGE + width * prefix;
    EXPECT_EQ(region, first + (uint32_t)c.placement * width * (3000 + prefix));
    EXPECT_NE(sim::physical_of(region), region);
    EXPECT_EQ(programmed(ch), sim::physical_of(region));
    EXPECT_EQ(sim::vds().locks_held, 1);
    EXPECT_EQ(sim::vds().last_physical, sim::physical_of(region));
    EXPECT_EQ(sim::vds().translation_off[ch.dma], 1);

    sim::run(4 * 1500);
    if (c.receive) {
        // The card's samples are in the driver's blocks.
        for (int b = 0; b < 2; b++)
            for (uint16_t k = 0; k < width; k++)
                EXPECT_EQ(far_peekb(far_add(ch.blockptr[b], k)),
                          width == 2 ? (12000 >> (8 * k)) & 0xFF
                                     : (12000 >> 8) + 128);
    } else {
        EXPECT_TRUE(sounds(ch));
    }
    EXPECT_EQ(sim::vds().bounce_uses, before.bounce_uses);
    EXPECT_EQ(sim::vds().translated, before.translated);

    closesb();
    EXPECT_EQ(sim::vds().locks_held, 0);
    EXPECT_EQ(sim::vds().translation_off[ch.dma], 0);
    EXPECT_EQ(sim::vds().unlocks, sim::vds().locks);
    EXPECT_TRUE(sim::hardware_complaints().empty())
        << sim::hardware_complaints()[0];
}

INSTANTIATE_TEST_SUITE_P(Driver, LoadedHighSession,
                         ::testing::ValuesIn(MAP_CASES),
                         [](const ::testing::TestParamInfo<MapCase> &p) {
                             return std::string(p.param.name);
                         });

// A manager started after the install, whose upper memory locks nowhere:
// the session starts nothing, keys nothing, and the bounce buffer is never
// taken.
TEST_F(LoadedHigh, ASessionWhoseRegionLocksNowhereStartsNothing)
{
    for (bool receive : {true, false}) {
        start_up(sim::DSP_405, 5, sim::memory_manager());
        sim::set_memory_manager(scattered());
        if (receive) {
            session.rxmode = 0;
            setrxmode();
            initsbforrx(1200);
        } else {
            initsbfortx(1200);
        }
        sim::run(4 * 1500);
        EXPECT_EQ(card.ch8.status, STATUS_STOPPED) << receive;
        EXPECT_EQ(card.ch16.status, STATUS_STOPPED) << receive;
        EXPECT_EQ(sim::modem_control(0x3F8) & 0x02, 0) << receive;
        EXPECT_GE(sim::vds().failed_locks, 2) << receive;
        EXPECT_EQ(sim::vds().locks_held, 0) << receive;
        EXPECT_EQ(sim::vds().translation_off[5], 0) << receive;
        EXPECT_EQ(sim::vds().bounce_uses, 0) << receive;
        EXPECT_TRUE(sim::hardware_complaints().empty())
            << sim::hardware_complaints()[0];
    }
}

// The installed program, loaded high: the install's own locks are given
// back, and so is a transmit session's at every way it can end.
TEST_F(LoadedHigh, EveryStopGivesTheLockAndTheTranslationBack)
{
    struct Stop {
        const char *name;
        void (*stop)();
    } stops[] = {
        {"function 4", [] { host::call(KAVIX_FN_SETTOIDLE); }},
        {"removal", [] { host::call(KAVIX_FN_REMOVETSR); }},
        {"failed start",
         [] {
             sim::Faults f;
             f.reset_aa_at = 0;  // the card stops answering
             sim::set_faults(f);
             host::call_bx(KAVIX_FN_INITFORTX, 1200);
         }},
        {"exit hook", [] { simul_exitproc(); }},
    };
    for (const Stop &s : stops) {
        sim::power_on();
        sim::place_storage(HIGH_STORAGE);
        sim::set_memory_manager(sim::loaded_high_manager());
        sim::Outcome out = host::start({"-h5"});
        ASSERT_TRUE(out.resident) << sim::console();
        EXPECT_EQ(sim::vds().locks, 2) << s.name;  // receive and transmit
        EXPECT_EQ(sim::vds().locks_held, 0) << s.name;
        EXPECT_EQ(sim::vds().translation_off[5], 0) << s.name;

        host::call_bx(KAVIX_FN_INITFORTX, 1200);
        sim::run(2 * 1500);
        EXPECT_EQ(sim::vds().locks_held, 1) << s.name;
        EXPECT_EQ(sim::vds().translation_off[5], 1) << s.name;
        s.stop();
        EXPECT_EQ(sim::vds().locks_held, 0) << s.name;
        EXPECT_EQ(sim::vds().translation_off[5], 0) << s.name;
        EXPECT_EQ(sim::vds().unlocks, sim::vds().locks) << s.name;
        EXPECT_EQ(sim::vds().bounce_uses, 0) << s.name;
        EXPECT_TRUE(sim::hardware_complaints().empty())
            << s.name << ": " << sim::hardware_complaints()[0];
    }
}
