// KVCHECK: the card as KAVIX's install checks it, then its real sampling
// rate in each width it can use and the -c that matches it.
#include "check/kvcheck.h"

#include "check/pctimer.h"
#include "check/rate.h"
#include "check/level.h"
#include "check/speed.h"
#include "config/calib.h"
#include "config/options.h"
#include "config/settings.h"
#include "platform/platform.h"
#include "sb/card.h"
#include "sb/setup.h"
#include "startup/cardcheck.h"
#include "startup/vdscheck.h"

enum {
    DEFAULT_SECONDS = 30,
    LEVEL_SECONDS = 3,  // of recording, for the input level
    MAX_SECONDS = 3600,
    ARG_BYTES = 12,  // "-t" and its number, as far as it is read
    // The probe asks for 8-bit channel 1, as the install's does; the check
    // of the channels then holds the card to the configured one.
    PROBE_DMA8 = 1
};

// The measured time from "-tSECONDS" or "-t SECONDS", DEFAULT_SECONDS
// without it; 0 when its number is missing or out of range.
static uint16_t seconds_option(void)
{
    int argc = program_argc();
    for (int a = 1; a < argc; a++) {
        const char *arg = program_argv(a);
        if (arg[0] != '-' || (arg[1] != 't' && arg[1] != 'T'))
            continue;
        const char *text = arg + 2;
        if (*text == 0 && a + 1 < argc)
            text = program_argv(a + 1);
        uint32_t v = 0;
        int k = 0;
        for (; k < ARG_BYTES && text[k] >= '0' && text[k] <= '9'; k++) {
            v = v * 10 + (uint32_t)(text[k] - '0');
            if (v > MAX_SECONDS)
                return 0;
        }
        if (k == 0 || text[k] != 0)
            return 0;
        return (uint16_t)v;
    }
    return DEFAULT_SECONDS;
}

static void print_help(void)
{
    pc_printf("\nUsage: KVCHECK [-tSECONDS] [KAVIX's card options]\n\n");
    pc_printf("    -tSECONDS  measure the card's rate this long in each "
              "width (1-%d,\n",
              MAX_SECONDS);
    pc_printf("               default %d)\n", DEFAULT_SECONDS);
    pc_printf("    -qXX -pXXX -dX -hX  the card's IRQ, port, DMA and "
              "16-bit DMA, as for KAVIX\n");
    pc_printf("\nReads BLASTER and the options as KAVIX does.  Exit code 0 "
              "when the card's\nchecks pass, 1 when one failed, 2 for a "
              "command line it does not take.\n");
}

[[noreturn]] static void fail(const char *check)
{
    pc_printf("KVCHECK: FAILED: %s.\n", check);
    pc_exit(KVCHECK_FAILED);
}

static const char *yes_no(int16_t can)
{
    return can ? "yes" : "no";
}

// The card probed and set up as KAVIX's install does it, its version and
// what it can do at the driver's rate, the check of its IRQ and DMA
// channels.  Ends the program, exit code 1, on a failed check.
static void check_card(void)
{
    char hex[33];
    pc_printf("Settings: port %sh, IRQ %d, DMA %d, ", pc_utoa(SBPort, hex, 16),
              SBIRQNumber, SBDMA);
    if (SBHighDMA > 7)
        pc_printf("no 16-bit DMA channel.\n");
    else
        pc_printf("16-bit DMA %d.\n", SBHighDMA);
    if (!init_sb((int16_t)SBPort, SBIRQNumber, PROBE_DMA8, SBHighDMA,
                 samplerate)) {
        if (card.sbversion > 0 && card.sbversion < 2.0f) {
            pc_printf("Sound Blaster DSP version %.2f.\n",
                      (double)card.sbversion);
            fail("the card: KAVIX needs DSP version 2.01 or later");
        }
        pc_printf("Unable to initialize Sound Blaster.\n");
        fail("the card: no Sound Blaster answers at the port (BLASTER A, "
             "option -p)");
    }
    pc_printf("Sound Blaster DSP version %.2f.\n", (double)card.sbversion);
    pc_printf("At KAVIX's rate of %u Hz this card can:\n",
              (unsigned)samplerate);
    bool wide = card.support16bit == 1;
    pc_printf("    receive  16-bit: %s    8-bit: %s\n", yes_no(wide),
              yes_no(card.can_receive));
    pc_printf("    transmit 16-bit: %s    8-bit: %s\n", yes_no(wide),
              yes_no(card.can_transmit));
    if (wide && !card.use16bit)
        pc_printf("No 16-bit DMA channel is set (BLASTER H, option -h): "
                  "KAVIX will use 8-bit transfers.\n");
    else if (wide)
        pc_printf("KAVIX will use 16-bit transfers.\n");
    if (!card.can_transmit)
        fail("the card: KAVIX needs DSP version 2.01 or later");
    if (!check_card_settings(SBIRQNumber, SBDMA, SBHighDMA))
        fail("the card's IRQ or DMA channel (see above)");
    if (!check_dma_memory(SBDMA))
        fail("the memory manager (see above)");
    pc_printf("The card's IRQ and DMA check passed.\n");
}

// One width's rate and its -c; false when the transfer did not run.
static bool check_rate(bool sixteen, uint16_t seconds, bool pit_twice)
{
    int bits = sixteen ? 16 : 8;
    pc_printf("\nMeasuring the %d-bit sampling rate for %u s ...\n", bits,
              (unsigned)seconds);
    rate_result r = measure_rate(sixteen, seconds, pit_twice);
    if (!r.ran) {
        pc_printf("The %d-bit transfer did not run: no block interrupts "
                  "came.\n",
                  bits);
        return false;
    }
    pc_printf("%d-bit rate: %.2f Hz +- %.2f Hz (%lu samples in %.3f s)\n", bits,
              r.hz, r.error_hz, (unsigned long)r.samples, r.seconds);
    pc_printf("For %d-bit transfers use: KAVIX -c%d%s\n", bits,
              correction_for(r.hz, sixteen),
              sixteen ? "" : (card.support16bit ? " -h8" : ""));
    return true;
}

int main(int, char **)
{
    pc_printf("KVCHECK - checks the Sound Blaster and this PC for KAVIX\n");
    if (help_requested()) {
        print_help();
        pc_exit(KVCHECK_PASSED);
    }
    uint16_t seconds = seconds_option();
    if (seconds == 0) {
        pc_printf("KVCHECK: -t takes whole seconds from 1 to %d.\n",
                  MAX_SECONDS);
        pc_exit(KVCHECK_USAGE);
    }
    checkforsbprm();
    check_card();

    bool sixteen = card.use16bit == 1;
    bool pit_twice = pit_counts_twice();
    bool ran = true;
    if (sixteen)
        ran = check_rate(true, seconds, pit_twice);
    if (ran)
        ran = check_rate(false, seconds, pit_twice);
    if (!card.can_receive)
        pc_printf("\nThis card cannot receive at KAVIX's rate (DSP 3.00 or "
                  "later needed): only transmitting was measured.\n");
    if (!ran)
        fail("the card's transfer (its IRQ or DMA channel)");
    pc_printf("\nThe rates are measured against the PC's timer, whose crystal "
              "has its own\nerror, typically within 100 ppm (4 Hz): check "
              "the -c against a received\npicture's slant.\n");
    report_speed();
    report_level(LEVEL_SECONDS);
    pc_exit(KVCHECK_PASSED);
}
