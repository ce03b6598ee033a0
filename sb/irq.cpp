// Hooking and unhooking the card's interrupt line.
#include "platform/platform.h"
#include "sb/setup.h"

static void mask_line(void)
{
    outportb(pic_maskport, (uint8_t)(inportb(pic_maskport) | irq_stopmask));
}

void install_inthandler(void)
{
    disable();
    mask_line();
    // Every session start installs again while the handler is in place; only
    // the first installation finds the vector from before the driver, and
    // that is the one to give back.
    if (inthandler_installed == 0)
        irq_oldvector = getvect((uint8_t)irq_intvector);
    setvect((uint8_t)irq_intvector, entry_inthandler());
    outportb(pic_maskport, (uint8_t)(inportb(pic_maskport) & irq_startmask));
    enable();
    inthandler_installed = 1;
}

void uninstall_inthandler(void)
{
    disable();
    mask_line();
    setvect((uint8_t)irq_intvector, irq_oldvector);
    enable();
    inthandler_installed = 0;
}
