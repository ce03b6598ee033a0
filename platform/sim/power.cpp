// Power on: every device of the simulated PC to its state at switch-on, and
// the list of what a real machine would have noticed going wrong.
#include "platform/sim/card.h"
#include "platform/sim/machine.h"

namespace sim {
namespace machine {
namespace {

bool powered = false;
Card the_card;
Faults the_faults;
std::vector<std::string> complaints;

}  // namespace

// Out of line, so that the check on every port access stays a test.
__attribute__((noinline)) static void power_on_default()
{
    power_on(Card());
}

void ensure_power()
{
    if (!powered)
        power_on_default();
}

const Card &card()
{
    return the_card;
}

const Faults &faults()
{
    return the_faults;
}

bool take_misread82()
{
    if (the_faults.misread82 <= 0)
        return false;
    the_faults.misread82--;
    return true;
}

bool take_lost_delivery()
{
    if (the_faults.lost_deliveries <= 0)
        return false;
    the_faults.lost_deliveries--;
    return true;
}

// Each distinct complaint once: a fault that repeats every sample would
// otherwise flood the list.
void complain(const std::string &what)
{
    for (const std::string &c : complaints)
        if (c == what)
            return;
    complaints.push_back(what);
}

}  // namespace machine

void power_on(const Card &c)
{
    using namespace machine;
    powered = true;
    the_card = c;
    the_faults = Faults();
    complaints.clear();
    reset_memory();
    reset_code();
    for (int v = 0; v < 256; v++)
        setvect((uint8_t)v, make_far(IRET_SEG, IRET_OFS));
    write_byte(far_linear(make_far(IRET_SEG, IRET_OFS)), 0xCF);
    set_if_quiet(true);
    reset_pic();
    reset_dma();
    reset_v86();
    reset_dsp();
    reset_mixer();
    reset_ports();
    reset_serial();
    reset_clock();
    reset_dos();
}

void set_faults(const Faults &f)
{
    machine::ensure_power();
    machine::the_faults = f;
}

const std::vector<std::string> &hardware_complaints()
{
    return machine::complaints;
}

}  // namespace sim
