// Session control for the host's functions: start receiving, start
// transmitting, choose the receive demodulator, go idle.  Every start sets
// the card up anew and empties the queue.
#include "session/session.h"

#include "config/calib.h"
#include "config/settings.h"
#include "signal/demod.h"
#include "signal/modulate.h"
#include "signal/queue.h"
#include "platform/platform.h"
#include "sb/buffers.h"
#include "sb/setup.h"

enum {
    // Receive rates above this are not refused; they run at 400 values per
    // second and the host is told 19999.
    RX_RATE_LIMIT = 5000,
    RX_CAPPED_RATE10 = 4000,
    RX_CAPPED_RESULT = 19999,
    // The lowest rate a session runs at, in tenths: 2 values per second.
    // A rate of 0 would give the pacing nothing to step by, and at 1 value
    // per second one step (over 43000 samples) no longer fits the 16-bit
    // read position; both are raised to this, and the host is told so.
    MIN_RATE10 = 20,
    KEYING_REGISTER = 4,  // modem control register of a serial port
    KEYING_BIT = 0x02     // its RTS line
};

// The host's rate in tenths, taken to 16 bits as the host's arithmetic did.
static int32_t rate_tenths(uint16_t rate)
{
    return (int32_t)(uint16_t)(rate * 10u);
}

static int32_t at_least_minimum(int32_t rate10)
{
    return rate10 < MIN_RATE10 ? (int32_t)MIN_RATE10 : rate10;
}

session_state session;

// The keying line set to `line`: KEYING_BIT keys the transmitter, 0
// releases it; the register's other bits stay as they are.
static void keying(uint8_t line)
{
    if (KeyingPort == 0)
        return;  // no keying line: the port is never touched
    uint16_t port = (uint16_t)(KeyingPort + KEYING_REGISTER);
    outportb(port, (uint8_t)((inportb(port) & ~KEYING_BIT) | line));
}

// The card set up for a new session in one direction.  One that no longer
// answers (card.sb_ready stays 0), or that cannot run that direction at the
// driver's rate (the install report said so), gets no buffers placed under
// whatever transfer and hook ran before: it is brought to rest as function 4
// does, the transmitter unkeyed.
static bool card_ready(bool receive)
{
    if (init_sb((int16_t)SBPort, SBIRQNumber, SBDMA, SBHighDMA, samplerate) &&
        (receive ? card.can_receive : card.can_transmit))
        return true;
    closesb();
    return false;
}

// The regions placed behind a prefix of c samples.  Where a memory manager
// cannot lock any placement the session starts nothing: the card is brought
// to rest as when it does not answer.
static bool regions_placed(int16_t c)
{
    get_buffers(c, c);
    if (card.buffers_ready == 1)
        return true;
    closesb();
    return false;
}

uint16_t initsbforrx(uint16_t rate)
{
    bool ready = card_ready(true);
    set_blocklength(SESSION_BLOCK);
    reset_queue(session.queue);
    if (ready && regions_placed(SESSION_RX_HISTORY)) {
        if (card.use16bit)
            start_input16();
        else
            start_input8();
        if (session.rxmode_waiting)
            setrxmode();
    }
    // The demodulator is the one function 3 chose, before or after this.
    session.datarate10 = rate_tenths(rate);
    if (rate > RX_RATE_LIMIT) {
        session.datarate10 = RX_CAPPED_RATE10;
        return RX_CAPPED_RESULT;
    }
    session.datarate10 = at_least_minimum(session.datarate10);
    return (uint16_t)(session.datarate10 / 10);
}

uint16_t initsbfortx(uint16_t rate)
{
    // Cleared before the transfer starts: the first block sees them at 0.
    session.txphase = 0;
    session.txphase1 = 0;
    session.txcurrent = 0;
    prepare_tx_tables();
    bool ready = card_ready(false);
    set_blocklength(SESSION_BLOCK);
    if (ready)
        ready = regions_placed(SESSION_TX_HISTORY);
    reset_queue(session.queue);
    // First read by the hook one block from now.
    session.datarate10 = at_least_minimum(rate_tenths(rate));
    if (!ready) {
        // A card that answers but cannot transmit will never take a value:
        // the queue shows full, and PUT_PIXEL refuses every one.
        if (card.sb_ready)
            session.queue.head = QUEUE_SLOTS - 1;
        return (uint16_t)(session.datarate10 / 10);
    }
    if (card.use16bit) {
        install_handler_16(txmodefm ? modfm16 : modam16, session);
        start_output16();
    } else {
        install_handler_8(txmodefm ? modfm8 : modam8, session);
        start_output8();
    }
    keying(KEYING_BIT);
    return (uint16_t)(session.datarate10 / 10);
}

void setrxmode(void)
{
    // The transmit blocks carry only the modulator's short history, and the
    // queue holds the host's values for it: a demodulator would read outside
    // the storage and fill that queue.  The mode waits for the next receive.
    if (card.ch8.status == STATUS_OUTPUT || card.ch16.status == STATUS_OUTPUT) {
        session.rxmode_waiting = 1;
        return;
    }
    session.rxmode_waiting = 0;
    bool am = session.rxmode == 0 || session.rxmode == -1;
    if (card.use16bit)
        install_handler_16(am ? demodam16 : demodqfm16, session);
    else
        install_handler_8(am ? demodam8 : demodfm8, session);
}

void closesb(void)
{
    stop_sound();
    shutdown_sb();
    keying(0);
}

void reset_session_state(void)
{
    session = session_state();
    card.ch8.curblock = 0;
    card.ch16.curblock = 0;
}
