// The Sound Blaster's DSP at the card's base port: reset handshake, the
// version query, the rate commands, the speaker, the 8- and 16-bit
// transfers with their block interrupts (single-cycle ones too) and the
// commands that raise an interrupt for a test of the line.  What a real DSP would not accept
// (a command of a later DSP, a write while busy, a command to a card that is
// not there) is ignored and complained about.
#include <stdio.h>

#include <algorithm>
#include <deque>

#include "platform/sim/card.h"
#include "platform/sim/machine.h"

namespace sim {
namespace machine {
namespace {

// One transfer width of the DSP.
struct Transfer {
    bool active;
    bool paused;  // D0h / D5h
    bool input;   // card to memory
    bool auto_init;
    bool exit_at_block_end;  // DAh / D9h
    bool is_signed;
    bool highspeed;  // 90h / 98h before DSP 4.00
    uint32_t most;   // the fastest the card runs it (limit()), set at its start
    uint32_t paced;  // rate credit toward the next sample (see due())
    uint32_t block;  // samples per block
    uint32_t done;   // samples of the current block moved
    bool pending;    // block interrupt not yet acknowledged
};

struct Dsp {
    bool in_reset;
    uint64_t reset_since;     // sample clock when the reset line went high
    std::deque<uint8_t> out;  // bytes waiting at the read port
    uint8_t last_read;
    int reset_bytes_left;  // non-AA bytes still due before the AA; -1: never
    uint8_t cmd;           // command collecting its argument bytes
    uint8_t args[3];
    int nargs, want;
    uint16_t old_length;  // 48h, minus one
    uint8_t time_constant;
    uint16_t rate;
    bool speaker;
    // A high-speed transfer runs: the DSP takes no command until a reset.
    bool highspeed;
    Transfer t8, t16;
    uint8_t forced82;  // spurious_interrupt: what 82h reads meanwhile
    bool forcing;
};

Dsp dsp;
std::vector<uint8_t> bytes_written;
std::vector<uint8_t> out8;
std::vector<int16_t> out16;
std::function<int16_t(uint64_t)> input_source;
// set_input_samples(): a stretch of samples instead of input_source.
const int16_t *input_samples = nullptr;
uint64_t input_first = 0;
size_t input_count = 0;

__attribute__((noinline)) int16_t input_from_source(uint64_t at)
{
    return input_source ? input_source(at) : 0;
}

// Kept small, so that the card's loops take the stretch in line.
inline int16_t input_at(uint64_t at)
{
    if (!input_samples)
        return input_from_source(at);
    uint64_t k = at - input_first;
    return at >= input_first && k < input_count ? input_samples[k] : 0;
}

bool present()
{
    return card().version != DSP_NONE;
}

int major_version()
{
    if (faults().version_major >= 0)
        return faults().version_major;
    static const int major[] = {0, 1, 2, 2, 3, 4};
    return major[card().version];
}

int minor_version()
{
    if (faults().version_minor >= 0)
        return faults().version_minor;
    static const int minor[] = {0, 5, 0, 1, 2, 5};
    return minor[card().version];
}

int hundredths()
{
    return major_version() * 100 + minor_version();
}

std::string hex(int v)
{
    char text[8];
    snprintf(text, sizeof text, "%02Xh", v);
    return text;
}

void update_irq()
{
    irq_line(card().irq, dsp.t8.pending || dsp.t16.pending || dsp.forcing);
}

void stop_all()
{
    dsp.t8 = Transfer();
    dsp.t16 = Transfer();
    update_irq();
}

// Bytes each command takes after it; -1 for a command this DSP lacks.
int argument_bytes(uint8_t c)
{
    bool sb16 = major_version() >= 4;
    switch (c) {
    case 0xE1:
    case 0xD0:
    case 0xD4:
    case 0xD1:
    case 0xD3:
    case 0xDA:
    case 0xF2:
        return 0;
    case 0xF3:
        return sb16 ? 0 : -1;
    case 0x40:
        return 1;
    case 0x14:
        return 2;
    case 0x48:
        return major_version() >= 2 ? 2 : -1;
    case 0x1C:
    case 0x2C:
        return major_version() >= 2 ? 0 : -1;
    case 0x90:
    case 0x98:
        return hundredths() >= 201 ? 0 : -1;
    case 0x41:
    case 0x42:
        return sb16 ? 2 : -1;
    case 0xD5:
    case 0xD6:
    case 0xD9:
        return sb16 ? 0 : -1;
    }
    if ((c & 0xF0) == 0xB0 || (c & 0xF0) == 0xC0)
        return sb16 && (c & 0x01) == 0 ? 3 : -1;
    return -2;  // unknown to the simulation
}

uint32_t limit(const Transfer &t);

void start(Transfer &t, bool input, bool auto_init, bool is_signed,
           uint32_t block)
{
    t = Transfer();
    t.active = true;
    t.input = input;
    t.auto_init = auto_init;
    t.is_signed = is_signed;
    t.block = block;
    t.most = limit(t);
}

void execute()
{
    uint8_t c = dsp.cmd;
    const uint8_t *a = dsp.args;
    switch (c) {
    case 0xE1:
        dsp.out.push_back((uint8_t)major_version());
        dsp.out.push_back((uint8_t)minor_version());
        return;
    case 0x40:
        dsp.time_constant = a[0];
        dsp.rate = (uint16_t)(1000000 / (256 - a[0]));
        return;
    case 0x41:
    case 0x42:
        dsp.rate = (uint16_t)(a[0] << 8 | a[1]);  // high byte first
        return;
    case 0xD1:
        dsp.speaker = true;
        return;
    case 0xD3:
        dsp.speaker = false;
        return;
    case 0xD0:
        dsp.t8.paused = true;
        return;
    case 0xD4:
        dsp.t8.paused = false;
        return;
    case 0xDA:
        dsp.t8.exit_at_block_end = true;
        return;
    case 0xD5:
        dsp.t16.paused = true;
        return;
    case 0xD6:
        dsp.t16.paused = false;
        return;
    case 0xD9:
        dsp.t16.exit_at_block_end = true;
        return;
    case 0x48:
        dsp.old_length = (uint16_t)(a[0] | a[1] << 8);
        return;
    case 0x1C:
    case 0x2C:
        start(dsp.t8, c == 0x2C, true, false, (uint32_t)dsp.old_length + 1);
        return;
    case 0x90:
    case 0x98:
        // On DSP 4.00 and later these are the normal transfers.
        start(dsp.t8, c == 0x98, true, false, (uint32_t)dsp.old_length + 1);
        dsp.t8.highspeed = major_version() < 4;
        dsp.t8.most = limit(dsp.t8);
        dsp.highspeed = dsp.t8.highspeed;
        return;
    case 0x14:
        start(dsp.t8, false, false, false, (uint32_t)(a[0] | a[1] << 8) + 1);
        return;
    case 0xF2:
    case 0xF3:
        // The interrupt as a finished block raises it, acknowledged the same.
        if (!(c == 0xF2 ? faults().ignores_f2 : faults().ignores_f3)) {
            (c == 0xF2 ? dsp.t8 : dsp.t16).pending = true;
            update_irq();
        }
        return;
    }
    // Bxh / Cxh: bit 3 input, bit 2 auto-initialise; mode byte bit 4
    // signed, bit 5 stereo; then the length minus one, low byte first.
    bool sixteen = (c & 0xF0) == 0xB0;
    if (a[0] & 0x20)
        complain("DSP: stereo transfer, which the simulation does not model");
    start(sixteen ? dsp.t16 : dsp.t8, (c & 0x08) != 0, (c & 0x04) != 0,
          (a[0] & 0x10) != 0, (uint32_t)(a[1] | a[2] << 8) + 1);
}

void command_byte(uint8_t v)
{
    if (dsp.want > 0) {
        dsp.args[dsp.nargs++] = v;
        if (dsp.nargs == dsp.want) {
            dsp.want = 0;
            execute();
        }
        return;
    }
    int n = argument_bytes(v);
    if (n == -1) {
        char text[64];
        snprintf(text, sizeof text, "DSP %d.%02d has no command %02Xh",
                 major_version(), minor_version(), v);
        complain(text);
        return;
    }
    if (n == -2) {
        complain("DSP: command " + hex(v) + " the simulation does not know");
        return;
    }
    dsp.cmd = v;
    dsp.nargs = 0;
    dsp.want = n;
    if (n == 0)
        execute();
}

void reset_written(uint8_t v)
{
    if (v & 1) {
        if (!dsp.in_reset)
            dsp.reset_since = now();
        dsp.in_reset = true;
        return;
    }
    if (!dsp.in_reset)
        return;
    dsp.in_reset = false;
    // The line must stay high for 3 microseconds; the clock's resolution is
    // a sample, so a pulse within one sample is taken as too short.
    if (now() == dsp.reset_since) {
        complain("DSP: reset pulse shorter than the 3 microseconds the DSP "
                 "needs; it was not reset");
        return;
    }
    dsp.out.clear();
    dsp.want = 0;
    dsp.speaker = false;
    dsp.highspeed = false;
    stop_all();
    int at = faults().reset_aa_at;
    dsp.reset_bytes_left = at <= 0 ? -1 : at - 1;
    if (at == 1)
        dsp.out.push_back(0xAA);
}

bool data_ready()
{
    if (faults().read_never_ready || dsp.in_reset)
        return false;
    return !dsp.out.empty() || dsp.reset_bytes_left != 0;
}

uint8_t read_data()
{
    if (!dsp.out.empty()) {
        dsp.last_read = dsp.out.front();
        dsp.out.pop_front();
    } else if (dsp.reset_bytes_left == -1) {
        dsp.last_read = 0x00;  // a reset that never answers AA
    } else if (dsp.reset_bytes_left > 0) {
        dsp.reset_bytes_left--;
        dsp.last_read = 0x00;
        if (dsp.reset_bytes_left == 0)
            dsp.out.push_back(0xAA);
    }
    return dsp.last_read;
}

// The most an 8-bit transfer of this DSP runs at in its mode and direction
// (DSP 4.00 and later: no limit below the rate asked for).  Normal mode
// plays at most at time constant 212 on 3.xx and 210 before, and records at
// most at that rate on 3.xx and at 13 kHz before; high-speed mode plays at
// time constant 234 and records at 44.1 kHz on 3.xx and 15 kHz on 2.xx.
uint32_t limit(const Transfer &t)
{
    int major = major_version();
    if (major >= 4)
        return UINT32_MAX;
    if (t.highspeed) {
        if (!t.input)
            return 1000000 / (256 - 234);
        return major >= 3 ? 44100 : 15000;
    }
    uint32_t play = 1000000 / (256 - (major >= 3 ? 212 : 210));
    if (!t.input || major >= 3)
        return play;
    return 13000;
}

uint32_t asked_rate()
{
    return dsp.rate;
}

// The limit is taken when the transfer starts: worked out per sample, it
// cost the recordings' reception a tenth of its time.
uint32_t running_rate(const Transfer &t)
{
    uint32_t asked = asked_rate();
    return asked > t.most ? t.most : asked;
}

// The sample clock counts samples at the rate the commands asked for; a card
// that runs slower moves a sample on only as many ticks as its rate is of
// that one.  An unclamped card moves one on every tick.
bool due(Transfer &t)
{
    uint32_t asked = asked_rate();
    uint32_t runs = running_rate(t);
    if (runs >= asked)
        return true;
    t.paced += runs;
    if (t.paced < asked)
        return false;
    t.paced -= asked;
    return true;
}

// One sample of one width through its DMA channel, taken from the input at
// clock sample `at` or played; `checked`: the channel is known to take it.
// False when the channel refused it.
// What a sample that a playing transfer moved sounds as: a word or a byte
// as the channel read it from memory.
void played(const Transfer &t, bool sixteen, uint16_t moved)
{
    if (sixteen) {
        out16.push_back((int16_t)(t.is_signed ? moved : moved ^ 0x8000));
        return;
    }
    uint8_t b = (uint8_t)moved;
    if (t.is_signed)
        b ^= 0x80;
    // Before the SB16 the speaker has to be on for output to sound.
    if (major_version() < 4 && !dsp.speaker)
        b = 128;
    out8.push_back(b);
}

bool move_sample(Transfer &t, bool sixteen, uint64_t at, bool checked)
{
    int16_t in = t.input ? input_at(at) : 0;
    if (sixteen) {
        uint16_t w = (uint16_t)in;
        if (!t.is_signed)
            w ^= 0x8000;
        if (checked)
            dma_move_word(card().dma16, t.input, &w);
        else if (!dma_transfer_word(card().dma16, t.input, &w))
            return false;
        if (!t.input)
            played(t, true, w);
        return true;
    }
    uint8_t b = (uint8_t)((in >> 8) + 128);
    if (t.is_signed)
        b ^= 0x80;
    if (checked)
        dma_move_byte(card().dma8, t.input, &b);
    else if (!dma_transfer_byte(card().dma8, t.input, &b))
        return false;
    if (!t.input)
        played(t, false, b);
    return true;
}

// One sample of one width: through the DMA channel, then the block count.
void tick(Transfer &t, bool sixteen)
{
    if (!t.active || t.paused)
        return;
    if (!sixteen && !due(t))
        return;
    if (!move_sample(t, sixteen, now(), false))
        return;  // the DSP waits for the DMA controller
    if (++t.done < t.block)
        return;
    t.done = 0;
    if (!t.auto_init || t.exit_at_block_end)
        t.active = false;
    if (t.pending) {
        complain(std::string("DSP: a ") + (sixteen ? "16" : "8") +
                 "-bit block ended while the previous block interrupt was "
                 "still not acknowledged");
        return;
    }
    t.pending = true;
    update_irq();
}

bool runs(const Transfer &t)
{
    return t.active && !t.paused;
}

}  // namespace

// A long reception or transmission spends most of its time here: between
// two blocks' ends (or a BIOS tick, which the clock keeps out of `most`)
// the card does nothing but move samples, so that these go in one loop
// without the checks that every dsp_tick() makes.
uint64_t dsp_run_quiet(uint64_t first, uint64_t most)
{
    // Held in reset, or with no transfer running, the DSP moves nothing.
    if (dsp.in_reset || (!runs(dsp.t8) && !runs(dsp.t16)))
        return most;
    if (runs(dsp.t8) && runs(dsp.t16))
        return 0;
    bool sixteen = runs(dsp.t16);
    Transfer &t = sixteen ? dsp.t16 : dsp.t8;
    // A clamped 8-bit transfer skips clocks (due()): not quiet.
    if (!sixteen && running_rate(t) < asked_rate())
        return 0;
    uint64_t n = std::min<uint64_t>(most, t.block - t.done - 1);
    n = std::min<uint64_t>(
        n, dma_quiet_transfers(sixteen ? card().dma16 : card().dma8, sixteen,
                               t.input));
    uint8_t *span =
        n ? dma_take_span(sixteen ? card().dma16 : card().dma8, (uint32_t)n)
          : nullptr;
    if (!span)
        for (uint64_t k = 0; k < n; k++)
            move_sample(t, sixteen, first + k, true);
    else if (sixteen && t.input)
        for (uint64_t k = 0; k < n; k++) {
            uint16_t w = (uint16_t)input_at(first + k);
            if (!t.is_signed)
                w ^= 0x8000;
            span[2 * k] = (uint8_t)w;
            span[2 * k + 1] = (uint8_t)(w >> 8);
        }
    else if (t.input)
        for (uint64_t k = 0; k < n; k++) {
            int16_t in = input_at(first + k);
            uint8_t b = (uint8_t)((in >> 8) + 128);
            span[k] = t.is_signed ? b ^ 0x80 : b;
        }
    else
        for (uint64_t k = 0; k < n; k++)
            played(t, sixteen,
                   sixteen ? (uint16_t)(span[2 * k] | span[2 * k + 1] << 8)
                           : span[k]);
    t.done += (uint32_t)n;
    return n;
}

void reset_dsp()
{
    dsp = Dsp();
    bytes_written.clear();
    out8.clear();
    out16.clear();
    input_source = nullptr;
    input_samples = nullptr;
}

uint32_t card_clock_rate()
{
    return dsp.rate != 0 ? dsp.rate : 43200;
}

uint32_t card_rate()
{
    if (dsp.t8.active && !dsp.t8.paused)
        return running_rate(dsp.t8);
    if (dsp.t16.active && !dsp.t16.paused)
        return asked_rate();
    return 0;
}

uint8_t card_interrupt_status()
{
    if (dsp.forcing)
        return dsp.forced82;
    return (uint8_t)((dsp.t8.pending ? 1 : 0) | (dsp.t16.pending ? 2 : 0));
}

bool dsp_read(uint16_t port, uint8_t *value)
{
    uint16_t base = card().base;
    if (!present() || port < base + 6 || port > base + 0x0F)
        return false;
    switch (port - base) {
    case 0x0A:
        *value = read_data();
        return true;
    case 0x0C:
        // Busy throughout a high-speed transfer.
        *value = faults().write_never_ready || dsp.highspeed ? 0xFF : 0x7F;
        return true;
    case 0x0E:
        *value = data_ready() ? 0xFF : 0x7F;
        if (dsp.t8.pending) {
            dsp.t8.pending = false;
            update_irq();
        }
        return true;
    case 0x0F:
        *value = 0xFF;
        if (major_version() >= 4 && dsp.t16.pending) {
            dsp.t16.pending = false;
            update_irq();
        }
        return true;
    }
    *value = 0xFF;
    return true;
}

bool dsp_write(uint16_t port, uint8_t value)
{
    uint16_t base = card().base;
    if (port == base + 0x0C)
        bytes_written.push_back(value);
    if (!present()) {
        if (port == base + 0x0C)
            complain("DSP command " + hex(value) +
                     " to a card that is not there");
        return false;
    }
    if (port < base + 6 || port > base + 0x0F)
        return false;
    if (port == base + 6)
        reset_written(value);
    else if (port == base + 0x0C) {
        if (faults().write_never_ready)
            complain("DSP: byte " + hex(value) +
                     " written while the DSP is busy");
        else if (dsp.highspeed)
            complain("DSP: byte " + hex(value) +
                     " written during a high-speed transfer, which the DSP "
                     "ignores until a reset");
        else if (!dsp.in_reset)
            command_byte(value);
    }
    return true;
}

void dsp_tick()
{
    // Held in reset, the DSP moves nothing.
    if (dsp.in_reset)
        return;
    tick(dsp.t8, false);
    tick(dsp.t16, true);
}

}  // namespace machine

void set_input(std::function<int16_t(uint64_t)> source)
{
    machine::ensure_power();
    machine::input_source = source;
    machine::input_samples = nullptr;
}

void set_input_samples(uint64_t first, const int16_t *samples, size_t count)
{
    machine::ensure_power();
    machine::input_source = nullptr;
    machine::input_samples = samples;
    machine::input_first = first;
    machine::input_count = count;
}

const std::vector<int16_t> &played16()
{
    return machine::out16;
}

const std::vector<uint8_t> &played8()
{
    return machine::out8;
}

void clear_played()
{
    machine::out8.clear();
    machine::out16.clear();
}

const std::vector<uint8_t> &dsp_bytes()
{
    return machine::bytes_written;
}

void clear_dsp_bytes()
{
    machine::bytes_written.clear();
}

uint32_t card_rate()
{
    machine::ensure_power();
    return machine::card_rate();
}

void spurious_interrupt(uint8_t reg82)
{
    using namespace machine;
    ensure_power();
    irq_line(card().irq, false);
    dsp.forced82 = reg82;
    dsp.forcing = true;
    update_irq();
    dsp.forcing = false;
    update_irq();
}

}  // namespace sim
