// The transfer storage and the placement of the DMA double buffer in it.
#include "sb/buffers.h"

#include "sb/sbregs.h"
#include "sb/setup.h"

uint8_t mem_8[STORAGE_BYTES] __attribute__((aligned(16)));
int16_t *const mem_16 = (int16_t *)mem_8;

uint16_t blocklength = 0;
uint16_t bufferlength = 0;
int16_t cyclist8length = 0;
int16_t cyclist16length = 0;

farptr buf_8;
farptr buf_16;
farptr blockptr_8[2];
farptr blockptr_16[2];

int16_t buffers_ready = 0;

uint32_t buffer8_addr, buffer16_addr;
uint16_t buffer8_page, buffer8_ofs;
uint16_t buffer16_page, buffer16_ofs;

volatile int16_t curblock_8 = 0, curblock_16 = 0;
volatile int16_t current8status = STATUS_STOPPED;
volatile int16_t current16status = STATUS_STOPPED;

hookptr volatile handler_8 = 0;
hookptr volatile handler_16 = 0;
session_state *hookstate = 0;

enum { SILENCE_8 = 128 };

void set_blocklength(uint16_t n)
{
    blocklength = n;
    bufferlength = (uint16_t)(2 * n);
}

// A region of 2 blocks behind a prefix of c samples, possibly moved beyond a
// page boundary by its own length: at most 2 * (2 * blocklength + c) samples
// of `width` bytes must fit the storage.
static bool fits(int16_t c, uint32_t width)
{
    if (blocklength == 0 || c < 0)
        return false;
    uint32_t samples = 2 * (2 * (uint32_t)blocklength + (uint32_t)c);
    return samples * width <= STORAGE_BYTES;
}

// Where the region starts, in samples from the start of the storage: behind
// the prefix, and beyond the page boundary when prefix and region would
// reach it.  Ending exactly at the boundary moves them too: a DMA run that
// touches the last address of a page stops some emulated cards.
static uint16_t region_start(uint32_t page_position, int16_t c)
{
    uint32_t run = (uint32_t)bufferlength + (uint32_t)c;
    uint32_t skip = (page_position + run >= DMA_PAGE) ? run : 0;
    return (uint16_t)(skip + (uint32_t)c);
}

// One width's transfer region, by the addresses of its globals, so that one
// body places either (inlined for each, the table folded away).
struct region {
    farptr *buf;
    int16_t *cyclistlength;
    farptr *blockptr;  // two
    uint32_t *addr;
    uint16_t *page;
    uint16_t *ofs;  // in samples: bytes or words, as the channel counts
};

static const region region8 = {&buf_8,        &cyclist8length, blockptr_8,
                               &buffer8_addr, &buffer8_page,   &buffer8_ofs};
static const region region16 = {&buf_16,        &cyclist16length,
                                blockptr_16,    &buffer16_addr,
                                &buffer16_page, &buffer16_ofs};

// The region of Sample-wide samples with a prefix of c in front, placed in
// the storage (at `linear` for the DMA); prefix and region are filled with
// `silence`.
template <typename Sample>
static HOT_INLINE void place_region(const region &r, farptr storage,
                                    uint32_t linear, int16_t c, uint8_t silence)
{
    const uint32_t width = sizeof(Sample);
    uint16_t start = region_start((linear / width) % DMA_PAGE, c);
    farptr buf = far_add(storage, (uint16_t)(width * start));
    *r.buf = buf;
    *r.cyclistlength = c;
    r.blockptr[0] = buf;
    r.blockptr[1] = far_add(buf, (uint16_t)(width * blocklength));
    uint32_t addr = far_linear(buf);
    *r.addr = addr;
    *r.page = (uint16_t)(addr / DMA_PAGE);
    *r.ofs = (uint16_t)((addr / width) % DMA_PAGE);
    // The history in front of block 0 too: the first block of a session
    // reads it, and it must not be whatever the storage held before (which
    // depends on where DOS loaded the program).
    far_memset(far_add(storage, (uint16_t)(width * (start - c))), silence,
               (uint16_t)(width * (bufferlength + c)));
}

void get_buffers(int16_t c8, int16_t c16)
{
    if (!fits(c8, 1) || (use16bit == 1 && !fits(c16, 2))) {
        buffers_ready = 0;
        return;
    }
    farptr storage = far_from_near(mem_8);
    uint32_t linear = far_linear(storage);
    place_region<uint8_t>(region8, storage, linear, c8, SILENCE_8);
    if (use16bit == 1)
        place_region<int16_t>(region16, far_from_near(mem_16), linear, c16, 0);

    curblock_8 = 0;
    curblock_16 = 0;
    buffers_ready = 1;
}
