// Serial ports, as far as the driver touches them: the eight registers of a
// UART, of which the modem control register (base + 4) carries the keying
// line.  Registers read back what was last written.  COM1 (3F8h) is always
// there; tests add others.
#include "platform/sim/machine.h"

namespace sim {
namespace machine {
namespace {

struct Uart {
    uint16_t base;
    uint8_t reg[8];
};

std::vector<Uart> uarts;

Uart *uart_for(uint16_t port)
{
    for (Uart &u : uarts)
        if (port >= u.base && port < u.base + 8)
            return &u;
    return nullptr;
}

}  // namespace

void reset_serial()
{
    uarts.clear();
    uarts.push_back(Uart{0x3F8, {0}});
}

bool serial_read(uint16_t port, uint8_t *value)
{
    Uart *u = uart_for(port);
    if (!u)
        return false;
    *value = u->reg[port - u->base];
    return true;
}

bool serial_write(uint16_t port, uint8_t value)
{
    Uart *u = uart_for(port);
    if (!u)
        return false;
    u->reg[port - u->base] = value;
    return true;
}

}  // namespace machine

void add_serial_port(uint16_t serial_base)
{
    machine::ensure_power();
    if (!machine::uart_for(serial_base))
        machine::uarts.push_back(machine::Uart{serial_base, {0}});
}

// 0xFF where there is no port: what the bus gives.
uint8_t modem_control(uint16_t serial_base)
{
    machine::ensure_power();
    machine::Uart *u = machine::uart_for(serial_base);
    if (!u || u->base != serial_base)
        return 0xFF;
    return u->reg[4];
}

}  // namespace sim
