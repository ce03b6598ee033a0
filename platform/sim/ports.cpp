// The I/O port bus.  Each device model answers for its own ports; a port no
// device claims reads 0xFF, as on an ISA bus, and ignores writes.  Every
// access is counted and, unless tracing is off, recorded in the trace with
// the sample clock at that moment.
#include "platform/sim/card.h"
#include "platform/sim/machine.h"

namespace sim {
namespace machine {
namespace {

std::vector<PortAccess> trace;
uint64_t accesses = 0;
bool tracing = true;

void record(uint16_t port, uint8_t value, bool write)
{
    accesses++;
    if (tracing)
        trace.push_back(sim::PortAccess{port, value, write, sim::now()});
}

// In this order the devices claim a port: the first one that does answers.
// Direct calls, not a table: the bus runs millions of times in a fuzzing
// run, where every call through a pointer is checked.
bool read_device(uint16_t port, uint8_t *value)
{
    return pic_read(port, value) || dma_read(port, value) ||
           dsp_read(port, value) || mixer_read(port, value) ||
           serial_read(port, value) || pit_read(port, value);
}

void write_device(uint16_t port, uint8_t value)
{
    (void)(pic_write(port, value) || dma_write(port, value) ||
           dsp_write(port, value) || mixer_write(port, value) ||
           serial_write(port, value) || pit_write(port, value));
}

}  // namespace

void reset_ports()
{
    trace.clear();
    accesses = 0;
}

}  // namespace machine

const std::vector<PortAccess> &port_trace()
{
    return machine::trace;
}

void clear_port_trace()
{
    machine::trace.clear();
    machine::accesses = 0;
}

uint64_t port_accesses()
{
    return machine::accesses;
}

void set_port_tracing(bool on)
{
    machine::tracing = on;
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
    read_device(port, &value);
    record(port, value, false);
    return value;
}

// The write is recorded before the device acts on it, so that accesses made
// by an interrupt it lets through come after it in the trace.
void outportb(uint16_t port, uint8_t value)
{
    ensure_power();
    record(port, value, true);
    write_device(port, value);
}
