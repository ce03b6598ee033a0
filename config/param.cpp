// Option scanning on the command line and the items of the BLASTER variable.
// Nothing here prints or fails: a missing item reads as absent (-1), an item
// without a number as 0, and the card settings decide what that means.
#include "config/param.h"

#include "platform/platform.h"

enum {
    SCRATCH_BYTES = 40,  // one argument, upper-cased
    SETTING_BYTES = 120  // one BLASTER item's number
};

// Shared by every scan: the value text handed out points into it and is
// valid until the next scan.
static char scratch[SCRATCH_BYTES];

// Copies at most n - 1 characters and always terminates.  An argument too
// long for the scratch copy still shows its option and the start of its
// value; arguments that fit are copied whole.
static void copy_bounded(char *dst, const char *src, uint16_t n)
{
    uint16_t k = 0;
    for (; k + 1 < n && src[k]; k++)
        dst[k] = src[k];
    dst[k] = 0;
}

char *scanparameters(const char *option)
{
    size_t n = pc_strlen(option);
    int argc = program_argc();
    for (int a = 1; a < argc; a++) {
        copy_bounded(scratch, program_argv(a), SCRATCH_BYTES);
        for (char *p = scratch; *p; p++)
            *p = (char)pc_toupper((unsigned char)*p);
        bool same = true;
        for (size_t k = 0; k < n; k++) {
            if (pc_toupper((unsigned char)option[k]) !=
                (unsigned char)scratch[k]) {
                same = false;  // also stops at the copy's end
                break;
            }
        }
        if (same)
            return scratch + n;
    }
    return 0;
}

int16_t search_setting(const char *value, char letter, int16_t base)
{
    if (value == 0)
        return -1;
    const char *p = pc_strchr(value, letter);
    if (p == 0)
        return -1;
    p++;
    // The item's first word: leading spaces skipped, cut at the next space.
    // Only the word goes into the copy, so a long remainder of the variable
    // after it costs nothing and a long word keeps its leading digits.
    while (*p == ' ')
        p++;
    char word[SETTING_BYTES];
    uint16_t k = 0;
    for (; k + 1 < SETTING_BYTES && p[k] && p[k] != ' '; k++)
        word[k] = p[k];
    word[k] = 0;
    return (int16_t)pc_strtol(word, 0, base);
}

void getsettings(uint16_t *port, uint8_t *irq, uint8_t *dma, uint8_t *highdma)
{
    const char *blaster = pc_getenv("BLASTER");
    *port = (uint16_t)search_setting(blaster, 'A', 16);
    *irq = (uint8_t)search_setting(blaster, 'I', 10);
    *dma = (uint8_t)search_setting(blaster, 'D', 10);
    *highdma = (uint8_t)search_setting(blaster, 'H', 10);
}
