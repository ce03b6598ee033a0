// The option scanner and BLASTER against the settings rules: whatever the
// command line and the variable hold, the settings come out in range, the
// correction is the number's nearest 16-bit value, and no scan reads or
// writes outside its buffers (AddressSanitizer watches them).
#include <fuzzer/FuzzedDataProvider.h>
#include <string.h>

#include "config/param.h"
#include "config/settings.h"
#include "fuzz/harness.h"

namespace {

// The correction the rules give a decimal number: its value, clamped to
// the 16-bit range (computed without the driver's code).
long long clamped_decimal(const char *p)
{
    while (*p == ' ' || *p == '\t')
        p++;
    bool neg = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        v = v * 10 + (*p - '0') < 1000000 ? v * 10 + (*p - '0') : 1000000;
    v = neg ? -v : v;
    return v > 32767 ? 32767 : v < -32768 ? -32768 : v;
}

std::string upper(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return s;
}

// The first argument whose first 39 characters (what the scanner keeps)
// start with the option, upper-cased.
const std::string *first_with(const std::vector<std::string> &args,
                              const std::string &option, std::string *kept)
{
    for (const std::string &a : args) {
        std::string u = upper(a.substr(0, 39));
        if (u.compare(0, option.size(), option) == 0) {
            *kept = u;
            return &a;
        }
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    fuzz::fresh_driver();
    sim::power_on();
    std::string blaster = in.ConsumeRandomLengthString(300);
    blaster.erase(std::remove(blaster.begin(), blaster.end(), '\0'),
                  blaster.end());
    bool with_blaster = in.ConsumeBool();
    std::vector<std::string> args =
        fuzz::split(in.ConsumeRemainingBytesAsString(), 8, 200);
    for (std::string &a : args)
        if (a.empty())
            a = "-";
    std::vector<std::string> env;
    if (with_blaster)
        env.push_back("BLASTER=" + blaster);
    sim::set_environment(env);
    sim::set_command_line(args);

    checkforsbprm();

    if (SBPort > 0x600 || SBIRQNumber > 15 || SBDMA > 7)
        fuzz::fail("settings out of range: port %X irq %u dma %u", SBPort,
                   SBIRQNumber, SBDMA);
    std::string kept;
    bool am = first_with(args, "-A", &kept) != nullptr;
    if (txmodefm != (am ? 0 : 1))
        fuzz::fail("txmodefm %d with -A %s", txmodefm, am ? "given" : "absent");
    long long want = 0;
    if (first_with(args, "-C", &kept))
        want = clamped_decimal(kept.c_str() + 2);
    if (corfactor != want)
        fuzz::fail("corfactor %d, the rules give %lld", corfactor, want);
    if (!first_with(args, "-K", &kept) && KeyingPort != 0)
        fuzz::fail("keying port %X without -K", KeyingPort);
    if (!with_blaster && !first_with(args, "-P", &kept) && SBPort != 0x220)
        fuzz::fail("port %X with neither BLASTER nor -P", SBPort);

    // Every scan hands out text that ends inside the scanner's copy.
    for (const char *o : {"-P", "-I", "?", "-\xFF", "\xE4"}) {
        char *v = scanparameters(o);
        if (v && strlen(v) > 39)
            fuzz::fail("value of %s is %zu characters long", o, strlen(v));
    }
    return 0;
}
