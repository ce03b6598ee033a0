// The start marker in front of a picture, so that a receiver finds where the
// picture begins: a run at the top picture level, an equal run at the bottom
// level, each a tenth of a second long, then the picture's first value.
// Plain constants and arithmetic, shared with the DOS test program.
#ifndef KAVIX_CLI_MARKER_FORMAT_H
#define KAVIX_CLI_MARKER_FORMAT_H

#include <stdint.h>

enum { MARKER_TOP = 63, MARKER_BOTTOM = 0, MARKER_SHORTEST_RUN = 8 };

// Values in each of the marker's two runs at `rate` values per second.
inline uint32_t marker_run(uint32_t rate)
{
    uint32_t run = rate / 10;
    return run > (uint32_t)MARKER_SHORTEST_RUN ? run
                                               : (uint32_t)MARKER_SHORTEST_RUN;
}

#endif
