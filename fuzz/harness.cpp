/*
 * Lets one process run many fuzz inputs against a driver built on global state. Restoring the
 * driver's sections, the planted handler's record and the console gives each input a fresh start;
 * the checks then read the interrupt table in simulated memory and stop the process at the first
 * broken rule. A foreign resident program can be planted on a vector, and its handler answers from
 * the record kept here until the next reset.
 */
#include "fuzz/harness.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "host/protocol.h"

// Bounds of the driver's state sections (see driver_state.h); the linker
// defines them for sections whose names are identifiers.
extern "C" {
// Weak, so a link without these sections still succeeds and leaves the addresses null for
// fresh_driver() to test.
extern char __start_kavix_data[] __attribute__((weak));
extern char __stop_kavix_data[] __attribute__((weak));
extern char __start_kavix_bss[] __attribute__((weak));
extern char __stop_kavix_bss[] __attribute__((weak));
}

namespace fuzz {
namespace {

// Byte by byte and not instrumented: the sections hold the redzones that
// AddressSanitizer places between globals, which it would report if this
// copy were checked (or turned into a call of the intercepted memcpy).
__attribute__((no_sanitize("address"))) void
copy_bytes(volatile char *dst, const volatile char *src, size_t n)
{
    for (size_t k = 0; k < n; k++)
        dst[k] = src[k];
}

__attribute__((no_sanitize("address"))) void zero_bytes(volatile char *dst,
                                                        size_t n)
{
    for (size_t k = 0; k < n; k++)
        dst[k] = 0;
}

struct Foreign {
    uint8_t vector = 0;
    farptr before = {0, 0};
    farptr entry = {0, 0};
};
Foreign foreign;

}  // namespace

// The first call takes the snapshot that later calls copy back, so it must come before any driver
// code changes its initialised globals. The zeroed section needs no snapshot and is cleared on
// every call.
void fresh_driver()
{
    foreign = Foreign();
    sim::clear_console();
    static char *image = nullptr;
    size_t n = (size_t)(__stop_kavix_data - __start_kavix_data);
    if (image == nullptr) {
        if (__start_kavix_bss == nullptr || __start_kavix_data == nullptr)
            fail("the driver's state sections are missing from the link");
        // A null image marks the first call, and malloc(0) may return null, so at least one byte
        // is requested.
        image = (char *)malloc(n ? n : 1);
        copy_bytes(image, __start_kavix_data, n);
    } else {
        copy_bytes(__start_kavix_data, image, n);
    }
    zero_bytes(__start_kavix_bss,
               (size_t)(__stop_kavix_bss - __start_kavix_bss));
}

void fail(const char *what, ...)
{
    va_list ap;
    va_start(ap, what);
    fprintf(stderr, "\nINVARIANT BROKEN: ");
    vfprintf(stderr, what, ap);
    fprintf(stderr, "\n");
    va_end(ap);
    abort();
}

// A table entry is four bytes, offset word first: vector 2Fh has its offset at BCh and its segment
// at BEh.
farptr vector(uint8_t v)
{
    return make_far(sim::peekw(v * 4u + 2), sim::peekw(v * 4u));
}

std::vector<farptr> all_vectors()
{
    std::vector<farptr> v;
    for (int k = 0; k < 256; k++)
        v.push_back(vector((uint8_t)k));
    return v;
}

void check_no_vector_into_free_memory(const char *when)
{
    for (int k = 0; k < 256; k++) {
        farptr p = vector((uint8_t)k);
        // The planted entry has a fixed address that plant_foreign() never allocates, so it is
        // exempt. With nothing planted this skips 0000:0000.
        if (far_equal(p, foreign.entry))
            continue;
        if (sim::in_free_memory(far_linear(p)))
            fail("%s: vector %02Xh leads to %04X:%04X in free memory", when, k,
                 p.seg, p.off);
    }
}

bool is_driver_entry(farptr p)
{
    return far_equal(p, entry_mainproc()) || far_equal(p, entry_get_pixel()) ||
           far_equal(p, entry_put_pixel()) || far_equal(p, entry_inthandler());
}

// The text is a length byte, the name and a zero. The length is independent of the name's real
// size, so the two may disagree.
void plant_foreign(uint8_t v, const std::string &name, uint8_t length)
{
    farptr entry = make_far(0x9100, 0x0000);
    farptr text = make_far(0x9100, 0x0100);
    uint32_t at = far_linear(text);
    sim::pokeb(at, length);
    sim::poke_bytes(at + 1, name.data(), name.size());
    sim::pokeb(at + 1 + (uint32_t)name.size(), 0);
    uint8_t head[KAVIX_ENTRY_HEAD_BYTES] = {KAVIX_ENTRY_JUMP,
                                            KAVIX_SIGNATURE_BYTES};
    for (int k = 0; k < KAVIX_SIGNATURE_BYTES; k++)
        head[KAVIX_SIGNATURE_OFFSET + k] = (uint8_t)KAVIX_SIGNATURE[k];
    foreign.vector = v;
    // Read before the vector is redirected below; otherwise removal would restore the planted
    // entry itself.
    foreign.before = vector(v);
    foreign.entry = entry;
    sim::plant(
        entry,
        [text](REGPACK &r) {
            uint8_t fn = (uint8_t)(r.r_ax >> 8);
            if (fn == KAVIX_FN_INITFUNC) {
                r.r_ax = KAVIX_INITFUNC_AX;
                r.r_es = text.seg;
                r.r_bx = text.seg;
                r.r_di = text.off;
            } else if (fn == KAVIX_FN_REMOVETSR) {
                sim::pokew(foreign.vector * 4u, foreign.before.off);
                sim::pokew(foreign.vector * 4u + 2, foreign.before.seg);
            }
        },
        head, sizeof head);
    sim::pokew(v * 4u, entry.off);
    sim::pokew(v * 4u + 2, entry.seg);
}

// Characters past `most` are dropped up to the next zero: "abc", zero, zero, "d" with most 2 gives
// "ab", "" and "d". An unterminated last piece counts only if it isn't empty.
std::vector<std::string> split(const std::string &bytes, size_t pieces,
                               size_t most)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : bytes) {
        if (c == 0) {
            out.push_back(cur);
            cur.clear();
            if (out.size() == pieces)
                return out;
        } else if (cur.size() < most) {
            cur += c;
        }
    }
    if (!cur.empty() && out.size() < pieces)
        out.push_back(cur);
    return out;
}

}  // namespace fuzz
