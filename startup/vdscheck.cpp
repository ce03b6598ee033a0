// Locking the sessions' regions once at install, as every session start will.
#include "startup/vdscheck.h"

#include "session/session.h"
#include "platform/platform.h"
#include "sb/buffers.h"
#include "sb/card.h"

// Under V86 mode, tries the same region locks the sessions will make, on their own DMA channel,
// and refuses the install when one fails; without VDS the driver's linear address decides instead.
enum : uint32_t { UPPER_MEMORY = 0xA0000 };

// The result is read before the release, and the flag is cleared either way, so nothing later
// takes the released buffers as ready.
static bool locks(int16_t history)
{
    get_buffers(history, history);
    bool placed = card.buffers_ready == 1;
    release_dma_region();
    card.buffers_ready = 0;
    return placed;
}

int16_t check_dma_memory(int16_t dma8)
{
    if (!v86_mode())
        return 1;
    if (vds_present()) {
        // The channel the sessions use: its translation goes off and on.
        int16_t probed = card.ch8.dma;
        card.ch8.dma = dma8;
        set_blocklength(SESSION_BLOCK);
        bool ok = locks(SESSION_RX_HISTORY) && locks(SESSION_TX_HISTORY);
        // Restored before the result is looked at, so a refusal also leaves the probed channel in
        // place.
        card.ch8.dma = probed;
        if (ok)
            return 1;
        pc_printf("The memory manager cannot lock KAVIX's sound buffer for "
                  "the card's DMA.\n");
    } else {
        if (far_linear(far_from_near(mem_8)) < UPPER_MEMORY)
            return 1;
        pc_printf("KAVIX is in upper memory, and the memory manager offers "
                  "no Virtual DMA Services.\n");
    }
    pc_printf("Load KAVIX low (without LH or LOADHIGH), or give the memory "
              "manager VDS.\n");
    return 0;
}
