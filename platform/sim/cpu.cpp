// The processor's interrupt flag.  Turning it on delivers at once whatever
// the interrupt controllers hold pending, as STI does one instruction later.
#include "platform/sim/machine.h"

namespace sim {
namespace machine {
namespace {
bool interrupt_flag = true;
}

void set_if(bool on)
{
    interrupt_flag = on;
    if (on)
        deliver_interrupts();
}

void set_if_quiet(bool on)
{
    interrupt_flag = on;
}

bool get_if()
{
    return interrupt_flag;
}

}  // namespace machine

bool interrupts_enabled()
{
    return machine::get_if();
}

}  // namespace sim

void disable(void)
{
    sim::machine::ensure_power();
    sim::machine::set_if(false);
}

void enable(void)
{
    sim::machine::ensure_power();
    sim::machine::set_if(true);
}
