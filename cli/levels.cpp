/*
 * Maps received bytes back to sent values and grey levels; any mode other than am and fm2 is read
 * as fm, and only the top needs clamping.
 */
#include "cli/levels.h"

#include <math.h>

namespace cli {

bool known_receive_mode(const std::string &mode)
{
    return mode == "am" || mode == "fm" || mode == "fm2";
}

double sent_value_of(uint8_t received, const std::string &mode)
{
    if (mode == "am")
        return received / 3.165;
    if (mode == "fm2")
        return received < 3 ? 0 : (received - 3) / 4.0;
    return received / 4.16;
}

uint8_t picture_level(uint8_t received, const std::string &mode)
{
    double level = sent_value_of(received, mode) * 255 / 63;
    return level >= 255 ? 255 : (uint8_t)lrint(level);
}

}  // namespace cli
