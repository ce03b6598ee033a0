// Instructions that the real DOS image executes, counted in the emulated PC:
// for every block hook at 4800 values per second, the instructions of the
// whole card interrupt (entry stub, interrupt status, history copy, hook,
// acknowledge, end of interrupt) per sample, the multiplications and
// divisions among them, and the instructions of the host's far call per
// value; the fixed cost of a card interrupt with no hook; the deepest use of
// each of the driver's stacks; the resident block's size.
//
// DOSBox's normal core charges one cycle per instruction, prefixes included,
// and a REP string instruction one cycle plus one per iteration.  The
// emulator's code hook fires once per instruction, and for a REP string
// instruction once per iteration plus once for the final test of the count:
// the same figure (tests/image/pc_test.cpp holds it to that).
//
// DOSBox's load measurement (tests/dos/measure-load) polls the far entry in
// a busy loop both idle and active, so what it sees per sample is the
// interrupt plus, per value moved, what a call that moves a value costs more
// than one that finds the queue empty (receive) or full (transmit): the
// column "as DOSBox sees it".  DOSBox records nothing (its card leaves the
// receive buffer as it is); --signal unrecorded does the same.  Where the
// call that moves nothing costs k instructions more in the measurement's
// idle baseline (no session) than during the session (column "idle"), every
// busy-loop iteration while active is that much cheaper than the baseline's:
// DOSBox's figure then falls short by about k x cycles / (43.2 x iteration)
// instructions per sample, an iteration being the call plus the loop's own
// instructions (about 28 in tests/dos/host.cpp's loop).
//
//   kavix_icount [--blocks N] [--signal tone|silence|unrecorded]
//                [--json FILE] [--max MODE=N]... [--max386 MODE=N]...
//                [--max386sx MODE=N]... [--max486 MODE=N]...
// --max fails (exit 1) when MODE takes more than N instructions per sample,
// --max386, --max386sx and --max486 when it takes more than N clocks per
// sample on that CPU (the clock model, bench/image/clock_model.h).  An
// executed instruction that the clock model cannot price fails it too.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unicorn/unicorn.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bench/image/clock_model.h"
#include "imagepc/image_driver.h"

namespace {

enum { BLOCK = 1500, RATE = 4800, WARMUP_BLOCKS = 2 };

struct Mode {
    const char *name;  // the block hook that the mode installs
    const char *tail;  // KAVIX's options
    bool transmit;
    int16_t rx_mode;    // function 3's CX
    bool install_hook;  // false: no block hook at all
};

const Mode MODES[] = {
    {"demodam16", " -K3F8", false, 0, true},
    {"demodqfm16", " -K3F8", false, 1, true},
    {"demodqfm16-table2", " -K3F8", false, -2, true},
    {"demodam8", " -K3F8 -H8", false, 0, true},
    {"demodfm8", " -K3F8 -H8", false, 1, true},
    {"demodfm8-table2", " -K3F8 -H8", false, -2, true},
    {"modam16", " -K3F8 -A", true, 0, true},
    {"modfm16", " -K3F8", true, 0, true},
    {"modam8", " -K3F8 -H8 -A", true, 0, true},
    {"modfm8", " -K3F8 -H8", true, 0, true},
    {"no-hook16", " -K3F8", false, 0, false},
    {"no-hook8", " -K3F8 -H8", false, 0, false},
};

struct Counts {
    uint64_t instructions = 0, muls = 0, divs = 0;
};

struct StackUse {
    uint32_t lowest = 0xFFFFFFFF;  // lowest SP seen on the driver's stack
};

struct Result {
    const Mode *mode;
    Counts irq, host;
    uint64_t samples = 0, values = 0;
    uint64_t calls = 0;           // host calls counted in `host`
    uint32_t resident_bytes = 0;  // what DOS 31h kept
    uint64_t block_min = UINT64_MAX,
             block_max = 0;         // one interrupt's instructions
    uint64_t idle_call = 0;         // instructions of a call that moves nothing
    uint64_t baseline_call = 0;     // the same with no session running
    clock_model::tally irq_clocks;  // the card interrupts' clocks
    // One card interrupt's clocks with interrupts disabled (IF = 0): the
    // mean over the blocks and the most of one block.
    clock_model::clocks off_mean, off_most;
    bool enables_interrupts = false;  // IF set inside the card interrupt
    std::map<std::string, uint64_t> unpriced;

    double clocks_per_sample(double clock_model::clocks::*cpu) const
    {
        return irq_clocks.c.*cpu / (double)samples;
    }

    double per_sample() const { return irq.instructions / (double)samples; }
    // Instructions of a call that moves a value.
    double per_value() const
    {
        return values ? (host.instructions -
                         (double)(calls - values) * idle_call) /
                            values
                      : 0;
    }
    double as_dosbox() const
    {
        return per_sample() +
               (double)values / samples * (per_value() - idle_call);
    }
};

enum Input { TONE, SILENCE, UNRECORDED };

// A stack of the image, [bottom, top), as its symbols bound it.
struct Region {
    std::string name;
    uint32_t bottom, top;
};

// The stacks that the ELF names: the card interrupt's, the program's at the
// top of the resident block (start-up and host calls), and a start-up stack
// of its own where the image has one.  Bottoms that the image does not mark
// fall back to what lies below (the heap's end, .bss's end).
std::vector<Region> stack_regions(const image::Symbols &s)
{
    std::vector<Region> r;
    if (s.has("kavix_irq_stack") && s.has("kavix_irq_stack_end"))
        r.push_back({"kavix_irq_stack", s.at("kavix_irq_stack"),
                     s.at("kavix_irq_stack_end")});
    if (s.has("__startup_stack") && s.has("__startup_stack_bottom"))
        r.push_back({"__startup_stack", s.at("__startup_stack_bottom"),
                     s.at("__startup_stack")});
    uint32_t bottom = s.has("__host_stack_bottom") ? s.at("__host_stack_bottom")
                      : s.has("__heap_end")        ? s.at("__heap_end")
                                                   : s.at("__bss_end");
    r.push_back({"__stack_top", bottom, s.at("__stack_top")});
    return r;
}

// MUL/IMUL/DIV/IDIV among the instruction's bytes (prefixes skipped).
void classify(const image::Pc &pc, uint32_t at, uint32_t size, Counts &c)
{
    uint32_t k = 0;
    for (; k < size; k++) {
        uint8_t b = pc.peekb(at + k);
        if (b != 0x66 && b != 0x67 && b != 0x26 && b != 0x2E && b != 0x36 &&
            b != 0x3E && b != 0x64 && b != 0x65 && b != 0xF0 && b != 0xF2 &&
            b != 0xF3)
            break;
    }
    if (k >= size)
        return;
    uint8_t op = pc.peekb(at + k);
    if ((op == 0xF6 || op == 0xF7) && k + 1 < size) {
        int reg = pc.peekb(at + k + 1) >> 3 & 7;
        if (reg == 4 || reg == 5)
            c.muls++;
        else if (reg == 6 || reg == 7)
            c.divs++;
    } else if (op == 0x69 || op == 0x6B) {
        c.muls++;
    } else if (op == 0x0F && k + 1 < size && pc.peekb(at + k + 1) == 0xAF) {
        c.muls++;
    }
}

struct Counter {
    image::Activity counting = image::Activity::Idle;  // Idle: count nothing
    bool on = false;
    Counts irq, host;
    std::map<image::Activity, StackUse> stacks;
    clock_model::tally irq_clocks, block_off;  // block_off: the current block
    bool enables_interrupts = false;
};

int16_t tone(uint64_t k)
{
    return (int16_t)lrint(8000 * sin(2 * M_PI * 1900 * (double)k / 43200));
}

int16_t silence(uint64_t)
{
    return 0;
}

Result measure(const Mode &m, int blocks, Input input, Counter &c)
{
    image::ImageDriver d(image::default_com(), image::default_elf());
    image::Install how;
    how.tail = m.tail;
    how.environment = {"BLASTER=A220 I5 D1 H5 T6"};
    uint16_t psp = image::ImageDriver::PSP;
    c = Counter();
    image::Pc *pc = nullptr;
    clock_model::clock_meter *meter = nullptr;
    auto hook = [&c, &pc, &meter, psp](image::Activity a, uint32_t at,
                                       uint32_t size) {
        if (pc->reg(UC_X86_REG_SS) == psp) {
            StackUse &s = c.stacks[a];
            uint32_t sp = pc->reg(UC_X86_REG_SP);
            if (sp < s.lowest)
                s.lowest = sp;
        }
        bool irq = c.on && a == image::Activity::CardInterrupt;
        bool interrupts_off = (pc->reg(UC_X86_REG_EFLAGS) & 0x200) == 0;
        if (irq && !interrupts_off &&
            at < (uint32_t)image::Pc::HOST_SEGMENT * 16)
            c.enables_interrupts = true;
        meter->instruction(at, size, irq ? &c.irq_clocks : nullptr,
                           irq && interrupts_off ? &c.block_off : nullptr);
        if (!c.on)
            return;
        Counts *t = a == image::Activity::CardInterrupt ? &c.irq
                    : a == image::Activity::HostCall    ? &c.host
                                                        : nullptr;
        if (!t)
            return;
        t->instructions++;
        classify(*pc, at, size, *t);
    };
    // install makes the PC, so the hook comes after the start-up, whose
    // stack startup_lowest_sp measures on a PC of its own.
    if (!d.install(how)) {
        fprintf(stderr, "%s: KAVIX did not stay resident:\n%s\n", m.name,
                d.pc().console().c_str());
        exit(2);
    }
    pc = &d.pc();
    clock_model::clock_meter clock_meter(*pc);
    meter = &clock_meter;
    pc->set_code_hook(hook);
    Result r;
    r.mode = &m;
    r.resident_bytes = d.kept_paragraphs() * 16u;
    pc->set_recording(input != UNRECORDED);
    image::Source source = input == TONE ? tone : silence;
    uint32_t x = 1;
    auto next_value = [&x]() {
        x = x * 1103515245u + 12345u;
        return (uint8_t)(x >> 16);
    };
    if (m.install_hook) {
        // The load measurement's idle baseline: a session started and
        // stopped at once, then the far entry polled until it moves nothing.
        uint64_t before = c.host.instructions;
        if (m.transmit) {
            d.start_transmit(RATE);
            d.stop();
            d.fill(next_value);
            c.on = true;
            d.fill(next_value);
        } else {
            d.start_receive(RATE, m.rx_mode, source);
            d.stop();
            d.drain();
            c.on = true;
            d.drain();
        }
        c.on = false;
        r.baseline_call = c.host.instructions - before;
        c.host = Counts();
        x = 1;  // the measured session gets the same values either way
    }
    if (m.transmit) {
        d.start_transmit(RATE);
    } else if (m.install_hook) {
        d.start_receive(RATE, m.rx_mode, source);
    } else {
        // Function 1 alone: the transfer runs, no hook is installed.
        d.call(0x01, RATE);
        pc->set_input(source);
    }
    for (int k = 0; k < WARMUP_BLOCKS + blocks; k++) {
        bool counted = k >= WARMUP_BLOCKS;
        if (m.transmit) {
            c.on = counted;
            int n = d.fill(next_value);  // ends with a refused call
            c.on = false;
            if (counted) {
                r.values += n;
                r.calls += n + 1;
            }
        }
        uint64_t before = c.irq.instructions;
        c.block_off = clock_model::tally();
        c.on = counted;
        if (!d.block()) {
            fprintf(stderr, "%s: no block\n", m.name);
            exit(2);
        }
        c.on = false;
        if (counted) {
            uint64_t n = c.irq.instructions - before;
            r.block_min = std::min(r.block_min, n);
            r.block_max = std::max(r.block_max, n);
            const clock_model::clocks &o = c.block_off.c;
            r.off_mean += o;
            r.off_most.dx = std::max(r.off_most.dx, o.dx);
            r.off_most.sx = std::max(r.off_most.sx, o.sx);
            r.off_most.i486 = std::max(r.off_most.i486, o.i486);
        }
        if (!m.transmit && m.install_hook) {
            c.on = counted;
            size_t n = d.drain().size();  // ends with a call finding it empty
            c.on = false;
            if (counted) {
                r.values += n;
                r.calls += n + 1;
            }
        }
        if (counted)
            r.samples += BLOCK;
    }
    // One call that moves nothing, alone: the queue is full (transmit) or
    // empty (receive) now.
    if (m.install_hook) {
        if (m.transmit)
            d.fill(next_value);
        uint64_t before = c.host.instructions;
        c.on = true;
        if (m.transmit)
            d.fill(next_value);  // the refused value again: one call
        else
            d.drain();
        c.on = false;
        r.idle_call = c.host.instructions - before;
    }
    d.stop();
    // The other functions, idle, for the host calls' stack: the install
    // check, function 3 outside a session, the ones that do nothing and
    // unknown ones.
    for (uint8_t fn : {0x00, 0x03, 0x05, 0x09, 0x06, 0xFE, 0x04})
        d.call(fn, 0, 1);
    for (const std::string &s : d.complaints())
        fprintf(stderr, "%s: %s\n", m.name, s.c_str());
    clock_meter.flush();
    pc->set_code_hook(nullptr);
    r.irq = c.irq;
    r.host = c.host;
    r.irq_clocks = c.irq_clocks;
    r.enables_interrupts = c.enables_interrupts;
    r.unpriced = clock_meter.unknown();
    r.off_mean.dx /= blocks;
    r.off_mean.sx /= blocks;
    r.off_mean.i486 /= blocks;
    r.host.instructions -= r.idle_call;
    return r;
}

// The start-up's lowest SP on the driver's own stacks (DOS's stack at the
// top of the segment, before the start-up moves to its own, left out): a
// run of the program with the hook on.
uint32_t startup_lowest_sp(const Mode &m, const std::vector<Region> &regions)
{
    image::CardSettings card;
    image::Pc pc(card);
    uint32_t lowest = 0xFFFFFFFF;
    pc.set_code_hook([&](image::Activity, uint32_t, uint32_t) {
        if (pc.reg(UC_X86_REG_SS) != image::ImageDriver::PSP)
            return;
        uint32_t sp = pc.reg(UC_X86_REG_SP);
        for (const Region &g : regions)
            if (sp > g.bottom && sp <= g.top && sp < lowest)
                lowest = sp;
    });
    pc.run_program(image::read_file(image::default_com()),
                   image::ImageDriver::PSP, m.tail,
                   {"BLASTER=A220 I5 D1 H5 T6"}, "C:\\KAVIX.COM");
    return lowest;
}

// Where a context's lowest SP lies: depth below the top of its stack.
struct Depth {
    std::string context;
    uint32_t lowest = 0xFFFFFFFF;
    const Region *region = nullptr;
    uint32_t bytes() const { return region ? region->top - lowest : 0; }
};

void place(Depth &d, const std::vector<Region> &regions)
{
    for (const Region &g : regions)
        if (d.lowest >= g.bottom && d.lowest <= g.top)
            d.region = &g;
}

void usage()
{
    fprintf(
        stderr,
        "usage: kavix_icount [--blocks N] [--signal tone|silence|unrecorded] "
        "[--json FILE] [--max MODE=N]... [--max386 MODE=N]... "
        "[--max386sx MODE=N]... [--max486 MODE=N]...\n");
    exit(2);
}

}  // namespace

int main(int argc, char **argv)
{
    int blocks = 8;
    Input input = TONE;
    const char *json = nullptr;
    // Budgets per sample: instructions, and clocks on each CPU.
    static const char *const METRICS[] = {"--max", "--max386", "--max386sx",
                                          "--max486"};
    std::map<std::string, double> limits[4];
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--blocks" && i + 1 < argc) {
            blocks = atoi(argv[++i]);
        } else if (a == "--signal" && i + 1 < argc) {
            std::string s = argv[++i];
            if (s == "tone")
                input = TONE;
            else if (s == "silence")
                input = SILENCE;
            else if (s == "unrecorded")
                input = UNRECORDED;
            else
                usage();
        } else if (a == "--json" && i + 1 < argc) {
            json = argv[++i];
        } else if (std::find_if(std::begin(METRICS), std::end(METRICS),
                                [&a](const char *m) { return a == m; }) !=
                       std::end(METRICS) &&
                   i + 1 < argc) {
            int metric = 0;
            while (a != METRICS[metric])
                metric++;
            std::string s = argv[++i];
            size_t eq = s.find('=');
            if (eq == std::string::npos)
                usage();
            limits[metric][s.substr(0, eq)] = atof(s.c_str() + eq + 1);
        } else {
            usage();
        }
    }
    if (blocks < 1)
        usage();
    for (int metric = 0; metric < 4; metric++)
        for (const auto &l : limits[metric]) {
            bool known = false;
            for (const Mode &m : MODES)
                known = known || l.first == m.name;
            if (!known) {
                fprintf(stderr, "%s: no mode %s\n", METRICS[metric],
                        l.first.c_str());
                return 2;
            }
        }

    std::vector<Result> results;
    std::vector<Region> regions =
        stack_regions(image::Symbols(image::default_elf()));
    Depth startup, host, irq;
    startup.context = "start-up";
    host.context = "host calls";
    irq.context = "card interrupt";
    for (const Mode &m : MODES) {
        Counter c;
        results.push_back(measure(m, blocks, input, c));
        host.lowest =
            std::min(host.lowest, c.stacks[image::Activity::HostCall].lowest);
        irq.lowest = std::min(irq.lowest,
                              c.stacks[image::Activity::CardInterrupt].lowest);
        startup.lowest =
            std::min(startup.lowest, startup_lowest_sp(m, regions));
    }
    Depth *depths[] = {&startup, &host, &irq};
    for (Depth *d : depths)
        place(*d, regions);

    static const char *const INPUT_NAMES[] = {"a 1900 Hz tone", "silence",
                                              "nothing recorded, as in DOSBox"};
    printf("Instructions of the DOS image at %d values per second (%d blocks "
           "of %d "
           "samples per mode; receive input: %s)\n\n",
           RATE, blocks, BLOCK, INPUT_NAMES[input]);
    printf("| mode | instructions/sample | MUL+IMUL/sample | DIV+IDIV/sample | "
           "instructions/block, mean (fewest-most) | far call moving a value / "
           "moving none | "
           "instructions/sample as DOSBox sees it |\n");
    printf("|---|---|---|---|---|---|---|\n");
    for (const Result &r : results) {
        double s = (double)r.samples;
        printf("| %s | %.1f | %.2f | %.3f | %.0f (%llu-%llu) |", r.mode->name,
               r.per_sample(), r.irq.muls / s, r.irq.divs / s,
               r.irq.instructions / (s / BLOCK),
               (unsigned long long)r.block_min,
               (unsigned long long)r.block_max);
        if (r.values)
            printf(" %.1f / %llu (idle %llu) | %.1f |\n", r.per_value(),
                   (unsigned long long)r.idle_call,
                   (unsigned long long)r.baseline_call, r.as_dosbox());
        else
            printf(" - | %.1f |\n", r.per_sample());
    }
    printf("\nClocks of the card interrupt per sample (the model of "
           "bench/image/clock_model.h), and of one card interrupt with "
           "interrupts disabled\n\n");
    printf("| mode | instructions/sample | 386DX clocks/sample | 386SX "
           "clocks/sample | 486 clocks/sample | interrupts off per block, "
           "clocks 386DX / 386SX / 486, mean (most) |\n");
    printf("|---|---|---|---|---|---|\n");
    for (const Result &r : results)
        printf("| %s | %.1f | %.1f | %.1f | %.1f | %.0f (%.0f) / %.0f (%.0f) / "
               "%.0f (%.0f)%s |\n",
               r.mode->name, r.per_sample(),
               r.clocks_per_sample(&clock_model::clocks::dx),
               r.clocks_per_sample(&clock_model::clocks::sx),
               r.clocks_per_sample(&clock_model::clocks::i486), r.off_mean.dx,
               r.off_most.dx, r.off_mean.sx, r.off_most.sx, r.off_mean.i486,
               r.off_most.i486,
               r.enables_interrupts ? "; enables interrupts inside" : "");
    bool any_enable = false;
    for (const Result &r : results)
        any_enable = any_enable || r.enables_interrupts;
    printf("\n%s\n", any_enable
                         ? "Some card interrupts run with IF set (marked): "
                           "the time with interrupts off is less than theirs."
                         : "Every card interrupt runs with IF clear from its "
                           "first instruction to its IRET: the time with "
                           "interrupts off is the whole interrupt (the "
                           "CPU's own entry not included).");
    printf("\nResident block (DOS 31h, from the PSP on): %u bytes\n",
           results[0].resident_bytes);
    printf(
        "\n| stack | deepest use | bytes below the top of |\n|---|---|---|\n");
    for (const Depth *d : depths) {
        if (d->region)
            printf("| %s | %u | %s (%u bytes) |\n", d->context.c_str(),
                   d->bytes(), d->region->name.c_str(),
                   d->region->top - d->region->bottom);
        else
            printf("| %s | ? | lowest SP %04Xh, in no stack that the ELF names "
                   "|\n",
                   d->context.c_str(), d->lowest);
    }

    if (json) {
        FILE *f = fopen(json, "w");
        if (!f) {
            perror(json);
            return 2;
        }
        static const char *const INPUT_KEYS[] = {"tone1900", "silence",
                                                 "unrecorded"};
        fprintf(f,
                "{\n  \"values_per_second\": %d,\n  \"blocks\": %d,\n  "
                "\"input\": \"%s\",\n"
                "  \"modes\": {\n",
                RATE, blocks, INPUT_KEYS[input]);
        for (size_t k = 0; k < results.size(); k++) {
            const Result &r = results[k];
            double s = (double)r.samples;
            fprintf(f,
                    "    \"%s\": {\"instructions_per_sample\": %.3f, "
                    "\"muls_per_sample\": %.4f, \"divs_per_sample\": %.4f, "
                    "\"block_min\": %llu, \"block_max\": %llu, "
                    "\"call_moving_value\": %.3f, \"call_moving_none\": %llu, "
                    "\"call_moving_none_idle\": %llu, "
                    "\"as_dosbox_per_sample\": %.3f, \"values\": %llu, "
                    "\"clocks386_per_sample\": %.3f, "
                    "\"clocks386sx_per_sample\": %.3f, "
                    "\"clocks486_per_sample\": %.3f, "
                    "\"irq_off_clocks386\": %.1f, "
                    "\"irq_off_clocks386sx\": %.1f, "
                    "\"irq_off_clocks486\": %.1f, "
                    "\"irq_off_most_clocks386\": %.1f, "
                    "\"irq_off_most_clocks386sx\": %.1f, "
                    "\"irq_off_most_clocks486\": %.1f, "
                    "\"irq_enables_interrupts\": %s}%s\n",
                    r.mode->name, r.per_sample(), r.irq.muls / s,
                    r.irq.divs / s, (unsigned long long)r.block_min,
                    (unsigned long long)r.block_max, r.per_value(),
                    (unsigned long long)r.idle_call,
                    (unsigned long long)r.baseline_call,
                    r.values ? r.as_dosbox() : r.per_sample(),
                    (unsigned long long)r.values,
                    r.clocks_per_sample(&clock_model::clocks::dx),
                    r.clocks_per_sample(&clock_model::clocks::sx),
                    r.clocks_per_sample(&clock_model::clocks::i486),
                    r.off_mean.dx, r.off_mean.sx, r.off_mean.i486,
                    r.off_most.dx, r.off_most.sx, r.off_most.i486,
                    r.enables_interrupts ? "true" : "false",
                    k + 1 < results.size() ? "," : "");
        }
        fprintf(f, "  },\n  \"resident_bytes\": %u,\n",
                results[0].resident_bytes);
        fprintf(f, "  \"stack_bytes\": {");
        for (size_t k = 0; k < 3; k++)
            fprintf(f, "%s\"%s\": %u", k ? ", " : "",
                    depths[k]->context.c_str(), depths[k]->bytes());
        fprintf(f, "}\n}\n");
        fclose(f);
    }

    int status = 0;
    static const char *const UNITS[] = {"instructions", "386DX clocks",
                                        "386SX clocks", "486 clocks"};
    for (const Result &r : results) {
        double per[4] = {r.per_sample(),
                         r.clocks_per_sample(&clock_model::clocks::dx),
                         r.clocks_per_sample(&clock_model::clocks::sx),
                         r.clocks_per_sample(&clock_model::clocks::i486)};
        for (int metric = 0; metric < 4; metric++) {
            auto l = limits[metric].find(r.mode->name);
            if (l != limits[metric].end() && per[metric] > l->second) {
                fprintf(stderr, "%s: %.1f %s per sample, more than %g\n",
                        r.mode->name, per[metric], UNITS[metric], l->second);
                status = 1;
            }
        }
        // Nothing may go unpriced: an instruction that the clock table
        // lacks would count 0 clocks.
        for (const auto &u : r.unpriced) {
            fprintf(stderr,
                    "%s: no clock count for '%s' (%llu times): add it to "
                    "bench/image/clock_model.cpp\n",
                    r.mode->name, u.first.c_str(),
                    (unsigned long long)u.second);
            status = 1;
        }
    }
    return status;
}
