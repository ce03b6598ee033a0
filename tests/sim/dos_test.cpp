// DOS as the simulated PC provides it: the program's PSP, memory blocks,
// environment, arguments, exit and staying resident; and the serial port.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/sim.h"

namespace {

// A memory control block lies one paragraph (16 bytes) below the segment it describes: segment
// 0x1000 gives linear 0xFFF0. The tests read its type at +0, its owner at +1 and its size in
// paragraphs at +3. The segment must not be 0, since the subtraction would wrap.
uint32_t mcb_of(uint16_t segment)
{
    return ((uint32_t)segment - 1) << 4;
}

std::vector<int> hook_order;
void hook_a()
{
    hook_order.push_back(1);
}
void hook_b()
{
    hook_order.push_back(2);
}

int returns_three(int, char **)
{
    return 3;
}

int stays_resident(int, char **)
{
    pc_atexit(hook_a);
    // Asks for the whole size recorded in the program's own control block, so nothing is trimmed.
    keep(0, sim::peekw(mcb_of(psp_segment()) + 3));
    return 9;  // not reached
}

int stays_small(int, char **)
{
    keep(0, 0x0400);
    return 9;
}

int exits_with_hooks(int, char **)
{
    // Registered as 1 then 2, so running them last first leaves {2, 1} in hook_order.
    pc_atexit(hook_a);
    pc_atexit(hook_b);
    pc_exit(1);
}

}  // namespace

TEST(Dos, ProgramBlocksAndEnvironmentAsDosLaysThemOut)
{
    sim::power_on();
    uint32_t psp = (uint32_t)psp_segment() << 4;
    EXPECT_EQ(psp_segment(), sim::driver_psp());
    // The word at offset 2Ch of the PSP holds the environment's segment.
    EXPECT_EQ(sim::peekw(psp + 0x2C), sim::driver_env_segment());
    // 'M' marks a block with another after it in the chain; the last one carries 'Z'.
    EXPECT_EQ(sim::peekb(mcb_of(psp_segment())), 'M');
    EXPECT_EQ(sim::peekw(mcb_of(psp_segment()) + 1), psp_segment());
    EXPECT_GT(sim::peekw(mcb_of(psp_segment()) + 3), 0);
    // The environment is a separate block, but its owner field names the program's PSP.
    EXPECT_EQ(sim::peekw(mcb_of(sim::driver_env_segment()) + 1), psp_segment());
}

TEST(Dos, FreedResidentMemoryReturnsToTheSameFreeTotal)
{
    sim::power_on();
    // A program that returns normally gives its memory back, so this run clears the machine for
    // the baseline.
    sim::run_program(returns_three, {}, {});
    uint32_t before = sim::free_paragraphs();  // nothing loaded

    sim::Outcome o = sim::run_program(stays_resident, {}, {});
    EXPECT_TRUE(o.resident);
    EXPECT_EQ(o.exit_code, 0);
    EXPECT_TRUE(hook_order.empty());  // keep runs no at-exit hooks
    uint16_t block = sim::peekw(mcb_of(psp_segment()) + 3);
    EXPECT_EQ(o.kept_paragraphs, block);
    uint32_t resident = sim::free_paragraphs();
    EXPECT_LT(resident, before);

    // What the driver's removal does: environment block, then its own.
    freemem(sim::peekw(((uint32_t)psp_segment() << 4) + 0x2C));
    EXPECT_GT(sim::free_paragraphs(), resident);
    // The environment has to go first: its segment number is read from the PSP, which lies in the
    // block freed here.
    freemem(psp_segment());
    EXPECT_EQ(sim::free_paragraphs(), before);
    EXPECT_TRUE(sim::hardware_complaints().empty());
    freemem(0x1234);  // no block there: DOS refuses
    EXPECT_EQ(sim::hardware_complaints().size(), 1u);
    EXPECT_EQ(sim::free_paragraphs(), before);
}

TEST(Dos, KeepShrinksTheBlockToWhatItKeeps)
{
    sim::power_on();
    uint32_t loaded = sim::free_paragraphs();
    uint16_t block = sim::peekw(mcb_of(psp_segment()) + 3);
    sim::Outcome o = sim::run_program(stays_small, {}, {});
    EXPECT_TRUE(o.resident);
    EXPECT_EQ(o.kept_paragraphs, 0x0400);
    EXPECT_EQ(sim::peekw(mcb_of(psp_segment()) + 3), 0x0400);
    // Only the paragraphs beyond those kept become free. A block of 0x1000 would add 0x0C00 to the
    // total, with nothing deducted for a further control block.
    EXPECT_EQ(sim::free_paragraphs(), loaded + block - 0x0400);
}

TEST(Dos, ExitRunsHooksLastFirstAndEndsTheRun)
{
    sim::power_on();
    sim::Outcome o = sim::run_program(exits_with_hooks, {}, {});
    EXPECT_FALSE(o.resident);
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_EQ(hook_order, (std::vector<int>{2, 1}));
    // A second run still works, so pc_exit ended only the program and not the simulator.
    EXPECT_EQ(sim::run_program(returns_three, {}, {}).exit_code, 3);
}

TEST(DosDeathTest, ExitOutsideARunEndsTheProcess)
{
    // With no run to return to, the exit code goes to the host process; the death test confines
    // that to a child process.
    EXPECT_EXIT(pc_exit(7), testing::ExitedWithCode(7), "");
}

TEST(Dos, ArgumentsCommandTailAndEnvironmentInMemory)
{
    sim::power_on();
    // The lambda captures nothing, so it can hand its results out only through statics. The
    // strings are copied during the run and checked after it.
    static std::string blaster, path, argv1;
    static int argc;
    static uint8_t tail_length;
    static bool missing;
    sim::run_program(
        [](int, char **) {
            argc = program_argc();
            argv1 = program_argv(1);
            tail_length = sim::peekb(((uint32_t)psp_segment() << 4) + 0x80);
            blaster = pc_getenv("BLASTER");
            path = pc_getenv("PATH");
            // "BLAST" is a prefix of a name that is set and "A220" begins its value; a lookup that
            // matched either would be too loose.
            missing =
                pc_getenv("BLAST") == nullptr && pc_getenv("A220") == nullptr;
            return 0;
        },
        {"-ifb", "-A"}, {"PATH=C:\\DOS", "BLASTER=A220 I5 D1 H5 T6"});
    EXPECT_EQ(argc, 3);
    EXPECT_EQ(argv1, "-ifb");
    // Each argument is preceded by a space: 1 + 4 + 1 + 2 = 8.
    EXPECT_EQ(tail_length, 8);  // " -ifb -A"
    EXPECT_EQ(blaster, "A220 I5 D1 H5 T6");
    EXPECT_EQ(path, "C:\\DOS");
    EXPECT_TRUE(missing);

    // Read from the block in memory: a change there is what getenv sees.
    sim::set_environment({"BLASTER=A240"});
    uint16_t env = sim::peekw(((uint32_t)psp_segment() << 4) + 0x2C);
    // "BLASTER=" fills offsets 0 to 7 and 'A' is at 8, so offset 9 is the '2' of A240.
    sim::pokeb(((uint32_t)env << 4) + 9, '6');
    EXPECT_STREQ(pc_getenv("BLASTER"), "A640");
    EXPECT_EQ(pc_getenv("PATH"), nullptr);
}

TEST(Dos, DelayLetsTheMachineRunForThatLong)
{
    sim::power_on();
    delay(1);
    // The exact figure is 43.2 samples, so either neighbouring whole number passes.
    EXPECT_GE(sim::now(), 43u);  // 1 ms at 43200 samples per second
    EXPECT_LE(sim::now(), 44u);
    delay(1000);
    EXPECT_GE(sim::now(), 43200u + 43u);
}

TEST(Serial, ModemControlRegisterKeepsWhatWasWritten)
{
    sim::power_on();
    outportb(0x3FC, 0x0B);
    EXPECT_EQ(inportb(0x3FC), 0x0B);
    EXPECT_EQ(sim::modem_control(0x3F8), 0x0B);
    EXPECT_EQ(inportb(0x2FC), 0xFF);  // no COM2 fitted
    sim::add_serial_port(0x2F8);
    outportb(0x2FC, 0x02);
    EXPECT_EQ(sim::modem_control(0x2F8), 0x02);
}
