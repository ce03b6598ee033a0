// The port bus, the vector table and the two interrupt controllers: when an
// interrupt is delivered and what a handler sees.
#include <gtest/gtest.h>

#include "host/hostcalls.h"
#include "host/protocol.h"
#include "platform/sim/machine.h"
#include "platform/sim/sim.h"

namespace {

using sim::machine::irq_line;

// A handler planted at a free address and hooked to a vector; it counts its
// runs, notes the IF flag it ran with and optionally sends end of interrupt.
struct Handler {
    int runs = 0;
    bool if_inside = true;
    bool send_eoi = true;
    // Set for lines on the second controller, whose handler must acknowledge both chips.
    bool slave = false;

    void hook(uint8_t vector, uint16_t seg)
    {
        farptr at = make_far(seg, 0);
        // The planted code keeps a pointer to this object, so the object must outlive every
        // interrupt that can reach the vector.
        sim::plant(at, [this](REGPACK &) {
            runs++;
            if_inside = sim::interrupts_enabled();
            if (send_eoi) {
                if (slave)
                    outportb(0xA0, 0x20);
                outportb(0x20, 0x20);
            }
        });
        setvect(vector, at);
    }
};

}  // namespace

TEST(PortBus, UnclaimedPortsReadFFAndEveryAccessIsTraced)
{
    sim::power_on();
    outportb(0x300, 0x12);
    EXPECT_EQ(inportb(0x300), 0xFF);
    outportb(0x300, 0x34);
    outportb(0x21, 0xDF);
    EXPECT_EQ(inportb(0x21), 0xDF);
    const auto &t = sim::port_trace();
    // The five entries are write, read, write, write, read, which puts the two reads at indexes 1
    // and 4. Nothing from power-on is among them.
    ASSERT_EQ(t.size(), 5u);
    EXPECT_TRUE(t[0].write);
    EXPECT_FALSE(t[1].write);
    EXPECT_EQ(t[1].value, 0xFF);
    EXPECT_EQ(t[4].value, 0xDF);
    EXPECT_EQ(sim::writes_to(0x300), (std::vector<uint8_t>{0x12, 0x34}));
    EXPECT_EQ(sim::port_accesses(), 5u);
    sim::clear_port_trace();
    EXPECT_TRUE(sim::port_trace().empty());
    EXPECT_EQ(sim::port_accesses(), 0u);

    // Untraced, the bus still answers and counts.
    sim::set_port_tracing(false);
    outportb(0x21, 0xFB);
    EXPECT_EQ(inportb(0x21), 0xFB);
    sim::set_port_tracing(true);
    EXPECT_TRUE(sim::port_trace().empty());
    // The count restarted at zero with the cleared trace, and the two accesses made without
    // tracing still add to it.
    EXPECT_EQ(sim::port_accesses(), 2u);
}

TEST(Pic, LineIsDeliveredOnlyWhenUnmaskedWithInterruptsEnabled)
{
    sim::power_on();
    Handler h;
    // The first controller's lines start at vector 8, so IRQ 5 arrives at 8 + 5 = 0x0D.
    h.hook(0x0D, 0x2000);
    // Only bit 2, the cascade, is open after power-on; IRQ 5 is masked until its bit is cleared,
    // turning 0xFB into 0xDB.
    EXPECT_EQ(sim::pic_mask(0), 0xFB);
    irq_line(5, true);
    EXPECT_EQ(h.runs, 0);  // masked
    disable();
    outportb(0x21, 0xDB);
    EXPECT_EQ(h.runs, 0);  // unmasked, but IF clear
    enable();
    // The request made while masked stayed pending because the line is still high, so enabling
    // interrupts delivers it before enable() returns.
    EXPECT_EQ(h.runs, 1);  // delivered inside STI
    EXPECT_FALSE(h.if_inside);
    EXPECT_TRUE(sim::interrupts_enabled());
    EXPECT_EQ(sim::eoi_count(0), 1);
    // Edge-triggered: the line staying high gives no second interrupt.
    irq_line(5, true);
    EXPECT_EQ(h.runs, 1);
    irq_line(5, false);
    irq_line(5, true);
    EXPECT_EQ(h.runs, 2);
    EXPECT_TRUE(sim::hardware_complaints().empty());
}

TEST(Pic, RequestWithdrawnWhileMaskedIsNotDelivered)
{
    sim::power_on();
    Handler h;
    h.hook(0x0D, 0x2000);
    irq_line(5, true);
    irq_line(5, false);
    outportb(0x21, 0xDB);
    // The line fell before the mask opened, so no request was left to deliver.
    EXPECT_EQ(h.runs, 0);
}

TEST(Pic, LineInServiceBlocksUntilEndOfInterrupt)
{
    sim::power_on();
    Handler h;
    h.send_eoi = false;
    h.hook(0x0D, 0x2000);
    outportb(0x21, 0xDB);
    irq_line(5, true);
    irq_line(5, false);
    EXPECT_EQ(h.runs, 1);
    // Returning without an end of interrupt is itself reported, once.
    ASSERT_EQ(sim::hardware_complaints().size(), 1u);
    irq_line(5, true);
    irq_line(5, false);
    EXPECT_EQ(h.runs, 1);  // still in service
    // This command makes the next read of port 0x20 return the in-service register. The 0x20 read
    // there is bit 5, for IRQ 5, while the 0x20 written afterwards is the end of interrupt.
    outportb(0x20, 0x0B);
    EXPECT_EQ(inportb(0x20), 0x20);  // ISR
    outportb(0x20, 0x20);
    irq_line(5, true);
    // Two runs and not three: the pulse sent while the line was in service had already been
    // withdrawn when the end of interrupt came.
    EXPECT_EQ(h.runs, 2);
}

TEST(Pic, SlaveLinesNeedTheCascadeAndBothEndsOfInterrupt)
{
    struct Case {
        uint8_t irq;
        uint8_t vector;
        uint8_t slave_mask;
    };
    // A card set to IRQ 2 drives slave line 1 on an AT.
    const Case cases[] = {{10, 0x72, 0xFB}, {2, 0x71, 0xFD}, {15, 0x77, 0x7F}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.irq);
        // Powering on in each pass resets masks, counts and complaints, so the expected numbers
        // hold for every case.
        sim::power_on();
        Handler h;
        h.slave = true;
        h.hook(c.vector, 0x2000);
        outportb(0x21, 0xFF);  // cascade closed
        outportb(0xA1, c.slave_mask);
        irq_line(c.irq, true);
        EXPECT_EQ(h.runs, 0);
        // Opening bit 2 of the first controller lets through the request already waiting on the
        // second.
        outportb(0x21, 0xFB);
        EXPECT_EQ(h.runs, 1);
        EXPECT_EQ(sim::eoi_count(1), 1);
        irq_line(c.irq, false);
        irq_line(c.irq, true);
        // A second delivery needs both controllers to have left service, so a missing
        // acknowledgement on either would show here.
        EXPECT_EQ(h.runs, 2);
        EXPECT_TRUE(sim::hardware_complaints().empty());
    }
}

TEST(SoftwareInterrupt, RunsWithIFClearAndGivesAllRegistersBack)
{
    sim::power_on();
    // Starts as true so that the later false can only come from the handler.
    bool if_inside = true;
    sim::plant(make_far(0x2000, 0x10), [&](REGPACK &r) {
        if_inside = sim::interrupts_enabled();
        r.r_ax = 0x0308;
        r.r_es = 0x1234;
        // Copying BX to DI shows that the caller's registers reach the handler, besides its
        // results coming back.
        r.r_di = r.r_bx;
    });
    setvect(0xFA, make_far(0x2000, 0x10));
    EXPECT_TRUE(far_equal(getvect(0xFA), make_far(0x2000, 0x10)));
    // A vector takes four bytes, offset first and then segment, so the segment of vector 0xFA is
    // the word at 0x3EA.
    EXPECT_EQ(sim::peekw(0xFA * 4 + 2), 0x2000);
    REGPACK r = REGPACK();
    r.r_bx = 0x55;
    intr(0xFA, &r);
    EXPECT_FALSE(if_inside);
    EXPECT_TRUE(sim::interrupts_enabled());
    EXPECT_EQ(r.r_ax, 0x0308);
    EXPECT_EQ(r.r_es, 0x1234);
    EXPECT_EQ(r.r_di, 0x55);
    disable();
    sim::raise(0xFA, r);
    // The flag returns to its earlier state and is not simply switched on: it was clear before the
    // call and remains so.
    EXPECT_FALSE(sim::interrupts_enabled());
}

TEST(SoftwareInterrupt, DefaultVectorsReturnAndStrayOnesAreNoticed)
{
    sim::power_on();
    REGPACK r = REGPACK();
    r.r_ax = 0x1234;
    sim::raise(0x60, r);
    EXPECT_EQ(r.r_ax, 0x1234);
    EXPECT_TRUE(sim::hardware_complaints().empty());
    setvect(0x60, make_far(0x5000, 0));
    sim::raise(0x60, r);
    sim::far_call(make_far(0x5000, 0x20), r);
    // Nothing is planted in segment 0x5000, so the interrupt and the far call each add one
    // complaint.
    EXPECT_EQ(sim::hardware_complaints().size(), 2u);
}

TEST(Entries, MainprocEntryCarriesJumpAndSignatureInTheDriverSegment)
{
    sim::power_on();
    farptr e = entry_mainproc();
    EXPECT_EQ(e.seg, data_segment());
    EXPECT_EQ(far_peekb(e), KAVIX_ENTRY_JUMP);
    // The byte after the jump equals the signature's length, so a change to that length must show
    // up here as well.
    EXPECT_EQ(far_peekb(far_add(e, 1)), KAVIX_SIGNATURE_BYTES);
    for (int k = 0; k < KAVIX_SIGNATURE_BYTES; k++)
        EXPECT_EQ(far_peekb(far_add(e, (uint16_t)(KAVIX_SIGNATURE_OFFSET + k))),
                  (uint8_t)KAVIX_SIGNATURE[k]);
}
