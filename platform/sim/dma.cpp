// The two 8237 DMA controllers of a PC/AT with their page registers.
// Channels 0-3 move bytes (physical address = page << 16 | address), 4-7
// move words (physical = (page & 0xFE) << 16 | address << 1).  Programmed
// through the flip-flop, single-channel mask and mode registers; auto-
// initialise reloads address and count at terminal count.  What a real
// machine would get wrong (a masked channel, a mode of the other direction,
// registers never programmed, a region crossing its page) is complained
// about; the transfer is then refused, as the card would stall.
#include <stdio.h>

#include "platform/sim/machine.h"

namespace sim {
namespace machine {
namespace {

struct Channel {
    bool masked;
    uint8_t mode;
    uint16_t base_addr, base_count;
    uint16_t addr, count;
    uint8_t page;
    uint8_t programmed;   // bits: addr low, addr high, count low, count high
    bool region_checked;  // since the last programming
};

Channel ch[8];
bool flip[2];           // false: the next byte is the low byte
uint8_t page_regs[16];  // 80h-8Fh
uint8_t status[2];

// Page register port of each channel; 8Fh (channel 4) is the refresh page.
const uint8_t page_port[8] = {0x87, 0x83, 0x81, 0x82, 0x8F, 0x8B, 0x89, 0x8A};

std::string name(int c)
{
    char text[24];
    snprintf(text, sizeof text, "DMA channel %d", c);
    return text;
}

uint32_t physical(int c);

// An unmask is where a memory manager's port trap looks at the region.
void set_mask(int c, bool on)
{
    bool starts = ch[c].masked && !on;
    ch[c].masked = on;
    if (starts) {
        Channel &h = ch[c];
        uint16_t addr = h.addr;
        h.addr = h.base_addr;
        uint32_t width = c < 4 ? 1 : 2;
        v86_channel_started(c, physical(c),
                            ((uint32_t)h.base_count + 1) * width);
        h.addr = addr;
    }
}

// An address or count register byte through the controller's flip-flop.
void write_register(int c, bool is_count, uint8_t v, int controller)
{
    Channel &h = ch[c];
    uint16_t &base = is_count ? h.base_count : h.base_addr;
    bool high = flip[controller];
    flip[controller] = !flip[controller];
    base = high ? (uint16_t)((base & 0x00FF) | v << 8)
                : (uint16_t)((base & 0xFF00) | v);
    h.addr = h.base_addr;
    h.count = h.base_count;
    h.programmed |= (uint8_t)(1 << ((is_count ? 2 : 0) + (high ? 1 : 0)));
    h.region_checked = false;
}

uint8_t read_register(int c, bool is_count, int controller)
{
    uint16_t v = is_count ? ch[c].count : ch[c].addr;
    bool high = flip[controller];
    flip[controller] = !flip[controller];
    return (uint8_t)(high ? v >> 8 : v);
}

// Commands of one controller, by register number 8..15.
void command(int controller, int reg, uint8_t v)
{
    int first = controller * 4;
    switch (reg) {
    case 10:
        set_mask(first + (v & 3), (v & 4) != 0);
        break;
    case 11:
        ch[first + (v & 3)].mode = v;
        break;
    case 12:
        flip[controller] = false;
        break;
    case 13:  // master clear
        for (int k = 0; k < 4; k++)
            set_mask(first + k, true);
        flip[controller] = false;
        status[controller] = 0;
        break;
    case 14:
        for (int k = 0; k < 4; k++)
            set_mask(first + k, false);
        break;
    case 15:
        for (int k = 0; k < 4; k++)
            set_mask(first + k, (v >> k) & 1);
        break;
    default:
        break;  // command register, request register
    }
}

// Which controller register a port is: controller, register number 0..15.
bool decode(uint16_t port, int *controller, int *reg)
{
    if (port <= 0x0F) {
        *controller = 0;
        *reg = port;
        return true;
    }
    if (port >= 0xC0 && port <= 0xDF) {  // address line 0 not decoded
        *controller = 1;
        *reg = (port - 0xC0) >> 1;
        return true;
    }
    return false;
}

// Everything that must hold before a channel may move a sample.
bool usable(int c, bool card_to_memory)
{
    Channel &h = ch[c];
    if (h.masked) {
        complain(name(c) + " used while masked");
        return false;
    }
    if (h.programmed != 0x0F) {
        complain(name(c) + ": transfer started without address and count "
                           "programmed since power on");
        return false;
    }
    int dir = (h.mode >> 2) & 3;  // 1 write to memory, 2 read from memory
    if (dir != (card_to_memory ? 1 : 2)) {
        char text[96];
        snprintf(text, sizeof text, "%s: mode %02Xh does not transfer %s",
                 name(c).c_str(), h.mode,
                 card_to_memory ? "card to memory" : "memory to card");
        complain(text);
        return false;
    }
    if ((h.mode >> 6) > 1) {
        complain(name(c) + ": block or cascade mode, not single transfer");
        return false;
    }
    if (!h.region_checked) {
        h.region_checked = true;
        uint32_t last = (uint32_t)h.base_addr + h.base_count;
        const char *page = c < 4 ? "64 KB" : "128 KB";
        if (last > 0xFFFF)
            complain(name(c) + ": the DMA region crosses a " + page + " page");
        else if (last == 0xFFFF)
            complain(name(c) +
                     ": the DMA region ends at the last byte of its " + page +
                     " page (DOSBox stops: DMA segbound wrapping)");
    }
    return true;
}

uint32_t physical(int c)
{
    uint8_t page = page_regs[page_port[c] & 0x0F];
    if (c < 4)
        return (uint32_t)page << 16 | ch[c].addr;
    return (uint32_t)(page & 0xFE) << 16 | (uint32_t)ch[c].addr << 1;
}

// After each sample: the address moves, the count runs down; at terminal
// count an auto-initialised channel starts again, another masks itself.
void advance(int c)
{
    Channel &h = ch[c];
    if (h.mode & 0x20)
        h.addr--;
    else
        h.addr++;
    if (h.count-- != 0)
        return;
    status[c / 4] |= (uint8_t)(1 << (c & 3));
    if (h.mode & 0x10) {
        h.addr = h.base_addr;
        h.count = h.base_count;
    } else {
        h.masked = true;
    }
}

}  // namespace

void reset_dma()
{
    for (int c = 0; c < 8; c++) {
        ch[c] = Channel();
        ch[c].masked = true;
    }
    flip[0] = flip[1] = false;
    status[0] = status[1] = 0;
    for (int k = 0; k < 16; k++)
        page_regs[k] = 0;
}

bool dma_read(uint16_t port, uint8_t *value)
{
    if (port >= 0x80 && port <= 0x8F) {
        *value = page_regs[port & 0x0F];
        return true;
    }
    int controller, reg;
    if (!decode(port, &controller, &reg))
        return false;
    if (reg < 8) {
        *value = read_register(controller * 4 + reg / 2, reg & 1, controller);
    } else if (reg == 8) {
        *value = status[controller];  // reading clears the TC bits
        status[controller] = 0;
    } else {
        *value = 0xFF;
    }
    return true;
}

bool dma_write(uint16_t port, uint8_t value)
{
    if (port >= 0x80 && port <= 0x8F) {
        page_regs[port & 0x0F] = value;
        return true;
    }
    int controller, reg;
    if (!decode(port, &controller, &reg))
        return false;
    if (reg < 8)
        write_register(controller * 4 + reg / 2, reg & 1, value, controller);
    else
        command(controller, reg, value);
    return true;
}

uint32_t dma_quiet_transfers(int c, bool words, bool card_to_memory)
{
    if (words ? c < 5 || c > 7 : c < 0 || c > 3)
        return 0;
    const Channel &h = ch[c];
    int dir = (h.mode >> 2) & 3;
    if (h.masked || h.programmed != 0x0F || !h.region_checked ||
        dir != (card_to_memory ? 1 : 2) || (h.mode >> 6) > 1)
        return 0;
    return h.count;  // transfers before the one that reaches terminal count
}

void dma_move_byte(int c, bool card_to_memory, uint8_t *byte)
{
    if (card_to_memory)
        bus_write(c, physical(c), *byte);
    else
        *byte = bus_read(c, physical(c));
    advance(c);
}

void dma_move_word(int c, bool card_to_memory, uint16_t *word)
{
    uint32_t p = physical(c);
    if (card_to_memory) {
        bus_write(c, p, (uint8_t)*word);
        bus_write(c, p + 1, (uint8_t)(*word >> 8));
    } else {
        *word = (uint16_t)(bus_read(c, p) | bus_read(c, p + 1) << 8);
    }
    advance(c);
}

uint8_t *dma_take_span(int c, uint32_t transfers)
{
    Channel &h = ch[c];
    if (!bus_direct() || (h.mode & 0x20) ||
        (uint32_t)h.addr + transfers > 0x10000)
        return nullptr;
    uint8_t *at = memory_span(physical(c), transfers * (c < 4 ? 1 : 2));
    if (!at)
        return nullptr;
    h.addr = (uint16_t)(h.addr + transfers);
    h.count = (uint16_t)(h.count - transfers);
    return at;
}

bool dma_transfer_byte(int c, bool card_to_memory, uint8_t *byte)
{
    if (c < 0 || c > 3) {
        complain(name(c) + ": an 8-bit transfer on a channel that is not of "
                           "the first controller");
        return false;
    }
    if (!usable(c, card_to_memory))
        return false;
    dma_move_byte(c, card_to_memory, byte);
    return true;
}

bool dma_transfer_word(int c, bool card_to_memory, uint16_t *word)
{
    if (c < 5 || c > 7) {
        complain(name(c) + ": a 16-bit transfer on a channel that is not one "
                           "of 5, 6, 7");
        return false;
    }
    if (!usable(c, card_to_memory))
        return false;
    dma_move_word(c, card_to_memory, word);
    return true;
}

}  // namespace machine
}  // namespace sim
