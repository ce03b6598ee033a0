// The simulated console: what the program writes to standard output.
#include <string>

#include "platform/sim/sim.h"

namespace {
std::string &text()
{
    static std::string t;
    return t;
}
}  // namespace

void pc_write(const char *s, uint16_t n)
{
    text().append(s, n);
}

namespace sim {
const std::string &console()
{
    return text();
}
void clear_console()
{
    text().clear();
}
}  // namespace sim
