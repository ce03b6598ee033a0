// The value queue between the host's calls and the card's interrupt.
#include "fixture.h"
#include "session/session.h"

// Checks the ring buffer that carries byte values, using the fixture's shared session.queue.
// Values enter at head and leave at tail, so the count, full and empty tests all follow from those
// two indices. Some tests write the indices directly to reach a wrap or a boundary without
// hundreds of calls.
typedef Signal Queue;

TEST_F(Queue, EmptyAfterResetAndEmptyReadChangesNothing)
{
    // Moves head off 0, so the zeros checked below come from the reset.
    enqueueb(session.queue, 7);
    reset_queue(session.queue);
    EXPECT_EQ(queue_empty(session.queue), 1);
    EXPECT_EQ(queue_full(session.queue), 0);
    EXPECT_EQ(queue_items(session.queue), 0);
    EXPECT_EQ(dequeueb(session.queue), 63);
    EXPECT_EQ(session.queue.head, 0);
    EXPECT_EQ(session.queue.tail, 0);
    EXPECT_EQ(queue_items(session.queue), 0);
}

TEST_F(Queue, HoldsAtMost599ValuesAndDropsTheRest)
{
    for (int i = 0; i < 599; i++)
        enqueueb(session.queue, (uint16_t)i);
    EXPECT_EQ(queue_full(session.queue), 1);
    EXPECT_EQ(queue_empty(session.queue), 0);
    EXPECT_EQ(queue_items(session.queue), 599);
    enqueueb(session.queue, 200);  // dropped
    EXPECT_EQ(queue_items(session.queue), 599);
    // Values past 255 come back as their low byte: the last, 598, reads as 86. The dropped 200
    // must not have overwritten any slot.
    for (int i = 0; i < 599; i++)
        ASSERT_EQ(dequeueb(session.queue), (uint8_t)i) << i;
    EXPECT_EQ(queue_empty(session.queue), 1);
    EXPECT_EQ(dequeueb(session.queue), 63);
}

TEST_F(Queue, KeepsOrderAcrossTheWrap)
{
    session.queue.head = 590;
    session.queue.tail = 590;
    for (int i = 0; i < 30; i++)
        enqueueb(session.queue, (uint16_t)(100 + i));
    // 590 + 30 = 620, which wraps at 600 to 20.
    EXPECT_EQ(session.queue.head, 20);
    EXPECT_EQ(queue_items(session.queue), 30);
    for (int i = 0; i < 30; i++)
        ASSERT_EQ(dequeueb(session.queue), 100 + i) << i;
    EXPECT_EQ(session.queue.tail, 20);
    EXPECT_EQ(queue_empty(session.queue), 1);
}

TEST_F(Queue, StoresTheLowByte)
{
    enqueueb(session.queue, 300);
    enqueueb(session.queue, 0xFFFF);
    // 300 is 256 + 44, so 44 is what remains.
    EXPECT_EQ(dequeueb(session.queue), 44);
    EXPECT_EQ(dequeueb(session.queue), 255);
}

TEST_F(Queue, CountsFromTheIndices)
{
    // Items are head - tail, plus 600 when negative: 5 - 10 gives 595.
    struct Case {
        int16_t head, tail, items, full, empty;
    } cases[] = {
        {5, 10, 595, 0, 0},  {10, 5, 5, 0, 0},  {599, 0, 599, 1, 0},
        {9, 10, 599, 1, 0},  {0, 1, 599, 1, 0}, {0, 599, 1, 0, 0},
        {321, 321, 0, 0, 1},
    };
    for (const Case &c : cases) {
        session.queue.head = c.head;
        session.queue.tail = c.tail;
        EXPECT_EQ(queue_items(session.queue), c.items)
            << c.head << " " << c.tail;
        EXPECT_EQ(queue_full(session.queue), c.full) << c.head << " " << c.tail;
        EXPECT_EQ(queue_empty(session.queue), c.empty)
            << c.head << " " << c.tail;
    }
}

TEST_F(Queue, AStoredSixtyThreeIsTellableOnlyByTheEmptyTest)
{
    enqueueb(session.queue, 63);
    EXPECT_EQ(queue_empty(session.queue), 0);
    // The same 63 comes from a stored value here and from an empty queue below.
    EXPECT_EQ(dequeueb(session.queue), 63);
    EXPECT_EQ(queue_empty(session.queue), 1);
    EXPECT_EQ(dequeueb(session.queue), 63);
}
