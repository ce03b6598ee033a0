// The card settings: defaults, then BLASTER, then the command-line options,
// then the rules that bring a port, line or channel out of range back to
// the default.  Decided once at start-up and fixed while resident.
#include "config/settings.h"

#include "config/param.h"
#include "platform/platform.h"

// What a setting is when nothing sets it, or sets it out of range.
enum : uint16_t {
    DEFAULT_PORT = 0x220,
    DEFAULT_IRQ = 5,
    DEFAULT_DMA = 1,
    DEFAULT_HIGH_DMA = 255,   // none
    DEFAULT_KEYING_PORT = 0,  // none
    DEFAULT_CORRECTION = 0,
    DEFAULT_TX_FM = 1
};

uint16_t SBPort = DEFAULT_PORT;
uint8_t SBIRQNumber = DEFAULT_IRQ;
uint8_t SBDMA = DEFAULT_DMA;
uint8_t SBHighDMA = DEFAULT_HIGH_DMA;
uint16_t KeyingPort = DEFAULT_KEYING_PORT;
int16_t corfactor = DEFAULT_CORRECTION;
int16_t txmodefm = DEFAULT_TX_FM;

// The value of an option in `base`, or false when the option is absent.
// Conversion as for BLASTER items: 16 low bits of the 32-bit result.
static bool option_value(const char *option, int base, int16_t *value)
{
    char *text = scanparameters(option);
    if (text == 0)
        return false;
    *value = (int16_t)pc_strtol(text, 0, base);
    return true;
}

// The correction in tenths of Hz, decimal.  A number beyond the setting's
// 16 bits is taken as its nearest limit: the low bits of a huge number would
// be an arbitrary correction, of either sign.
static bool correction_value(int16_t *value)
{
    enum { HIGHEST = 32767, LOWEST_MAGNITUDE = 32768 };
    const char *p = scanparameters("-C");
    if (p == 0)
        return false;
    while (*p == ' ' || *p == '\t')
        p++;
    bool neg = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    int32_t v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        if (v > LOWEST_MAGNITUDE)
            v = LOWEST_MAGNITUDE;
    }
    if (neg)
        v = -v;
    else if (v > HIGHEST)
        v = HIGHEST;
    *value = (int16_t)v;
    return true;
}

void checkforsbprm(void)
{
    KeyingPort = DEFAULT_KEYING_PORT;
    corfactor = DEFAULT_CORRECTION;
    txmodefm = DEFAULT_TX_FM;

    getsettings(&SBPort, &SBIRQNumber, &SBDMA, &SBHighDMA);

    int16_t v;
    if (correction_value(&v) && v != 0)
        corfactor = v;
    if (option_value("-P", 16, &v) && v != 0)
        SBPort = (uint16_t)v;
    if (option_value("-Q", 10, &v) && v >= 1 && v <= 15)
        SBIRQNumber = (uint8_t)v;
    if (option_value("-D", 10, &v) && v >= 1 && v <= 8)
        SBDMA = (uint8_t)v;
    if (option_value("-H", 10, &v) && v >= 1 && v <= 8)
        SBHighDMA = (uint8_t)v;
    if (option_value("-K", 16, &v) && v != 0)
        KeyingPort = (uint16_t)v;
    if (scanparameters("-A") != 0)
        txmodefm = 0;

    // Out of range, from either source: the absent marker among them.  A
    // 16-bit channel above 7 simply means none is used.  Below 200h are the
    // system board's devices (interrupt and DMA controllers, timer,
    // keyboard, disks), which the card's reset and command writes would
    // reach instead of a card.
    if (SBPort < 0x200 || SBPort > 0x600)
        SBPort = DEFAULT_PORT;
    if (SBIRQNumber > 15)
        SBIRQNumber = DEFAULT_IRQ;
    if (SBDMA > 7)
        SBDMA = DEFAULT_DMA;
}
