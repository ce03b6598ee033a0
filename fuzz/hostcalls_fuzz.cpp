// Sequences of host calls with arbitrary registers on an installed driver,
// with the card's clock running between them, spurious and misread
// interrupts, card faults switched on and off, and removal at any point.
// Checked after every step: the registers the interface keeps are kept, a
// call touches a bounded number of ports, the keying line is off after
// function 4 and removal, and no vector leads into free memory.  While a
// session runs, a stretch of whole blocks moves as many values as the rate
// in effect gives for its samples, within a value.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdio.h>
#include <string.h>

#include "startup/startup.h"
#include "config/calib.h"
#include "fuzz/harness.h"
#include "host/protocol.h"
#include "sb/card.h"
#include "sb/dsp.h"
#include "sb/setup.h"
#include "session/session.h"
#include "signal/demod.h"
#include "signal/modulate.h"
#include "signal/txblock.h"

namespace {

enum {
    KEYING = 0x3F8,
    // A session start on a card that stopped answering waits out the DSP at
    // most a few times; everything else is a handful of accesses.
    PORT_BOUND = 4 * DSP_WAIT_READS + 4096
};

enum Reg { AX, BX, CX, DX, SI, DI, BP, DS, ES, REGS };

uint16_t reg(const REGPACK &r, int k)
{
    const uint16_t v[REGS] = {r.r_ax, r.r_bx, r.r_cx, r.r_dx, r.r_si,
                              r.r_di, r.r_bp, r.r_ds, r.r_es};
    return v[k];
}

// The registers each function may change; all others come back as they
// went in.
uint16_t changed_by(uint8_t fn)
{
    switch (fn) {
    case KAVIX_FN_INITFUNC:
        return 1 << AX | 1 << BX | 1 << ES | 1 << DI;
    case KAVIX_FN_INITFORRX:
        return 1 << AX | 1 << BX | 1 << CX | 1 << DX | 1 << ES | 1 << DI;
    case KAVIX_FN_INITFORTX:
        return 1 << AX | 1 << BX | 1 << ES | 1 << DI;
    case KAVIX_FN_SETTOIDLE:
        return 1 << BX;
    case KAVIX_FN_REMOVETSR:
        return 1 << AX | 1 << BX | 1 << CX | 1 << DX | 1 << DI | 1 << ES;
    }
    return 0;
}

void check_kept(const char *what, const REGPACK &in, const REGPACK &out,
                uint16_t may_change)
{
    static const char *names[REGS] = {"AX", "BX", "CX", "DX", "SI",
                                      "DI", "BP", "DS", "ES"};
    for (int k = 0; k < REGS; k++)
        if (!(may_change & (1 << k)) && reg(in, k) != reg(out, k))
            fuzz::fail("%s changed %s from %04X to %04X", what, names[k],
                       reg(in, k), reg(out, k));
}

REGPACK registers(FuzzedDataProvider &in)
{
    REGPACK r;
    memset(&r, 0, sizeof r);
    r.r_ax = in.ConsumeIntegral<uint16_t>();
    r.r_bx = in.ConsumeIntegral<uint16_t>();
    r.r_cx = in.ConsumeIntegral<uint16_t>();
    r.r_dx = in.ConsumeIntegral<uint16_t>();
    r.r_si = in.ConsumeIntegral<uint16_t>();
    r.r_di = in.ConsumeIntegral<uint16_t>();
    r.r_bp = in.ConsumeIntegral<uint16_t>();
    r.r_ds = in.ConsumeIntegral<uint16_t>();
    r.r_es = in.ConsumeIntegral<uint16_t>();
    r.r_flags = 0x0002;
    return r;
}

void check_ports(const char *what)
{
    if (sim::port_accesses() > PORT_BOUND)
        fuzz::fail("%s made %llu port accesses", what,
                   (unsigned long long)sim::port_accesses());
}

void check_unkeyed(const char *when)
{
    if (sim::modem_control(KEYING) & 2)
        fuzz::fail("transmitter keyed after %s", when);
}

// The value oracle.  For the stretch it measures, the running channel's
// hook is wrapped: before each block of a transmission the queue is filled
// (a host that never lets it run dry), after each block of a reception it
// is emptied (one that never lets it overflow), and the values the hook
// moved are counted.
struct oracle_state {
    hookptr hook;
    bool transmit;
    uint8_t fill;
    int blocks;
    int64_t values;
    // Where the first counted value of a reception lies in the counted
    // blocks: the read position the first block left.  A new session's rate
    // does not reset it, so that it may still be a step of the rate before.
    int64_t start;
};
oracle_state oracle;

int queued(const value_queue &q)
{
    return (q.head - q.tail + QUEUE_SLOTS) % QUEUE_SLOTS;
}

void counting_hook(session_state &s, void *block)
{
    value_queue &q = s.queue;
    if (oracle.transmit) {
        while (queued(q) < QUEUE_SLOTS - 1) {
            q.aqueue[q.head] = oracle.fill++;
            q.head = (int16_t)((q.head + 1) % QUEUE_SLOTS);
        }
    }
    int16_t head = q.head, tail = q.tail;
    oracle.hook(s, block);
    // The first block is not counted: it starts where the session did.
    int moved = oracle.transmit ? (q.tail - tail + QUEUE_SLOTS) % QUEUE_SLOTS
                                : (q.head - head + QUEUE_SLOTS) % QUEUE_SLOTS;
    if (oracle.blocks > 0)
        oracle.values += moved;
    if (!oracle.transmit) {
        q.tail = q.head;
        if (oracle.blocks == 0)
            oracle.start = s.currentloc + (int64_t)s.locpending;
    }
    oracle.blocks++;
}

// Tenths of values per second the running hook moves: the host's data rate
// in reception and in 16-bit FM, the fixed pace of the other modulators.
// 0 for a hook of the other direction: a reception started after a
// transmission keeps the modulator until a function 3 installs a
// demodulator.
int32_t pace_of(hookptr h, bool transmit)
{
    if (transmit && (h == modam16 || h == modam8 || h == modfm8))
        return FIXED_PACE;
    if (transmit ? h == modfm16
                 : h == demodam8 || h == demodam16 || h == demodfm8 ||
                       h == demodqfm16)
        return session.datarate10;
    return 0;
}

void check_values_against_rate(int blocks, uint8_t fill)
{
    sb_channel *ch = ::card.ch16.status != STATUS_STOPPED  ? &::card.ch16
                     : ::card.ch8.status != STATUS_STOPPED ? &::card.ch8
                                                           : nullptr;
    if (ch == nullptr || ::card.hookstate != &session)
        return;
    hookptr h = ch->handler;
    int32_t pace = pace_of(h, ch->status == STATUS_OUTPUT);
    if (pace <= 0 || realsamplerate <= 0)
        return;
    sim::set_faults(sim::Faults());
    oracle = oracle_state();
    oracle.hook = h;
    oracle.transmit = ch->status == STATUS_OUTPUT;
    oracle.fill = fill;
    ch->handler = counting_hook;
    uint64_t limit = sim::now() + 8ull * TX_BLOCK * (uint64_t)(blocks + 2);
    while (oracle.blocks < blocks + 1 && sim::now() < limit &&
           ch->handler == counting_hook) {
        sim::run(250);
    }
    if (ch->handler != counting_hook)
        return;  // the driver moved on to another hook meanwhile
    ch->handler = h;
    if (oracle.blocks < 2)
        return;
    int64_t moved = oracle.values;
    int64_t samples = (int64_t)(oracle.blocks - 1) * SESSION_BLOCK;
    // A value at the start and every realsamplerate / pace samples after it
    // in the counted blocks, within one value.
    int64_t span = samples - oracle.start;
    int64_t exact = span > 0 ? span * pace : 0;
    int64_t got = moved * realsamplerate;
    if (span <= 0 ? moved != 0
                  : got < exact - realsamplerate ||
                        got > exact + 2 * (int64_t)realsamplerate)
        fuzz::fail("%s: %lld values in %lld samples at %d tenths of values "
                   "a second and a card rate of %d tenths of Hz",
                   oracle.transmit ? "transmission" : "reception",
                   (long long)moved, (long long)samples, (int)pace,
                   (int)realsamplerate);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    fuzz::fresh_driver();
    sim::Card card;
    int kind = in.ConsumeIntegralInRange<int>(0, 3);
    card.version = kind <= 1   ? sim::DSP_405
                   : kind == 2 ? sim::DSP_302
                               : sim::DSP_201;
    // The card's line and channels, and the settings, each chosen on its
    // own: a mismatch meets the install's checks, and what they let through
    // meets the sessions.
    static const uint8_t lines[] = {5, 7, 2, 10, 3};
    static const uint8_t dma8[] = {1, 0, 3};
    static const uint8_t dma16[] = {5, 6, 7};
    card.irq = lines[in.ConsumeIntegralInRange<int>(0, 3)];
    card.dma8 = dma8[in.ConsumeIntegralInRange<int>(0, 2)];
    card.dma16 = dma16[in.ConsumeIntegralInRange<int>(0, 2)];
    uint8_t irq = lines[in.ConsumeIntegralInRange<int>(0, 4)];
    uint8_t d = dma8[in.ConsumeIntegralInRange<int>(0, 2)];
    uint8_t h = dma16[in.ConsumeIntegralInRange<int>(0, 2)];
    sim::power_on(card);
    sim::Faults clone;
    clone.select_registers_absent = in.ConsumeIntegralInRange<int>(0, 3) == 0;
    sim::set_faults(clone);
    sim::set_port_tracing(false);
    std::vector<std::string> args = {"-k3f8"};
    if (kind == 1)
        args.push_back("-h8");
    if (in.ConsumeBool())
        args.push_back("-a");
    char blaster[64];
    snprintf(blaster, sizeof blaster, "BLASTER=A220 I%d D%d H%d T6", irq, d, h);
    const std::vector<farptr> before = fuzz::all_vectors();
    const uint8_t mask0 = sim::pic_mask(0), mask1 = sim::pic_mask(1);
    sim::Outcome out = sim::run_program(kavix_main, args, {blaster});
    sim::set_faults(sim::Faults());
    bool matches = irq == card.irq && d == card.dma8 &&
                   (h == card.dma16 || card.version != sim::DSP_405);
    if (!out.resident) {
        if (matches)
            fuzz::fail("a healthy card was not installed");
        std::vector<farptr> now = fuzz::all_vectors();
        for (int k = 0; k < 256; k++)
            if (!far_equal(now[k], before[k]))
                fuzz::fail("refused, vector %02Xh is not as before", k);
        if (sim::pic_mask(0) != mask0 || sim::pic_mask(1) != mask1)
            fuzz::fail("refused, the controllers' masks are not as before");
        fuzz::check_no_vector_into_free_memory("a refusal");
        return 0;
    }
    sim::clear_port_trace();

    bool removed = false;
    farptr get = entry_get_pixel(), put = entry_put_pixel();
    static const uint8_t functions[] = {KAVIX_FN_INITFUNC,  KAVIX_FN_INITFORRX,
                                        KAVIX_FN_INITFORTX, KAVIX_FN_INITDEV,
                                        KAVIX_FN_SETTOIDLE, KAVIX_FN_SETSWITCH,
                                        KAVIX_FN_EXITFUNC,  KAVIX_FN_REMOVETSR};
    for (int step = 0; step < 48 && in.remaining_bytes() > 0; step++) {
        switch (in.ConsumeIntegralInRange<int>(0, 8)) {
        case 0:
        case 1: {
            REGPACK r = registers(in);
            uint8_t fn = in.ConsumeBool()
                             ? functions[in.ConsumeIntegralInRange<int>(0, 7)]
                             : in.ConsumeIntegral<uint8_t>();
            if (fn == KAVIX_FN_INITFORRX || fn == KAVIX_FN_INITFORTX)
                r.r_bx = in.ConsumeIntegralInRange<uint16_t>(0, 7000);
            r.r_ax = (uint16_t)(KAVIX_FN_AX(fn) | (r.r_ax & 0xFF));
            REGPACK o = r;
            sim::clear_port_trace();
            sim::raise(KAVIX_HOST_VECTOR, o);
            if (!removed) {
                check_kept("a host call", r, o, changed_by(fn));
                check_ports("a host call");
                if (fn == KAVIX_FN_SETTOIDLE)
                    check_unkeyed("function 4");
                if (fn == KAVIX_FN_REMOVETSR) {
                    check_unkeyed("removal");
                    removed = true;
                }
            }
            // Only the driver's functions set vectors or free memory.
            fuzz::check_no_vector_into_free_memory("a host call");
            break;
        }
        case 2:
            sim::run(in.ConsumeIntegralInRange<uint32_t>(0, 4000));
            break;
        case 3:
            sim::spurious_interrupt(in.ConsumeIntegral<uint8_t>());
            break;
        case 4: {
            sim::Faults f;
            f.misread82 = in.ConsumeIntegralInRange<int>(0, 2);
            f.misread82_value = in.ConsumeIntegral<uint8_t>();
            f.lost_deliveries = in.ConsumeIntegralInRange<int>(0, 1);
            f.write_never_ready = in.ConsumeIntegralInRange<int>(0, 7) == 0;
            f.read_never_ready = in.ConsumeIntegralInRange<int>(0, 7) == 0;
            f.reset_aa_at = in.ConsumeIntegralInRange<int>(0, 7) == 0 ? 0 : 1;
            sim::set_faults(f);
            break;
        }
        case 5:
            sim::set_faults(sim::Faults());
            break;
        case 6:
        case 7: {
            // The host polls a far entry while the clock runs.
            if (removed)
                break;
            bool take = in.ConsumeBool();
            int polls = in.ConsumeIntegralInRange<int>(1, 700);
            uint32_t gap = in.ConsumeIntegralInRange<uint32_t>(0, 40);
            for (int k = 0; k < polls; k++) {
                REGPACK r = registers(in);
                REGPACK o = r;
                sim::clear_port_trace();
                sim::far_call(take ? get : put, o);
                check_kept(take ? "GET_PIXEL" : "PUT_PIXEL", r, o, 1 << AX);
                check_ports("a far call");
                uint8_t ah = (uint8_t)(o.r_ax >> 8);
                if (ah > KAVIX_FAR_DONE ||
                    (ah == KAVIX_FAR_REFUSED &&
                     (o.r_ax & 0xFF) != KAVIX_FAR_REFUSED_AL))
                    fuzz::fail("far entry returned AX %04X", o.r_ax);
                if (!take && ah == KAVIX_FAR_DONE &&
                    (o.r_ax & 0xFF) != (r.r_ax & 0xFF))
                    fuzz::fail("PUT_PIXEL returned AL %02X for %02X",
                               o.r_ax & 0xFF, r.r_ax & 0xFF);
                sim::run(gap);
            }
            break;
        }
        case 8:
            if (!removed)
                check_values_against_rate(in.ConsumeIntegralInRange<int>(1, 24),
                                          in.ConsumeIntegral<uint8_t>());
            break;
        }
        if (fuzz::is_driver_entry(::card.irq_oldvector))
            fuzz::fail("the card's saved vector is the driver's own");
    }

    sim::set_faults(sim::Faults());
    if (!removed) {
        REGPACK r = registers(in);
        r.r_ax = KAVIX_FN_AX(KAVIX_FN_SETTOIDLE);
        sim::raise(KAVIX_HOST_VECTOR, r);
        check_unkeyed("function 4");
        r.r_ax = KAVIX_FN_AX(KAVIX_FN_REMOVETSR);
        sim::raise(KAVIX_HOST_VECTOR, r);
        check_unkeyed("removal");
    }
    sim::run(3000);
    fuzz::check_no_vector_into_free_memory("the end");
    std::vector<farptr> now = fuzz::all_vectors();
    for (int k = 0; k < 256; k++)
        if (!far_equal(now[k], before[k]))
            fuzz::fail("after removal, vector %02Xh is not as before", k);
    if (sim::pic_mask(0) != mask0 || sim::pic_mask(1) != mask1)
        fuzz::fail("after removal, the controllers' masks are %02X %02X, "
                   "not %02X %02X as before",
                   sim::pic_mask(0), sim::pic_mask(1), mask0, mask1);
    return 0;
}
