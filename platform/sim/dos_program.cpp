// The program as DOS starts and ends it: its PSP (environment segment at
// 2Ch, command tail at 80h), its environment block, the arguments the C
// start-up splits from the command line, exit with at-exit hooks, and
// terminate-and-stay-resident.
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>

#include "platform/sim/dos.h"
#include "platform/sim/machine.h"

namespace sim {
namespace machine {
namespace {

const char program_path[] = "C:\\KAVIX.COM";

std::vector<std::string> arguments;  // argument 0 is the program's path
std::vector<void (*)(void)> hooks;
enum { MAX_HOOKS = 32 };  // what the C library guarantees

bool running = false;
jmp_buf run_end;
Outcome outcome;

uint32_t psp_at()
{
    return (uint32_t)DRIVER_PSP << 4;
}

void write_psp()
{
    uint32_t p = psp_at();
    for (uint32_t k = 0; k < 0x100; k++)
        pokeb(p + k, 0);
    pokeb(p, 0xCD);  // INT 20h, where every PSP starts
    pokeb(p + 1, 0x20);
    pokew(p + 2, (uint16_t)(DRIVER_PSP + DRIVER_PARAGRAPHS));
    pokew(p + 0x2C, ENV_SEGMENT);
}

// The command tail at 80h: its length, the arguments each after a blank,
// and a carriage return; at most 126 characters, as DOS keeps.
void write_command_tail()
{
    std::string tail;
    for (size_t k = 1; k < arguments.size(); k++)
        tail += " " + arguments[k];
    if (tail.size() > 126)
        tail.resize(126);
    uint32_t p = psp_at() + 0x80;
    pokeb(p, (uint8_t)tail.size());
    poke_bytes(p + 1, tail.data(), tail.size());
    pokeb(p + 1 + (uint32_t)tail.size(), 0x0D);
}

void end_run()
{
    if (running)
        longjmp(run_end, 1);
    // Outside run_program the test process ends, so that a test can expect
    // the exit (gtest's EXPECT_EXIT).
    fflush(stdout);
    exit(outcome.exit_code);
}

}  // namespace

void reset_dos()
{
    build_memory_chain();
    claim_block(ENV_SEGMENT, ENV_PARAGRAPHS, DRIVER_PSP);
    claim_block(DRIVER_PSP, DRIVER_PARAGRAPHS, DRIVER_PSP);
    write_psp();
    arguments.assign(1, program_path);
    write_command_tail();
    hooks.clear();
    set_environment({});
}

}  // namespace machine

void set_command_line(const std::vector<std::string> &args)
{
    machine::ensure_power();
    machine::arguments.assign(1, machine::program_path);
    machine::arguments.insert(machine::arguments.end(), args.begin(),
                              args.end());
    machine::write_command_tail();
}

// The environment block: "NAME=value" strings each ending in a zero, a
// further zero, then the word 1 and the program's path, as DOS 3+ builds it.
void set_environment(const std::vector<std::string> &environment)
{
    using namespace machine;
    ensure_power();
    std::string block;
    for (const std::string &s : environment)
        block += s + '\0';
    if (environment.empty())
        block += '\0';
    block += '\0';
    block += '\x01';
    block += '\0';
    block += program_path;
    block += '\0';
    if (block.size() > (size_t)ENV_PARAGRAPHS * 16) {
        fprintf(stderr,
                "simulated PC: environment of %zu bytes does not fit "
                "the environment block (%u bytes)\n",
                block.size(), ENV_PARAGRAPHS * 16);
        abort();
    }
    uint32_t e = (uint32_t)ENV_SEGMENT << 4;
    for (uint32_t k = 0; k < (uint32_t)ENV_PARAGRAPHS * 16; k++)
        pokeb(e + k, 0);
    poke_bytes(e, block.data(), block.size());
}

uint16_t driver_env_segment()
{
    return machine::ENV_SEGMENT;
}

Outcome run_program(int (*entry)(int, char **),
                    const std::vector<std::string> &args,
                    const std::vector<std::string> &environment)
{
    using namespace machine;
    ensure_power();
    // DOS loads the program: environment block and program block (already
    // shrunk to its resident size, as the start-up code does), a fresh PSP.
    claim_block(ENV_SEGMENT, ENV_PARAGRAPHS, DRIVER_PSP);
    claim_block(DRIVER_PSP, DRIVER_PARAGRAPHS, DRIVER_PSP);
    write_psp();
    set_command_line(args);
    set_environment(environment);
    hooks.clear();
    outcome = Outcome();

    std::vector<std::vector<char>> storage;
    for (const std::string &a : arguments)
        storage.emplace_back(a.begin(), a.end()), storage.back().push_back(0);
    std::vector<char *> argv;
    for (auto &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    running = true;
    if (setjmp(run_end) == 0) {
        int code = entry((int)arguments.size(), argv.data());
        pc_exit(code);  // returning from main is exit
    }
    running = false;
    set_if_quiet(true);  // back in DOS, interrupts are on
    if (!outcome.resident)
        free_owned_by(DRIVER_PSP);
    return outcome;
}

}  // namespace sim

using namespace sim::machine;

uint16_t psp_segment(void)
{
    return DRIVER_PSP;
}

int program_argc(void)
{
    ensure_power();
    return (int)arguments.size();
}

const char *program_argv(int i)
{
    ensure_power();
    if (i < 0 || i >= (int)arguments.size())
        return nullptr;
    return arguments[i].c_str();
}

// Reads the environment block that the PSP names, in simulated memory; the
// text returned lies there.
const char *pc_getenv(const char *name)
{
    ensure_power();
    uint16_t env = sim::peekw(((uint32_t)DRIVER_PSP << 4) + 0x2C);
    uint8_t *block = (uint8_t *)far_to_near(make_far(env, 0));
    size_t n = 0;
    while (name[n])
        n++;
    for (uint32_t k = 0; block[k] != 0 && k < 0x8000;) {
        const char *entry = (const char *)block + k;
        size_t len = 0;
        while (entry[len])
            len++;
        bool match = len > n && entry[n] == '=';
        for (size_t c = 0; match && c < n; c++)
            match = entry[c] == name[c];
        if (match)
            return entry + n + 1;
        k += (uint32_t)len + 1;
    }
    return nullptr;
}

int pc_atexit(void (*hook)(void))
{
    ensure_power();
    if (hooks.size() >= MAX_HOOKS)
        return 1;
    hooks.push_back(hook);
    return 0;
}

void pc_exit(int code)
{
    ensure_power();
    // Each hook leaves the list before it runs, so a hook that exits does not
    // run again.
    while (!hooks.empty()) {
        void (*hook)(void) = hooks.back();
        hooks.pop_back();
        hook();
    }
    outcome.resident = false;
    outcome.exit_code = code & 0xFF;
    end_run();
    abort();  // not reached
}

// DOS 31h: the block shrinks (or grows, when the memory after it is free) to
// the paragraphs asked for and stays allocated; at-exit hooks do not run.
// With the keep_refused fault DOS comes back, as when the call fails.
void keep(uint8_t return_code, uint16_t paragraphs)
{
    ensure_power();
    if (sim::machine::faults().keep_refused)
        return;
    resize_block(DRIVER_PSP, paragraphs);
    outcome.resident = true;
    outcome.exit_code = return_code;
    outcome.kept_paragraphs = paragraphs;
    end_run();
}
