// Start-up with any command line and environment, on any card kind, with
// card faults, DOS refusing to keep the program and another resident
// program with the signature, then -U.  Whatever happens, the program stays
// resident with only its own two vectors changed, or leaves every vector as
// it found it; no vector ever leads into free memory.  The card and
// well-formed settings are chosen apart, so that they often differ.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdio.h>

#include "config/settings.h"
#include "host/hostcalls.h"
#include "startup/startup.h"
#include "fuzz/harness.h"
#include "sb/setup.h"

namespace {

bool reserved(uint8_t v)
{
    return v <= 0x5F || (v >= 0x70 && v <= 0x77);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    fuzz::fresh_driver();
    static const sim::DspVersion versions[] = {
        sim::DSP_NONE, sim::DSP_105, sim::DSP_200, sim::DSP_302, sim::DSP_405};
    static const uint8_t irqs[] = {5, 7, 2, 10, 3};
    static const uint8_t dma8[] = {1, 0, 3};
    static const uint8_t dma16[] = {5, 6, 7};
    sim::Card card;
    card.version = versions[in.ConsumeIntegralInRange<int>(0, 4)];
    card.irq = irqs[in.ConsumeIntegralInRange<int>(0, 3)];
    card.base = in.ConsumeBool() ? 0x220 : 0x240;
    card.dma16 = in.ConsumeBool() ? 5 : 7;
    card.dma8 = dma8[in.ConsumeIntegralInRange<int>(0, 2)];
    sim::power_on(card);
    sim::Faults f;
    f.write_never_ready = in.ConsumeIntegralInRange<int>(0, 7) == 0;
    f.read_never_ready = in.ConsumeIntegralInRange<int>(0, 7) == 0;
    f.reset_aa_at = in.ConsumeIntegralInRange<int>(0, 3);
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
        f.version_major = in.ConsumeIntegralInRange<int>(0, 5);
        f.version_minor = in.ConsumeIntegralInRange<int>(0, 99);
    }
    f.keep_refused = in.ConsumeBool();
    f.select_registers_absent = in.ConsumeIntegralInRange<int>(0, 3) == 0;
    sim::set_faults(f);
    if (in.ConsumeBool()) {
        uint8_t v = in.ConsumeIntegral<uint8_t>();
        uint8_t length = in.ConsumeIntegral<uint8_t>();
        fuzz::plant_foreign(v, in.ConsumeRandomLengthString(40), length);
    }
    std::vector<std::string> env;
    if (in.ConsumeBool()) {
        // Well-formed settings chosen apart from the card's, which the
        // install's checks must refuse or find to be the card's.
        char b[64];
        snprintf(b, sizeof b, "BLASTER=A%X I%d D%d H%d T6",
                 in.ConsumeBool() ? 0x220 : 0x240,
                 irqs[in.ConsumeIntegralInRange<int>(0, 4)],
                 dma8[in.ConsumeIntegralInRange<int>(0, 2)],
                 dma16[in.ConsumeIntegralInRange<int>(0, 2)]);
        env.push_back(b);
    } else if (in.ConsumeBool()) {
        env.push_back("BLASTER=" + in.ConsumeRandomLengthString(200));
    }
    for (std::string &e : env)
        e.erase(std::remove(e.begin(), e.end(), '\0'), e.end());
    std::vector<std::string> args =
        fuzz::split(in.ConsumeRemainingBytesAsString(), 6, 60);
    for (std::string &a : args)
        if (a.empty())
            a = "-";

    const std::vector<farptr> before = fuzz::all_vectors();
    const uint8_t mask0 = sim::pic_mask(0), mask1 = sim::pic_mask(1);
    sim::Outcome out = sim::run_program(kavix_main, args, env);
    fuzz::check_no_vector_into_free_memory("after the start");
    std::vector<farptr> now = fuzz::all_vectors();

    if (!out.resident) {
        if (out.exit_code != 0 && out.exit_code != 1)
            fuzz::fail("exit code %d", out.exit_code);
        for (int k = 0; k < 256; k++) {
            // -U with a foreign copy named like us removes that copy.
            if (!far_equal(now[k], before[k]) &&
                !(tsralreadyinstalled && thistsrinstalled &&
                  k == installedtsrno))
                fuzz::fail("not resident, vector %02Xh changed", k);
        }
        if (sim::pic_mask(0) != mask0 || sim::pic_mask(1) != mask1)
            fuzz::fail("not resident, controller masks changed");
        return 0;
    }

    if (reserved(oldintno))
        fuzz::fail("resident on reserved vector %02Xh", oldintno);
    if (!far_equal(now[oldintno], entry_mainproc()))
        fuzz::fail("resident, vector %02Xh is not the entry", oldintno);
    for (int k = 0; k < 256; k++) {
        if (k == oldintno || far_equal(now[k], before[k]))
            continue;
        if (!(k == ::card.irq_intvector &&
              far_equal(now[k], entry_inthandler())))
            fuzz::fail("resident, vector %02Xh changed", k);
    }
    if (fuzz::is_driver_entry(::card.irq_oldvector) ||
        fuzz::is_driver_entry(oldintvec))
        fuzz::fail("a saved vector is one of the driver's entries");

    sim::run_program(kavix_main, {"-U"}, env);
    fuzz::check_no_vector_into_free_memory("after -U");
    now = fuzz::all_vectors();
    for (int k = 0; k < 256; k++)
        if (!far_equal(now[k], before[k]))
            fuzz::fail("after -U, vector %02Xh is not as before", k);
    if (sim::pic_mask(0) != mask0 || sim::pic_mask(1) != mask1)
        fuzz::fail("after -U, the controllers' masks are not as before");
    if (KeyingPort == 0x3F8 && (sim::modem_control(0x3F8) & 2))
        fuzz::fail("keyed after -U");
    return 0;
}
