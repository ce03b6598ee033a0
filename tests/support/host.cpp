/*
 * Runs the driver's program in the simulator and exercises its interrupt and far entries with
 * filled register packs, handing back the registers as the callee left them. The call helpers all
 * end in call(), which raises the simulated interrupt, while the pixel helpers make a far call
 * instead. Strings and vectors are read straight from simulated memory, so a resident planted here
 * is visible to the same helpers a test uses to inspect the driver.
 */
#include "tests/support/host.h"

#include <deque>

#include "host/hostcalls.h"
#include "host/protocol.h"

namespace host {

sim::Outcome start(const std::vector<std::string> &args,
                   const std::vector<std::string> &env)
{
    return sim::run_program(kavix_main, args, env);
}

REGPACK pattern()
{
    REGPACK r;
    r.r_ax = 0x1A1A;
    r.r_bx = 0x2B2B;
    r.r_cx = 0x3C3C;
    r.r_dx = 0x4D4D;
    r.r_bp = 0x5E5E;
    r.r_si = 0x6F6F;
    r.r_di = 0x7070;
    r.r_ds = 0x8181;
    r.r_es = 0x9292;
    r.r_flags = 0x0002;
    return r;
}

REGPACK call(uint8_t fn, REGPACK in, uint8_t vector)
{
    // AH takes fn and AL survives from the caller's pack: fn 0xFF with AX 0x1A1A gives 0xFF1A.
    in.r_ax = (uint16_t)((fn << 8) | (in.r_ax & 0xFF));
    sim::raise(vector, in);
    return in;
}

REGPACK call_bx(uint8_t fn, uint16_t bx, uint8_t vector)
{
    REGPACK r = pattern();
    r.r_bx = bx;
    return call(fn, r, vector);
}

REGPACK call_cx(uint8_t fn, uint16_t cx, uint8_t vector)
{
    REGPACK r = pattern();
    r.r_cx = cx;
    return call(fn, r, vector);
}

REGPACK get_pixel(farptr entry)
{
    REGPACK r = pattern();
    sim::far_call(entry, r);
    return r;
}

REGPACK put_pixel(farptr entry, uint8_t value)
{
    REGPACK r = pattern();
    r.r_ax = (uint16_t)(0x5500 | value);
    sim::far_call(entry, r);
    return r;
}

farptr es_di(const REGPACK &r)
{
    return make_far(r.r_es, r.r_di);
}

std::string pstring_at(farptr p)
{
    uint32_t a = far_linear(p);
    uint8_t n = sim::peekb(a);
    std::string s;
    for (int k = 0; k < n; k++)
        s += (char)sim::peekb(a + 1 + k);
    return s;
}

farptr vector(uint8_t v)
{
    // An entry is four bytes, offset word first: vector 0x60 has its offset at 0x180 and its
    // segment at 0x182.
    return make_far(sim::peekw(v * 4u + 2), sim::peekw(v * 4u));
}

void set_vector(uint8_t v, farptr p)
{
    sim::pokew(v * 4u, p.off);
    sim::pokew(v * 4u + 2, p.seg);
}

Resident *plant_resident(uint8_t v, uint16_t segment, const std::string &name,
                         int length)
{
    // The handler below captures a pointer to its element, and growing a deque at the end leaves
    // existing elements in place.
    static std::deque<Resident> residents;  // stable addresses
    residents.emplace_back();
    Resident *res = &residents.back();
    res->entry = make_far(segment, 0x0000);
    res->name = make_far(segment, 0x0100);
    uint32_t at = far_linear(res->name);
    // A negative length stands for the name's real size.
    sim::pokeb(at, (uint8_t)(length < 0 ? (int)name.size() : length));
    sim::poke_bytes(at + 1, name.data(), name.size());
    sim::pokeb(at + 1 + name.size(), 0);

    uint8_t head[KAVIX_ENTRY_HEAD_BYTES] = {KAVIX_ENTRY_JUMP,
                                            KAVIX_SIGNATURE_BYTES};
    for (int k = 0; k < KAVIX_SIGNATURE_BYTES; k++)
        head[KAVIX_SIGNATURE_OFFSET + k] = (uint8_t)kavix_signature[k];
    sim::plant(
        res->entry,
        [res](REGPACK &r) {
            uint8_t fn = (uint8_t)(r.r_ax >> 8);
            if (fn == KAVIX_FN_INITFUNC) {
                r.r_ax = KAVIX_INITFUNC_AX;
                r.r_es = res->name.seg;
                r.r_bx = res->name.seg;
                r.r_di = res->name.off;
            } else if (fn == KAVIX_FN_REMOVETSR) {
                // As a real copy does: the vector gets back what
                // it held before.
                res->removals++;
                set_vector(res->vector, res->before);
            }
        },
        head, sizeof head);
    // The old vector must be saved before the new entry goes in, or removal would put back this
    // resident's own entry.
    res->vector = v;
    res->before = vector(v);
    set_vector(v, res->entry);
    return res;
}

}  // namespace host
