// The card's mixer: register number at base + 4, contents at base + 5.
// Register 82h shows the pending block interrupts; 80h and 81h show the
// card's IRQ and DMA settings as an SB16 does; the rest keep what is
// written.  Cards before DSP 4.00 have none of the three (they read FFh),
// and a DSP 2.xx card has no mixer at all: its ports float at FFh.
#include "platform/sim/card.h"
#include "platform/sim/machine.h"

namespace sim {
namespace machine {
namespace {

uint8_t index;
uint8_t regs[256];

uint8_t irq_bits(uint8_t irq)
{
    switch (irq) {
    case 2:
    case 9:
        return 1;
    case 5:
        return 2;
    case 7:
        return 4;
    case 10:
        return 8;
    }
    return 0;
}

bool has_mixer()
{
    return card().version >= DSP_302;
}

}  // namespace

void reset_mixer()
{
    index = 0;
    for (int k = 0; k < 256; k++)
        regs[k] = 0;
}

bool mixer_read(uint16_t port, uint8_t *value)
{
    uint16_t base = card().base;
    if (!has_mixer() || (port != base + 4 && port != base + 5))
        return false;
    bool sb16 = card().version >= DSP_405;
    if (port == base + 4)
        *value = index;
    else if (!sb16 && index >= 0x80 && index <= 0x82)
        *value = 0xFF;
    else if (faults().select_registers_absent &&
             (index == 0x80 || index == 0x81))
        *value = 0xFF;
    else if (index == 0x82)
        *value = take_misread82() ? faults().misread82_value
                                  : card_interrupt_status();
    else if (index == 0x80)
        *value = irq_bits(card().irq);
    else if (index == 0x81)
        *value = (uint8_t)((card().dma8 < 4 ? 1 << card().dma8 : 0) |
                           (card().dma16 < 8 ? 1 << card().dma16 : 0));
    else
        *value = regs[index];
    return true;
}

bool mixer_write(uint16_t port, uint8_t value)
{
    uint16_t base = card().base;
    if (!has_mixer() || (port != base + 4 && port != base + 5))
        return false;
    if (port == base + 4)
        index = value;
    else
        regs[index] = value;
    return true;
}

}  // namespace machine
}  // namespace sim
