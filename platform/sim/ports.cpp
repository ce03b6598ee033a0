// The I/O port bus.  Each device model answers for its own ports; a port no
// device claims reads 0xFF, as on an ISA bus, and ignores writes.  Every
// access is recorded in the trace with the sample clock at that moment.
#include "platform/sim/card.h"
#include "platform/sim/machine.h"

namespace sim {
namespace machine {
namespace {

std::vector<PortAccess> trace;

bool (*const readers[])(uint16_t, uint8_t *) = {
    pic_read, dma_read, dsp_read, mixer_read, serial_read,
};
bool (*const writers[])(uint16_t, uint8_t) = {
    pic_write, dma_write, dsp_write, mixer_write, serial_write,
};

}  // namespace

void reset_ports()
{
    trace.clear();
}

}  // namespace machine

const std::vector<PortAccess> &port_trace()
{
    return machine::trace;
}

void clear_port_trace()
{
    machine::trace.clear();
}

std::vector<uint8_t> writes_to(uint16_t port)
{
    std::vector<uint8_t> values;
    for (const PortAccess &a : machine::trace)
        if (a.write && a.port == port)
            values.push_back(a.value);
    return values;
}

}  // namespace sim

using namespace sim::machine;

uint8_t inportb(uint16_t port)
{
    ensure_power();
    uint8_t value = 0xFF;
    for (auto reader : readers)
        if (reader(port, &value))
            break;
    trace.push_back(sim::PortAccess{port, value, false, sim::now()});
    return value;
}

// The write is recorded before the device acts on it, so that accesses made
// by an interrupt it lets through come after it in the trace.
void outportb(uint16_t port, uint8_t value)
{
    ensure_power();
    trace.push_back(sim::PortAccess{port, value, true, sim::now()});
    for (auto writer : writers)
        if (writer(port, value))
            break;
}
