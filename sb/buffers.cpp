// The transfer storage and the placement of the DMA double buffer in it.
#include "sb/buffers.h"

#include "sb/sbregs.h"

uint8_t mem_8[STORAGE_BYTES] __attribute__((aligned(16)));
int16_t *const mem_16 = (int16_t *)mem_8;

enum { SILENCE_8 = 128 };

void set_blocklength(uint16_t n)
{
    card.blocklength = n;
    card.bufferlength = (uint16_t)(2 * n);
}

// A region of 2 blocks behind a prefix of c samples, possibly moved beyond a
// page boundary by its own length: at most 2 * (2 * blocklength + c) samples
// of `width` bytes must fit the storage.
static bool fits(int16_t c, uint32_t width)
{
    if (card.blocklength == 0 || c < 0)
        return false;
    uint32_t samples = 2 * (2 * (uint32_t)card.blocklength + (uint32_t)c);
    return samples * width <= STORAGE_BYTES;
}

// Where the region starts, in samples from the start of the storage: behind
// the prefix, and beyond the page boundary when prefix and region would
// reach it.  Ending exactly at the boundary moves them too: a DMA run that
// touches the last address of a page stops some emulated cards.
static uint16_t region_start(uint32_t page_position, int16_t c)
{
    uint32_t run = (uint32_t)card.bufferlength + (uint32_t)c;
    uint32_t skip = (page_position + run >= DMA_PAGE) ? run : 0;
    return (uint16_t)(skip + (uint32_t)c);
}

// Channel ch's region of Sample-wide samples with a prefix of c in front,
// placed in the storage (at `linear` for the DMA); prefix and region are
// filled with `silence`.
template <typename Sample>
static HOT_INLINE void place_region(sb_channel &ch, Sample *near_storage,
                                    farptr storage, uint32_t linear, int16_t c,
                                    uint8_t silence)
{
    const uint32_t width = sizeof(Sample);
    uint16_t start = region_start((linear / width) % DMA_PAGE, c);
    farptr buf = far_add(storage, (uint16_t)(width * start));
    ch.buf = buf;
    ch.cyclistlength = c;
    ch.blockptr[0] = buf;
    ch.blockptr[1] = far_add(buf, (uint16_t)(width * card.blocklength));
    ch.block[0] = near_storage + start;
    ch.block[1] = near_storage + start + card.blocklength;
    uint32_t addr = far_linear(buf);
    ch.buffer_addr = addr;
    ch.buffer_page = (uint16_t)(addr / DMA_PAGE);
    ch.buffer_ofs = (uint16_t)((addr / width) % DMA_PAGE);
    // The history in front of block 0 too: the first block of a session
    // reads it, and it must not be whatever the storage held before (which
    // depends on where DOS loaded the program).
    far_memset(far_add(storage, (uint16_t)(width * (start - c))), silence,
               (uint16_t)(width * (card.bufferlength + c)));
}

void get_buffers(int16_t c8, int16_t c16)
{
    if (!fits(c8, 1) || (card.use16bit == 1 && !fits(c16, 2))) {
        card.buffers_ready = 0;
        return;
    }
    farptr storage = far_from_near(mem_8);
    uint32_t linear = far_linear(storage);
    place_region<uint8_t>(card.ch8, mem_8, storage, linear, c8, SILENCE_8);
    if (card.use16bit == 1)
        place_region<int16_t>(card.ch16, mem_16, far_from_near(mem_16), linear,
                              c16, 0);

    card.ch8.curblock = 0;
    card.ch16.curblock = 0;
    card.buffers_ready = 1;
}
