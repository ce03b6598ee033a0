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
    if (!check_card_settings(SBIRQNumber, SBDMA, SBHighDMA))
        return 0;
    if (!check_dma_memory(SBDMA))
        return 0;

    calibrate(card.use16bit);
    return 1;
}
