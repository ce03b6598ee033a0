// The program's own options.
#include "config/options.h"

#include "config/param.h"
#include "platform/platform.h"

bool uninstall_requested(void)
{
    return scanparameters("-U") != 0;
}

uint8_t host_vector_option(uint8_t vector)
{
    char *text = scanparameters("-I");
    if (text == 0)
        return vector;
    // The 16 low bits of the number, as for the card settings; a vector
    // takes the low 8 of them.
    int16_t v = (int16_t)pc_strtol(text, 0, 16);
    return v != 0 ? (uint8_t)v : vector;
}

bool help_requested(void)
{
    return scanparameters("?") != 0 || scanparameters("-?") != 0;
}
