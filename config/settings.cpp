// The card settings: defaults, then BLASTER, then the command-line options,
// then the rules that bring a port, line or channel out of range back to
// the default.  Decided once at start-up and fixed while resident.
#include "config/settings.h"

#include "config/param.h"
#include "platform/platform.h"

uint16_t SBPort = 0x220;
uint8_t SBIRQNumber = 5;
uint8_t SBDMA = 1;
uint8_t SBHighDMA = 255;
uint16_t KeyingPort = 0;
int16_t corfactor = 0;
int16_t txmodefm = 1;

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
    KeyingPort = 0;
    corfactor = 0;
    txmodefm = 1;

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
        SBPort = 0x220;
    if (SBIRQNumber > 15)
        SBIRQNumber = 5;
    if (SBDMA > 7)
        SBDMA = 1;
}
