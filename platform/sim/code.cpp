// Host-side code planted at addresses of the simulated memory, and the ways
// the processor reaches it: software interrupts, far calls and hardware
// interrupts through the vector table.
#include <stdio.h>

#include <map>

#include "platform/sim/machine.h"

namespace sim {
namespace machine {
namespace {

std::map<uint32_t, Code> &planted()
{
    static std::map<uint32_t, Code> code;
    return code;
}

std::string where(farptr at)
{
    char text[16];
    snprintf(text, sizeof text, "%04X:%04X", at.seg, at.off);
    return text;
}

// What sits at an address the processor jumps to: planted code runs, the
// IRET of the vector table's default returns, anything else would crash a
// real machine.
void jump(farptr at, REGPACK &r, const std::string &how)
{
    if (run_code_at(at, r))
        return;
    if (read_byte(far_linear(at)) != 0xCF)
        complain(how + " leads to " + where(at) + ", where no code is");
}

std::string vector_name(uint8_t vector)
{
    char text[8];
    snprintf(text, sizeof text, "%02Xh", vector);
    return text;
}

}  // namespace

bool run_code_at(farptr at, REGPACK &r)
{
    auto it = planted().find(far_linear(at) & (MEMORY_BYTES - 1));
    if (it == planted().end())
        return false;
    // A copy: the code may plant over itself.
    Code code = it->second;
    code(r);
    return true;
}

void reset_code()
{
    planted().clear();
}

void hardware_interrupt(uint8_t vector)
{
    REGPACK r = REGPACK();
    set_if(false);
    jump(getvect(vector), r,
         "hardware interrupt vector " + vector_name(vector));
    // IRET: the flags from before the interrupt, whose IF was set.  The
    // controllers' delivery loop goes on with whatever is pending next.
    set_if_quiet(true);
}

}  // namespace machine

void plant(farptr at, Code code, const void *bytes, size_t n)
{
    machine::ensure_power();
    if (bytes)
        poke_bytes(far_linear(at), bytes, n);
    machine::planted()[far_linear(at) & (machine::MEMORY_BYTES - 1)] = code;
}

void raise(uint8_t vector, REGPACK &r)
{
    machine::ensure_power();
    bool was = machine::get_if();
    machine::set_if(false);
    machine::jump(getvect(vector), r,
                  "software interrupt " + machine::vector_name(vector));
    machine::set_if(was);  // IRET
}

void far_call(farptr entry, REGPACK &r)
{
    machine::ensure_power();
    if (!machine::run_code_at(entry, r))
        machine::complain("far call to " + machine::where(entry) +
                          ", where no code is");
}

}  // namespace sim

void intr(uint8_t vector, REGPACK *regs)
{
    sim::raise(vector, *regs);
}
