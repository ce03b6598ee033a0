/*
 * Runs the resident driver on a simulated PC and lets C++ code act as its host program. Building a
 * DriverHost powers on a card and installs the driver, or throws Failure. Control calls then go
 * through the host interrupt with arguments in registers, while single values pass through far
 * entry points that the start calls return. The simulator's state lies outside the object, which
 * keeps just its setup and those two entry points.
 */
#include "cli/driver_host.h"

#include <string>

#include "cli/failure.h"
#include "host/protocol.h"
#include "platform/sim/sim.h"
#include "startup/seam.h"  // kavix_main

namespace cli {
namespace {

// Must be the port given to the driver as -k3F8 in the constructor, or keyed() would watch the
// wrong one.
enum : uint16_t { KEYING_PORT = 0x3F8, RTS = 0x02 };

// The card as the simulated PC builds it and as BLASTER describes it.
const char BLASTER[] = "BLASTER=A220 I5 D1 H5 T6";

// The last line the driver printed, for a message when it did not install.
std::string last_console_line()
{
    std::string text = sim::console();
    // Without this trim a text ending in a newline would give an empty last line: "a\nb\n" must
    // yield "b".
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    size_t cut = text.rfind('\n');
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

}  // namespace

// In tenths of a hertz, as -c takes it, so -104 takes off 10.4 Hz.
int exact_correction(bool sixteen)
{
    // The driver adds 10.4 Hz (16-bit) or 188.2 Hz (8-bit) to 43200 Hz.
    return sixteen ? -104 : -1882;
}

DriverHost::DriverHost(const DriverSetup &setup) : setup_(setup)
{
    sim::Card card;
    card.version = setup.sixteen ? sim::DSP_405 : sim::DSP_302;
    sim::power_on(card);
    std::vector<std::string> args = {"-k3F8"};
    if (setup.correction != 0)
        args.push_back("-c" + std::to_string(setup.correction));
    if (setup.am_transmit)
        args.push_back("-a");
    sim::Outcome out = sim::run_program(kavix_main, args, {BLASTER});
    if (!out.resident)
        throw Failure("the driver did not install: " + last_console_line());
    // The simulated PC would otherwise keep every port access: memory that
    // grows with the length of the recording or transmission.
    sim::set_port_tracing(false);
    sim::clear_port_trace();
}

REGPACK DriverHost::call(uint16_t ax, uint16_t bx, uint16_t cx)
{
    REGPACK r = REGPACK();
    r.r_ax = ax;
    r.r_bx = bx;
    r.r_cx = cx;
    sim::raise(KAVIX_HOST_VECTOR, r);
    return r;
}

void DriverHost::set_receive_mode(int16_t mode)
{
    call(KAVIX_FN_AX(KAVIX_FN_INITDEV), 0, (uint16_t)mode);
}

uint16_t DriverHost::start_receiving(uint16_t rate)
{
    REGPACK r = call(KAVIX_FN_AX(KAVIX_FN_INITFORRX), rate);
    // get_value() calls through this address, so receiving must be started first.
    get_entry_ = make_far(r.r_es, r.r_di);
    return r.r_ax;
}

uint16_t DriverHost::start_transmitting(uint16_t rate)
{
    REGPACK r = call(KAVIX_FN_AX(KAVIX_FN_INITFORTX), rate);
    put_entry_ = make_far(r.r_es, r.r_di);
    // The result comes back in BX here, whereas start_receiving() takes its own from AX.
    return r.r_bx;
}

bool DriverHost::get_value(uint8_t *value)
{
    REGPACK r = REGPACK();
    sim::far_call(get_entry_, r);
    // AH holds the status and AL the value; on a refusal *value is left untouched.
    if ((r.r_ax >> 8) == KAVIX_FAR_REFUSED)
        return false;
    *value = (uint8_t)r.r_ax;
    return true;
}

bool DriverHost::put_value(uint8_t value)
{
    REGPACK r = REGPACK();
    r.r_ax = value;
    sim::far_call(put_entry_, r);
    return (r.r_ax >> 8) != KAVIX_FAR_REFUSED;
}

void DriverHost::go_idle()
{
    call(KAVIX_FN_AX(KAVIX_FN_SETTOIDLE));
}

void DriverHost::remove()
{
    call(KAVIX_FN_AX(KAVIX_FN_REMOVETSR));
}

void DriverHost::set_input(std::function<int16_t(uint64_t)> source)
{
    sim::set_input(std::move(source));
}

void DriverHost::set_input_samples(uint64_t first, const int16_t *samples,
                                   size_t count)
{
    sim::set_input_samples(first, samples, count);
}

void DriverHost::run(uint64_t samples)
{
    sim::run(samples);
}

uint64_t DriverHost::now() const
{
    return sim::now();
}

size_t DriverHost::played_count() const
{
    return setup_.sixteen ? sim::played16().size() : sim::played8().size();
}

void DriverHost::take_played(std::vector<int16_t> *to)
{
    to->clear();
    if (setup_.sixteen) {
        const std::vector<int16_t> &p = sim::played16();
        to->assign(p.begin(), p.end());
    } else {
        // Unsigned 8-bit samples centre on 128: 128 becomes 0, 0 becomes -32768 and 255 becomes
        // 32512.
        for (uint8_t b : sim::played8())
            to->push_back((int16_t)(((int)b - 128) * 256));
    }
    // Cleared after the copy, so the next call does not return the same samples again.
    sim::clear_played();
    sim::clear_dsp_bytes();
}

bool DriverHost::keyed() const
{
    return (sim::modem_control(KEYING_PORT) & RTS) != 0;
}

}  // namespace cli
