// Serial ports, as far as the driver touches them: the eight registers of a
// UART, of which the modem control register (base + 4) carries the keying
// line.  Registers read back what was last written, but for the interrupt
// identification register (base + 2), which reads 01h (no interrupt
// pending, no FIFO; bits 4-5 are always 0 on a UART) while a write there
// goes to the FIFO control register, and for the scratch register (base +
// 7) of a UART that has none (an 8250), which reads FFh and keeps nothing.
// COM1 (3F8h) is always there; tests add others.
#include "platform/sim/machine.h"

namespace sim {
namespace machine {
namespace {

enum { IIR = 2, SCRATCH = 7, IIR_NONE_PENDING = 0x01 };

struct Uart {
    uint16_t base;
    uint8_t reg[8];
    bool scratch;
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
    uarts.push_back(Uart{0x3F8, {0}, true});
}

bool serial_read(uint16_t port, uint8_t *value)
{
    Uart *u = uart_for(port);
    if (!u)
        return false;
    int r = port - u->base;
    if (r == IIR)
        *value = IIR_NONE_PENDING;
    else if (r == SCRATCH && !u->scratch)
        *value = 0xFF;
    else
        *value = u->reg[r];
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

void add_serial_port(uint16_t serial_base, bool scratch)
{
    machine::ensure_power();
    if (!machine::uart_for(serial_base))
        machine::uarts.push_back(machine::Uart{serial_base, {0}, scratch});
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
