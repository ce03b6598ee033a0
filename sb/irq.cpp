// Hooking and unhooking the card's interrupt line.
#include "platform/platform.h"
#include "sb/setup.h"
#include "startup/seam.h"

uint8_t irq_hooked_vector = IRQ_UNHOOKED;

static void mask_line(void)
{
    outportb(card.pic_maskport,
             (uint8_t)(inportb(card.pic_maskport) | card.irq_stopmask));
}

void install_inthandler(void)
{
    disable();
    mask_line();
    // Every session start installs again while the handler is in place; only
    // the first installation finds the vector from before the driver, and
    // that is the one to give back.
    if (irq_hooked_vector == IRQ_UNHOOKED)
        card.irq_oldvector = getvect((uint8_t)card.irq_intvector);
    setvect((uint8_t)card.irq_intvector, entry_inthandler());
    outportb(card.pic_maskport,
             (uint8_t)(inportb(card.pic_maskport) & card.irq_startmask));
    enable();
    irq_hooked_vector = (uint8_t)card.irq_intvector;
}

void uninstall_inthandler(void)
{
    disable();
    mask_line();
    setvect((uint8_t)card.irq_intvector, card.irq_oldvector);
    enable();
    irq_hooked_vector = IRQ_UNHOOKED;
}
