// DOS's memory control blocks: a chain of arenas in conventional memory,
// each a paragraph of header (byte 0 'M', or 'Z' for the last; word 1 the
// owner's PSP, 0 when free; word 3 the size in paragraphs) followed by the
// block.  Freeing merges neighbouring free blocks, so MEM counts the same
// free memory after a resident program is removed as before it was loaded.
#include <stdio.h>

#include "platform/sim/dos.h"
#include "platform/sim/machine.h"

namespace sim {
namespace machine {
namespace {

uint32_t at(uint16_t mcb)
{
    return (uint32_t)mcb << 4;
}

uint8_t kind(uint16_t mcb)
{
    return peekb(at(mcb));
}
uint16_t owner(uint16_t mcb)
{
    return peekw(at(mcb) + 1);
}
uint16_t size(uint16_t mcb)
{
    return peekw(at(mcb) + 3);
}

void write_mcb(uint16_t mcb, uint8_t k, uint16_t own, uint16_t paragraphs)
{
    pokeb(at(mcb), k);
    pokew(at(mcb) + 1, own);
    pokew(at(mcb) + 3, paragraphs);
    for (int b = 5; b < 16; b++)
        pokeb(at(mcb) + b, 0);
}

uint16_t next(uint16_t mcb)
{
    return (uint16_t)(mcb + 1 + size(mcb));
}

bool is_mcb(uint16_t mcb)
{
    return kind(mcb) == 'M' || kind(mcb) == 'Z';
}

void merge_free_blocks()
{
    uint16_t m = FIRST_MCB;
    while (kind(m) == 'M') {
        uint16_t n = next(m);
        if (owner(m) == 0 && owner(n) == 0)
            write_mcb(m, kind(n), 0, (uint16_t)(size(m) + 1 + size(n)));
        else
            m = n;
    }
}

// Cuts the block at `mcb` to `paragraphs`, the rest becoming a free block.
void split(uint16_t mcb, uint16_t paragraphs)
{
    uint16_t total = size(mcb);
    if (paragraphs >= total)
        return;
    uint16_t rest = (uint16_t)(mcb + 1 + paragraphs);
    write_mcb(rest, kind(mcb), 0, (uint16_t)(total - paragraphs - 1));
    write_mcb(mcb, 'M', owner(mcb), paragraphs);
}

}  // namespace

void build_memory_chain()
{
    // DOS itself below the program; all conventional memory up to 640 KB.
    write_mcb(FIRST_MCB, 'Z', 0, (uint16_t)(TOP_SEGMENT - FIRST_MCB - 1));
    claim_block((uint16_t)(FIRST_MCB + 1), (uint16_t)(ENV_MCB - FIRST_MCB - 1),
                0x0008);
}

bool claim_block(uint16_t segment, uint16_t paragraphs, uint16_t own)
{
    uint16_t want = (uint16_t)(segment - 1);
    for (uint16_t m = FIRST_MCB;; m = next(m)) {
        if (!is_mcb(m))
            return false;
        uint16_t end = next(m);  // the paragraph after the block
        if (want >= m && want < end) {
            if (m == want && owner(m) == own && size(m) == paragraphs)
                return true;  // already there
            if (owner(m) != 0 || segment + paragraphs > end)
                return false;
            if (want > m) {
                split(m, (uint16_t)(want - m - 1));
                m = want;
            }
            write_mcb(m, kind(m), own, size(m));
            split(m, paragraphs);
            return true;
        }
        if (kind(m) == 'Z')
            return false;
    }
}

void resize_block(uint16_t segment, uint16_t paragraphs)
{
    uint16_t m = (uint16_t)(segment - 1);
    if (!is_mcb(m))
        return;
    if (paragraphs < size(m)) {
        split(m, paragraphs);
        merge_free_blocks();
        return;
    }
    // Growing takes the free block that follows, when it is large enough.
    uint16_t n = next(m);
    if (paragraphs > size(m) && kind(m) == 'M' && owner(n) == 0 &&
        size(m) + 1 + size(n) >= paragraphs) {
        write_mcb(m, kind(n), owner(m), (uint16_t)(size(m) + 1 + size(n)));
        split(m, paragraphs);
    }
}

void free_owned_by(uint16_t psp)
{
    for (uint16_t m = FIRST_MCB;; m = next(m)) {
        if (owner(m) == psp)
            pokew(at(m) + 1, 0);
        if (kind(m) != 'M')
            break;
    }
    merge_free_blocks();
}

}  // namespace machine

uint32_t free_paragraphs()
{
    machine::ensure_power();
    uint32_t total = 0;
    for (uint16_t m = machine::FIRST_MCB;; m = machine::next(m)) {
        if (!machine::is_mcb(m))
            break;
        if (machine::owner(m) == 0)
            total += machine::size(m);
        if (machine::kind(m) != 'M')
            break;
    }
    return total;
}

void claim_program_block(uint16_t psp, uint16_t paragraphs)
{
    machine::ensure_power();
    machine::claim_block(psp, paragraphs, psp);
}

bool in_free_memory(uint32_t linear)
{
    machine::ensure_power();
    for (uint16_t m = machine::FIRST_MCB;; m = machine::next(m)) {
        if (!machine::is_mcb(m))
            return false;
        uint32_t first = machine::at(m) + 16;
        uint32_t end = first + ((uint32_t)machine::size(m) << 4);
        if (linear >= first && linear < end)
            return machine::owner(m) == 0;
        if (machine::kind(m) != 'M')
            return false;
    }
}

}  // namespace sim

uint16_t first_mcb(void)
{
    sim::machine::ensure_power();
    return sim::machine::FIRST_MCB;
}

// DOS 49h.  A segment without a memory control block in front of it is an
// error DOS reports (invalid block) and nothing changes.
void freemem(uint16_t segment)
{
    using namespace sim::machine;
    ensure_power();
    uint16_t m = (uint16_t)(segment - 1);
    if (!is_mcb(m)) {
        char text[80];
        snprintf(text, sizeof text,
                 "DOS 49h: segment %04Xh is not a memory block", segment);
        complain(text);
        return;
    }
    sim::pokew(at(m) + 1, 0);
    merge_free_blocks();
}
