// The value queue between the host's calls and the card's interrupt.
#include "fixture.h"

typedef Signal Queue;

TEST_F(Queue, EmptyAfterResetAndEmptyReadChangesNothing)
{
    enqueueb(7);
    reset_queue();
    EXPECT_EQ(queue_empty(), 1);
    EXPECT_EQ(queue_full(), 0);
    EXPECT_EQ(queue_items(), 0);
    EXPECT_EQ(dequeueb(), 63);
    EXPECT_EQ(head, 0);
    EXPECT_EQ(tail, 0);
    EXPECT_EQ(queue_items(), 0);
}

TEST_F(Queue, HoldsAtMost599ValuesAndDropsTheRest)
{
    for (int i = 0; i < 599; i++)
        enqueueb((uint16_t)i);
    EXPECT_EQ(queue_full(), 1);
    EXPECT_EQ(queue_empty(), 0);
    EXPECT_EQ(queue_items(), 599);
    enqueueb(200);  // dropped
    EXPECT_EQ(queue_items(), 599);
    for (int i = 0; i < 599; i++)
        ASSERT_EQ(dequeueb(), (uint8_t)i) << i;
    EXPECT_EQ(queue_empty(), 1);
    EXPECT_EQ(dequeueb(), 63);
}

TEST_F(Queue, KeepsOrderAcrossTheWrap)
{
    head = 590;
    tail = 590;
    for (int i = 0; i < 30; i++)
        enqueueb((uint16_t)(100 + i));
    EXPECT_EQ(head, 20);
    EXPECT_EQ(queue_items(), 30);
    for (int i = 0; i < 30; i++)
        ASSERT_EQ(dequeueb(), 100 + i) << i;
    EXPECT_EQ(tail, 20);
    EXPECT_EQ(queue_empty(), 1);
}

TEST_F(Queue, StoresTheLowByte)
{
    enqueueb(300);
    enqueueb(0xFFFF);
    EXPECT_EQ(dequeueb(), 44);
    EXPECT_EQ(dequeueb(), 255);
}

TEST_F(Queue, CountsFromTheIndices)
{
    struct Case {
        int16_t head, tail, items, full, empty;
    } cases[] = {
        {5, 10, 595, 0, 0},  {10, 5, 5, 0, 0},  {599, 0, 599, 1, 0},
        {9, 10, 599, 1, 0},  {0, 1, 599, 1, 0}, {0, 599, 1, 0, 0},
        {321, 321, 0, 0, 1},
    };
    for (const Case &c : cases) {
        head = c.head;
        tail = c.tail;
        EXPECT_EQ(queue_items(), c.items) << c.head << " " << c.tail;
        EXPECT_EQ(queue_full(), c.full) << c.head << " " << c.tail;
        EXPECT_EQ(queue_empty(), c.empty) << c.head << " " << c.tail;
    }
}

TEST_F(Queue, AStoredSixtyThreeIsTellableOnlyByTheEmptyTest)
{
    enqueueb(63);
    EXPECT_EQ(queue_empty(), 0);
    EXPECT_EQ(dequeueb(), 63);
    EXPECT_EQ(queue_empty(), 1);
    EXPECT_EQ(dequeueb(), 63);
}
