// The block a receive hook works on, turned into a near pointer once per
// block (cheap on DOS, but not something to do per sample).
#include "signal/rxblock.h"

#include "platform/platform.h"
#include "sb/buffers.h"

const uint8_t *rxblock8 = 0;
const int16_t *rxblock16 = 0;

void bind_rxblock8(void)
{
    rxblock8 =
        (const uint8_t *)far_to_near(card.ch8.blockptr[card.ch8.curblock]);
}

void bind_rxblock16(void)
{
    rxblock16 =
        (const int16_t *)far_to_near(card.ch16.blockptr[card.ch16.curblock]);
}
