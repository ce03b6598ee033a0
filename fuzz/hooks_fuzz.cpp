// Each block hook on arbitrary samples, pacing state and queue contents.
// Everything of the transfer storage outside the block and the history in
// front of it that the hook may read (80 samples when receiving, 20 when
// transmitting) is poisoned, so that AddressSanitizer reports any access
// there; a hook of a receive session must also leave the queue within its
// bounds.
#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/asan_interface.h>

#include "config/settings.h"
#include "startup/status.h"
#include "signal/demod.h"
#include "signal/modulate.h"
#include "signal/queue.h"
#include "session/session.h"
#include "fuzz/harness.h"
#include "sb/buffers.h"
#include "sb/setup.h"

namespace {

struct Hook {
    hookptr hook;
    bool wide;
    bool receive;
};

const Hook HOOKS[] = {
    {demodam8, false, true},  {demodfm8, false, true}, {demodam16, true, true},
    {demodqfm16, true, true}, {modam8, false, false},  {modfm8, false, false},
    {modam16, true, false},   {modfm16, true, false},
};

enum { BLOCK = 1500, RX_HISTORY = 80, TX_HISTORY = 20 };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    fuzz::fresh_driver();
    const Hook &h = HOOKS[in.ConsumeIntegralInRange<int>(0, 7)];
    sim::Card card;
    sim::power_on(card);
    SBHighDMA = h.wide ? 5 : 255;
    corfactor = in.ConsumeIntegral<int16_t>();
    printsbstatus();  // the probe and the calibration the hooks rely on
    if (::card.use16bit != (h.wide ? 1 : 0))
        fuzz::fail("probe gave use16bit %d", ::card.use16bit);

    const int16_t history = h.receive ? RX_HISTORY : TX_HISTORY;
    set_blocklength(BLOCK);
    get_buffers(history, history);
    session.rxmode = in.ConsumeIntegral<int16_t>();
    uint16_t rate = in.ConsumeIntegral<uint16_t>();
    // The rates the session starts leave for the hooks.
    int32_t tenths = (int32_t)(uint16_t)(rate * 10u);
    if (h.receive && rate > 5000)
        session.datarate10 = 4000;
    else
        session.datarate10 = tenths < 20 ? 20 : tenths;
    reset_queue(session.queue);
    int queued = in.ConsumeIntegralInRange<int>(0, 599);
    for (int k = 0; k < queued; k++)
        enqueueb(session.queue, in.ConsumeIntegral<uint8_t>());

    const size_t width = h.wide ? 2 : 1;
    int blocks = in.ConsumeIntegralInRange<int>(1, 4);
    int16_t block = in.ConsumeIntegralInRange<int16_t>(0, 1);
    std::string samples = in.ConsumeRemainingBytesAsString();
    if (samples.empty())
        samples.assign(1, '\0');
    size_t next = 0;
    for (int b = 0; b < blocks; b++, block = (int16_t)(1 - block)) {
        farptr start =
            h.wide ? ::card.ch16.blockptr[block] : ::card.ch8.blockptr[block];
        uint8_t *first = (uint8_t *)far_to_near(start) - history * width;
        uint8_t *end = (uint8_t *)far_to_near(start) + BLOCK * width;
        for (uint8_t *p = first; p < end; p++)
            *p = (uint8_t)samples[next++ % samples.size()];
        if (h.wide)
            ::card.ch16.curblock = block;
        else
            ::card.ch8.curblock = block;
        ASAN_POISON_MEMORY_REGION(mem_8, (size_t)(first - mem_8));
        ASAN_POISON_MEMORY_REGION(end, (size_t)(mem_8 + STORAGE_BYTES - end));
        h.hook(session, far_to_near(start));
        ASAN_UNPOISON_MEMORY_REGION(mem_8, STORAGE_BYTES);
        int n = queue_items(session.queue);
        if (n < 0 || n > 599)
            fuzz::fail("queue holds %d values", n);
    }
    return 0;
}
