// The clock model through the real counting path: short sequences run in
// the emulated PC, priced by the meter from what the PC executes, against
// the figures that Intel's clock counts give (hardware.md's worked checks
// among them).
#include <gtest/gtest.h>

#include "bench/image/clock_model.h"
#include "imagepc/pc.h"

namespace {

typedef std::vector<uint8_t> bytes;

struct priced {
    clock_model::tally t;
    std::map<std::string, uint64_t> unknown;
};

// Runs setup, then the measured bytes, then what follows (a branch's
// target, say), then DOS's exit, as a .COM at 1000h:0100h; prices only the
// instructions that lie in the measured bytes.  A jump between setup and
// measured bytes empties the 386SX's prefetch queue.
priced run(const bytes &setup, const bytes &measured, const bytes &after = {})
{
    const uint16_t PSP = 0x1000;
    bytes program = setup;
    for (uint8_t b : {0xEB, 0x01, 0x90})  // jmp over a nop
        program.push_back(b);
    uint32_t first = PSP * 16u + 0x100 + (uint32_t)program.size();
    uint32_t end = first + (uint32_t)measured.size();
    program.insert(program.end(), measured.begin(), measured.end());
    program.insert(program.end(), after.begin(), after.end());
    for (uint8_t b : {0xB8, 0x00, 0x4C, 0xCD, 0x21})  // mov ax, 4C00h; int 21h
        program.push_back(b);
    image::Pc pc;
    clock_model::clock_meter meter(pc);
    priced p;
    pc.set_code_hook([&](image::Activity, uint32_t at, uint32_t size) {
        meter.instruction(at, size, at >= first && at < end ? &p.t : nullptr);
    });
    image::Pc::Outcome out = pc.run_program(program, PSP, "", {}, "C:\\T.COM");
    EXPECT_TRUE(out.exited);
    meter.flush();
    p.unknown = meter.unknown();
    return p;
}

// Ends each setup; the jump after it writes no register either, so the
// measured code pays no interlock for the setup.
const uint8_t NOP = 0x90;

TEST(ClockModel, PricesSequencesAsTheClockTableDoes)
{
    struct clock_case {
        const char *what;
        bytes setup, measured, after;
        double dx, sx, i486;
    };
    const clock_case cases[] = {
        // Early-out multiply: max(ceil(log2 |m|), 3) + 6 (486: + 10).
        {"imul $6365, %ax, %ax",
         {NOP},
         {0x69, 0xC0, 0xDD, 0x18},
         {},
         19,
         19,
         23},
        {"imul %bx, BX = 90", {0xBB, 90, 0, NOP}, {0xF7, 0xEB}, {}, 13, 13, 17},
        {"imul %bx, BX = -90",
         {0xBB, 0xA6, 0xFF, NOP},
         {0xF7, 0xEB},
         {},
         13,
         13,
         17},
        {"mul %bx, BX = 0", {0xBB, 0, 0, NOP}, {0xF7, 0xE3}, {}, 9, 9, 13},
        {"mul (%bx), [BX] = 90: the multiplier from memory, +3",
         {0xBB, 0x00, 0x03, 0xC7, 0x07, 90, 0, NOP},
         {0xF7, 0x27},
         {},
         16,
         16,
         20},
        // Divisions by width and signedness; 66h costs the 486 a clock.
        {"div %bx",
         {0x31, 0xD2, 0xB8, 100, 0, 0xBB, 7, 0, NOP},
         {0xF7, 0xF3},
         {},
         22,
         22,
         24},
        {"idiv %bl",
         {0xB8, 100, 0, 0xB3, 7, NOP},
         {0xF6, 0xFB},
         {},
         19,
         19,
         19},
        {"idiv %ebx",
         {0x66, 0x31, 0xD2, 0x66, 0xB8, 100, 0, 0, 0, 0x66, 0xBB, 7, 0, 0, 0,
          NOP},
         {0x66, 0xF7, 0xFB},
         {},
         43,
         43,
         44},
        // Addresses: the 386's two registers, the 486's index and prefixes.
        {"lea (%bx,%si), %ax", {NOP}, {0x8D, 0x00}, {}, 3, 3, 2},
        {"lea (%eax,%eax,4), %eax",
         {NOP},
         {0x67, 0x66, 0x8D, 0x04, 0x80},
         {},
         3,
         7.5,
         4},
        {"mov %es:(%bx), %ax",
         {0xBB, 0x00, 0x03, NOP},
         {0x26, 0x8B, 0x07},
         {},
         4,
         7.5,
         2},
        {"mov (%bx,%si), %ax",
         {0xBB, 0x00, 0x03, 0xBE, 0x10, 0, NOP},
         {0x8B, 0x00},
         {},
         5,
         6,
         2},
        // The 486's interlock: the base written by the instruction before.
        {"mov $0x300, %bx; mov (%bx), %ax",
         {NOP},
         {0xBB, 0x00, 0x03, 0x8B, 0x07},
         {},
         6,
         10.5,
         3},
        {"mov $0x300, %bx; nop; mov (%bx), %ax",
         {NOP},
         {0xBB, 0x00, 0x03, NOP, 0x8B, 0x07},
         {},
         9,
         12,
         3},
        // Branches: taken 7 + m (m = the target's length), not taken 3.
        {"jnz taken to a 3-byte add",
         {0xB8, 1, 0, 0x09, 0xC0, NOP},
         {0x75, 0x02},
         {NOP, NOP, 0x66, 0x01, 0xD8},
         10,
         10,
         3},
        {"jnz not taken",
         {0x31, 0xC0, NOP},
         {0x75, 0x02},
         {NOP, NOP, 0x66, 0x01, 0xD8},
         3,
         3,
         1},
        // Accesses across a 32-bit (386DX, 486) or 16-bit (386SX) bus.
        {"mov (%bx), %eax at 300h",
         {0xBB, 0x00, 0x03, NOP},
         {0x66, 0x8B, 0x07},
         {},
         4,
         10.5,
         2},
        {"mov (%bx), %eax at 302h",
         {0xBB, 0x02, 0x03, NOP},
         {0x66, 0x8B, 0x07},
         {},
         6,
         10.5,
         5},
        {"mov (%bx), %eax at 301h",
         {0xBB, 0x01, 0x03, NOP},
         {0x66, 0x8B, 0x07},
         {},
         6,
         13.5,
         5},
        {"mov (%bx), %ax at 303h",
         {0xBB, 0x03, 0x03, NOP},
         {0x8B, 0x07},
         {},
         6,
         9,
         4},
        {"push %eax, SP = 1000h",
         {0xBC, 0x00, 0x10, NOP},
         {0x66, 0x50},
         {},
         2,
         9,
         2},
        {"push %eax, SP = 1002h",
         {0xBC, 0x02, 0x10, NOP},
         {0x66, 0x50},
         {},
         4,
         9,
         5},
        {"pusha, SP = 1000h",
         {0xBC, 0x00, 0x10, NOP},
         {0x60},
         {},
         18,
         25.5,
         11},
        // The 386SX fetching a long instruction at one wait state.
        {"movl $0x12345678, (%bx)",
         {0xBB, 0x00, 0x03, NOP},
         {0x66, 0xC7, 0x07, 0x78, 0x56, 0x34, 0x12},
         {},
         2,
         16.5,
         2},
        // ... unless a long instruction before left the prefetcher time.
        {"imul %cx; movl $0x12345678, (%bx)",
         {0xB9, 90, 0, 0xBB, 0x00, 0x03, NOP},
         {0xF7, 0xE9, 0x66, 0xC7, 0x07, 0x78, 0x56, 0x34, 0x12},
         {},
         15,
         19.5,
         19},
        // REP MOVSB: 5 + 4n (486: 12 + 3n); the SX's bus binds per element.
        {"rep movsb, CX = 10",
         {0xB9, 10, 0, 0xBE, 0x00, 0x02, 0xBF, 0x00, 0x03, 0xFC, NOP},
         {0xF3, 0xA4},
         {},
         45,
         68,
         42},
        {"cli", {NOP}, {0xFA}, {}, 3, 3, 5},
    };
    for (const clock_case &c : cases) {
        priced p = run(c.setup, c.measured, c.after);
        EXPECT_EQ(p.t.c.dx, c.dx) << c.what;
        EXPECT_EQ(p.t.c.sx, c.sx) << c.what;
        EXPECT_EQ(p.t.c.i486, c.i486) << c.what;
        EXPECT_TRUE(p.unknown.empty()) << c.what;
    }
}

// An instruction outside the table is reported, not priced at 0 unseen.
TEST(ClockModel, ReportsWhatTheTableLacks)
{
    priced p = run({NOP}, {0x37});  // aaa
    EXPECT_EQ(p.unknown.size(), 1u);
    EXPECT_EQ(p.unknown.begin()->second, 1u);
}

}  // namespace
