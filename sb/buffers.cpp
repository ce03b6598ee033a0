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

// The addresses the DMA controller is given for a region at `addr`.
static void set_dma_address(sb_channel &ch, uint32_t addr, uint32_t width)
{
    ch.buffer_addr = addr;
    ch.buffer_page = (uint16_t)(addr / DMA_PAGE);
    ch.buffer_ofs = (uint16_t)((addr / width) % DMA_PAGE);
}

// Channel ch's region of `width`-byte samples from sample `start` of the
// storage on, with a prefix of c in front; prefix and region are filled
// with `silence`.  The storage is one for both widths.
static void place_at(sb_channel &ch, uint16_t width, uint16_t start, int16_t c,
                     uint8_t silence)
{
    farptr storage = far_from_near(mem_8);
    farptr buf = far_add(storage, (uint16_t)(width * start));
    ch.cyclistlength = c;
    ch.blockptr[0] = buf;
    ch.blockptr[1] = far_add(buf, (uint16_t)(width * card.blocklength));
    ch.block[0] = mem_8 + width * start;
    ch.block[1] = mem_8 + width * (start + card.blocklength);
    set_dma_address(ch, far_linear(buf), width);
    // The history in front of block 0 too: the first block of a session
    // reads it, and it must not be whatever the storage held before (which
    // depends on where DOS loaded the program).
    far_memset(far_add(storage, (uint16_t)(width * (start - c))), silence,
               (uint16_t)(width * (card.bufferlength + c)));
}

// The region where the storage's linear address puts it.
static HOT_INLINE void place_region(sb_channel &ch, uint16_t width, int16_t c,
                                    uint8_t silence)
{
    uint32_t linear = far_linear(far_from_near(mem_8));
    place_at(ch, width, region_start((linear / width) % DMA_PAGE, c), c,
             silence);
}

// The one lock a transfer holds under a memory manager.
static vds_dds dma_lock;
static uint16_t lock_channel;
static bool lock_held;

// Under a V86 memory manager the region must lock at one physical run that
// stays inside its DMA page, with no bounce buffer: at the first of the
// storage's places for it (one behind another, prefix and region) that
// locks.  The controller is then given the physical address, and the
// manager's own translation of it is turned off for the channel.
static bool lock_region(sb_channel &ch, uint16_t width, int16_t c,
                        uint8_t silence)
{
    uint16_t flags =
        (uint16_t)(VDS_NO_BOUNCE |
                   (width == 1 ? VDS_NO_CROSS_64K : VDS_NO_CROSS_128K));
    for (uint16_t start = (uint16_t)c;
         width * (start + card.bufferlength) <= STORAGE_BYTES;
         start = (uint16_t)(start + card.bufferlength + c)) {
        place_at(ch, width, start, c, silence);
        dma_lock.size = (uint32_t)width * card.bufferlength;
        dma_lock.offset = ch.blockptr[0].off;
        dma_lock.segment = ch.blockptr[0].seg;
        dma_lock.buffer_id = 0;
        if (vds_lock(&dma_lock, flags) == 0) {
            lock_held = true;
            lock_channel = (uint16_t)ch.dma;
            vds_disable_translation(lock_channel);
            set_dma_address(ch, dma_lock.physical, width);
            return true;
        }
    }
    return false;
}

void release_dma_region(void)
{
    if (!lock_held)
        return;
    lock_held = false;
    vds_enable_translation(lock_channel);
    vds_unlock(&dma_lock, 0);
}

void get_buffers(int16_t c8, int16_t c16)
{
    release_dma_region();
    card.buffers_ready = 0;
    if (!fits(c8, 1) || (card.use16bit == 1 && !fits(c16, 2)))
        return;
    place_region(card.ch8, 1, c8, SILENCE_8);
    if (card.use16bit == 1)
        place_region(card.ch16, 2, c16, 0);
    // Asked at every start: a manager can be started after the driver.
    if (v86_mode() && vds_present()) {
        bool locked = card.use16bit == 1
                          ? lock_region(card.ch16, 2, c16, 0)
                          : lock_region(card.ch8, 1, c8, SILENCE_8);
        if (!locked)
            return;
    }

    card.ch8.curblock = 0;
    card.ch16.curblock = 0;
    card.buffers_ready = 1;
}
