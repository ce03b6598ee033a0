// The start-up report: the settings as decided, the card probe and what the
// card offers, the check of its line and channels against the settings,
// then the calibration on the probed card.  All the driver's
// floating-point work happens in this call.
#include "startup/status.h"

#include "config/calib.h"
#include "config/settings.h"
#include "platform/platform.h"
#include "sb/setup.h"
#include "startup/cardcheck.h"
#include "startup/vdscheck.h"

// The probe always asks for 8-bit channel 1; every session start sets the
// configured channel up again.
enum { PROBE_DMA8 = 1 };

// A serial port's registers, as far as the keying check reads them, and the
// lowest base one can have: below 200h are the system board's devices
// (interrupt and DMA controllers, timer, keyboard), where the keying line's
// read-modify-write would change whatever the register there holds.
enum : uint16_t {
    UART_REGISTERS = 8,
    UART_IIR = 2,          // interrupt identification
    UART_IIR_ZERO = 0x30,  // bits 4-5: always 0 on a UART
    UART_SCRATCH = 7,      // absent on an 8250, which reads FFh there
    SERIAL_LOWEST = 0x200,
    CARD_PORTS = 16
};

// Why the keying port cannot be used, or 0 when it can: a UART answers
// there, away from the system board and from the card's own ports.  The
// scratch register is tried with two patterns and given its value back.
static const char *keying_port_fault(void)
{
    uint16_t base = KeyingPort;
    if (base < SERIAL_LOWEST)
        return "it is below 200h, among the system board's devices";
    if ((uint32_t)base + UART_REGISTERS > SBPort &&
        base < (uint32_t)SBPort + CARD_PORTS)
        return "it lies among the Sound Blaster's ports";
    if (inportb((uint16_t)(base + UART_IIR)) & UART_IIR_ZERO)
        return "no serial port answers there";
    uint16_t scratch = (uint16_t)(base + UART_SCRATCH);
    uint8_t saved = inportb(scratch);
    outportb(scratch, 0x55);
    uint8_t first = inportb(scratch);
    outportb(scratch, 0xAA);
    uint8_t second = inportb(scratch);
    outportb(scratch, saved);
    bool kept = first == 0x55 && second == 0xAA;
    bool absent = first == 0xFF && second == 0xFF;
    if (!kept && !absent)
        return "no serial port answers there";
    return 0;
}

int16_t printsbstatus(void)
{
    char hex[33];

    pc_printf("Correction Factor is set to %d.\n", corfactor);
    pc_printf("Sound Blaster is set to: IRQ%d; Port %sh; DMA Channel %d.\n",
              SBIRQNumber, pc_utoa(SBPort, hex, 16), SBDMA);
    if (SBHighDMA > 7)
        pc_printf("Not using any 16-bit DMA Channel.\n");
    else
        pc_printf("Using 16-bit DMA Channel %d.\n", SBHighDMA);
    if (KeyingPort == 0)
        pc_printf("Not using TX keying.\n");
    else
        pc_printf("Using TX keying on port %sh.\n",
                  pc_utoa(KeyingPort, hex, 16));
    if (KeyingPort != 0) {
        const char *fault = keying_port_fault();
        if (fault) {
            pc_printf("Cannot install with TX keying on port %sh: %s.\n",
                      pc_utoa(KeyingPort, hex, 16), fault);
            return 0;
        }
    }
    if (txmodefm == 0)
        pc_printf("Transmitting using AM modulation.\n");
    else
        pc_printf("Transmitting using FM modulation.\n");
    pc_printf("\nInitializing Sound Blaster ...\n");

    if (!init_sb((int16_t)SBPort, SBIRQNumber, PROBE_DMA8, SBHighDMA,
                 samplerate)) {
        pc_printf("Unable to initialize Sound Blaster.\n");
        return 0;
    }

    pc_printf("Sound blaster DSP version is %.2f.\n", (double)card.sbversion);
    if (card.support16bit)
        pc_printf("Using SB16 features.\n");
    else
        pc_printf("Not using SB16 features.\n");
    if (card.use16bit)
        pc_printf("Using 16-bit input/output.\n");
    else
        pc_printf("Not using 16-bit input/output.\n");
    // The driver's rate needs the high-speed transfers before DSP 4.00.
    if (!card.can_transmit) {
        pc_printf("This Sound Blaster is too slow for KAVIX: transmitting "
                  "needs DSP 2.01 or later, receiving DSP 3.00 or later.\n");
        return 0;
    }
    if (!check_card_settings(SBIRQNumber, SBDMA, SBHighDMA))
        return 0;
    if (!check_dma_memory(SBDMA))
        return 0;
    if (!card.can_receive)
        pc_printf("This Sound Blaster cannot receive: receiving needs DSP "
                  "3.00 or later.\n");

    calibrate(card.use16bit);
    return 1;
}
