// The host's registers through the dispatcher and the far entries, called as
// the entry stubs call them: function codes that touch no card.
#include <gtest/gtest.h>

#include <string.h>

#include "startup/pstring.h"
#include "session/session.h"
#include "host/hostcalls.h"
#include "host/protocol.h"
#include "startup/startup.h"
#include "signal/demod.h"
#include "signal/queue.h"
#include "platform/sim/sim.h"
#include "sb/buffers.h"
#include "sb/setup.h"
#include "tests/support/host.h"

namespace {

// Compares the packs as raw bytes, so a change in any one register or in the flags makes them
// differ.
bool same(const REGPACK &a, const REGPACK &b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

// Puts the function code in AH and a fixed 0x77 in AL over the host pattern: code 0x05 gives AX =
// 0x0577. A handler that disturbs AL therefore shows up too.
REGPACK with_ah(uint8_t ah)
{
    REGPACK r = host::pattern();
    r.r_ax = (uint16_t)((ah << 8) | 0x77);
    return r;
}

}  // namespace

TEST(Dispatcher, UnknownAndEmptyFunctionsKeepEveryRegister)
{
    sim::power_on();
    reset_queue(session.queue);
    // One waiting value makes both a drain and a reset visible, since either would bring the count
    // checked below down to 0.
    enqueueb(session.queue, 9);
    const uint8_t codes[] = {0x05, 0x06, 0x07, 0x08, 0x09,
                             0x0A, 0x10, 0x80, 0xF0, 0xFE};
    for (uint8_t ah : codes) {
        REGPACK in = with_ah(ah);
        REGPACK out = in;
        mainproc(&out);
        EXPECT_TRUE(same(in, out)) << "AH=" << std::hex << (int)ah;
    }
    EXPECT_EQ(queue_items(session.queue), 1);  // nothing drained or reset
    EXPECT_EQ(card.ch8.handler, nullptr);
    EXPECT_EQ(card.ch16.handler, nullptr);
}

TEST(Dispatcher, FunctionZeroHandsOutTheLengthPrefixedName)
{
    sim::power_on();
    // Nothing is installed in this test, so the length-prefixed copy must be made here before
    // function 0 hands out its address.
    strctop((char *)ptsrname, tsrname);
    REGPACK in = with_ah(KAVIX_FN_INITFUNC);
    REGPACK out = in;
    mainproc(&out);
    EXPECT_EQ(out.r_ax, KAVIX_INITFUNC_AX);
    EXPECT_EQ(out.r_es, data_segment());
    // BX is not preserved by this function: it comes back holding the data segment, the same value
    // as ES.
    EXPECT_EQ(out.r_bx, data_segment());
    farptr name = make_far(out.r_es, out.r_di);
    EXPECT_TRUE(far_equal(name, far_from_near(ptsrname)));
    // The length byte, the five letters and a zero behind them, read through the returned far
    // pointer.
    const uint8_t want[] = {5, 'K', 'A', 'V', 'I', 'X', 0};
    for (int k = 0; k < 7; k++)
        EXPECT_EQ(sim::peekb(far_linear(name) + k), want[k]) << k;
    // Everything else as it was.
    EXPECT_EQ(out.r_cx, in.r_cx);
    EXPECT_EQ(out.r_dx, in.r_dx);
    EXPECT_EQ(out.r_si, in.r_si);
    EXPECT_EQ(out.r_bp, in.r_bp);
    EXPECT_EQ(out.r_ds, in.r_ds);
    EXPECT_EQ(out.r_flags, in.r_flags);
}

TEST(Dispatcher, FunctionThreeStoresTheModeAndChoosesTheDemodulator)
{
    sim::power_on();
    // CX of 0 and 0xFFFF (-1 as the stored signed mode) choose AM; other values, such as 1, 0xFFFE
    // (-2) and 0x7FFF, choose FM. The sample width picks which of the two hooks for that mode is
    // used.
    struct Case {
        int16_t use16;
        uint16_t cx;
        hookptr hook;
    } cases[] = {
        {1, 0x0000, demodam16},  {1, 0xFFFF, demodam16},
        {1, 0xFFFE, demodqfm16}, {1, 0x0001, demodqfm16},
        {0, 0x0000, demodam8},   {0, 0xFFFF, demodam8},
        {0, 0xFFFE, demodfm8},   {0, 0x7FFF, demodfm8},
    };
    for (const Case &c : cases) {
        card.use16bit = c.use16;
        // Both slots are cleared in each round, so a hook left by the case before cannot satisfy
        // the checks.
        card.ch8.handler = nullptr;
        card.ch16.handler = nullptr;
        REGPACK in = with_ah(KAVIX_FN_INITDEV);
        in.r_cx = c.cx;
        REGPACK out = in;
        mainproc(&out);
        EXPECT_TRUE(same(in, out)) << "CX=" << c.cx;  // CX kept too
        EXPECT_EQ(session.rxmode, (int16_t)c.cx);
        EXPECT_EQ(c.use16 ? card.ch16.handler : card.ch8.handler, c.hook)
            << "CX=" << c.cx;
        EXPECT_EQ(c.use16 ? card.ch8.handler : card.ch16.handler, nullptr)
            << "CX=" << c.cx;
    }
}

TEST(FarEntries, GetPixelTellsAValueFromAnEmptyQueue)
{
    sim::power_on();
    reset_queue(session.queue);
    REGPACK in = host::pattern();
    REGPACK out = in;
    GET_PIXEL(&out);
    EXPECT_EQ(out.r_ax, KAVIX_FAR_REFUSED_AX);  // empty
    EXPECT_EQ(queue_items(session.queue), 0);
    // AX is the one register allowed to change; putting it back lets the whole pack be compared.
    out.r_ax = in.r_ax;
    EXPECT_TRUE(same(in, out));

    // A value of 1, and 63 (the empty queue's stand-in), come with AH = 1.
    enqueueb(session.queue, 1);
    enqueueb(session.queue, 63);
    enqueueb(session.queue, 0);
    // The fourth read finds the queue empty. AL is 1 there as well, so only AH tells 0x0001 from
    // the queued 1, which reads 0x0101.
    const uint16_t want[] = {0x0101, 0x013F, 0x0100, 0x0001};
    for (uint16_t w : want) {
        out = in;
        GET_PIXEL(&out);
        EXPECT_EQ(out.r_ax, w);
        out.r_ax = in.r_ax;
        EXPECT_TRUE(same(in, out));
    }
}

TEST(FarEntries, PutPixelQueuesUntilFullThenDrops)
{
    sim::power_on();
    reset_queue(session.queue);
    // 598 values leave room for exactly one more, so the first put below is accepted as number 599
    // and fills the queue.
    for (int k = 0; k < 598; k++)
        enqueueb(session.queue, (uint16_t)k);
    REGPACK in = host::pattern();
    in.r_ax = 0x12C4;  // AH is not read
    REGPACK out = in;
    PUT_PIXEL(&out);
    // AL comes back as sent and AH is replaced by the answer: 0x12C4 turns into 0x01C4.
    EXPECT_EQ(out.r_ax, 0x01C4);
    EXPECT_EQ(queue_items(session.queue), 599);
    EXPECT_EQ(queue_full(session.queue), 1);
    out.r_ax = in.r_ax;
    EXPECT_TRUE(same(in, out));

    // A value other than 0xC4, so that the final drain would end in 0x55 had the refused put been
    // stored behind or over the accepted one.
    in.r_ax = 0x0055;
    out = in;
    PUT_PIXEL(&out);
    EXPECT_EQ(out.r_ax, KAVIX_FAR_REFUSED_AX);  // full: dropped
    EXPECT_EQ(queue_items(session.queue), 599);
    out.r_ax = in.r_ax;
    EXPECT_TRUE(same(in, out));

    // The accepted value is the last one out; the dropped one never comes.
    uint8_t last = 0;
    while (!queue_empty(session.queue))
        last = dequeueb(session.queue);
    EXPECT_EQ(last, 0xC4);
}
