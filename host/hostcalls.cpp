// The host's software interrupt and the two far entries.  Each works on the
// host's registers as a register pack: what a function does not name as its
// output comes back exactly as it went in.
#include "host/hostcalls.h"

#include "signal/queue.h"
#include "session/session.h"

uint8_t ptsrname[17];
uint8_t oldintno = KAVIX_HOST_VECTOR;
farptr oldintvec;
// The text without its terminating zero, which the entry does not have.
const char kavix_signature[KAVIX_SIGNATURE_BYTES] = KAVIX_SIGNATURE_CHARS;

enum {
    PSP_ENVIRONMENT = 0x2C  // word in the PSP: the environment's segment
};

static void INITFUNC(REGPACK *r)
{
    farptr name = far_from_near(ptsrname);
    r->r_ax = KAVIX_INITFUNC_AX;
    r->r_es = name.seg;
    r->r_bx = name.seg;
    r->r_di = name.off;
}

static void INITFORRX(REGPACK *r)
{
    uint16_t rate = initsbforrx(r->r_bx);
    r->r_ax = rate;
    r->r_bx = rate;
    farptr entry = entry_get_pixel();
    r->r_es = entry.seg;
    r->r_di = entry.off;
}

static void INITFORTX(REGPACK *r)
{
    uint16_t rate = initsbfortx(r->r_bx);
    r->r_bx = rate;
    r->r_ax = (uint16_t)(rate & 0xFF00);  // AL = 0, AH = high byte
    farptr entry = entry_put_pixel();
    r->r_es = entry.seg;
    r->r_di = entry.off;
}

static void INITDEV(REGPACK *r)
{
    session.rxmode = (int16_t)r->r_cx;
    setrxmode();
}

static void SETTOIDLE(REGPACK *r)
{
    r->r_bx = data_segment();  // the data segment is loaded through BX
    closesb();
}

void REMOVETSR(REGPACK *)
{
    // The card comes to rest before anything is freed: no transfer,
    // interrupt or keyed transmitter outlives the driver.
    closesb();
    // A program that hooked the host's interrupt after us still leads into
    // this code; freeing it would leave that chain pointing at free memory,
    // and restoring our saved vector would cut the other program out.  Then
    // the driver stays resident, idle, and the vector is left alone.
    if (!far_equal(getvect(oldintno), entry_mainproc()))
        return;
    uint16_t psp = psp_segment();
    freemem(far_peekw(make_far(psp, PSP_ENVIRONMENT)));
    freemem(psp);
    setvect(oldintno, oldintvec);
}

void mainproc(REGPACK *r)
{
    switch ((uint8_t)(r->r_ax >> 8)) {
    case KAVIX_FN_INITFUNC:
        INITFUNC(r);
        break;
    case KAVIX_FN_INITFORRX:
        INITFORRX(r);
        break;
    case KAVIX_FN_INITFORTX:
        INITFORTX(r);
        break;
    case KAVIX_FN_INITDEV:
        INITDEV(r);
        break;
    case KAVIX_FN_SETTOIDLE:
        SETTOIDLE(r);
        break;
    case KAVIX_FN_SETSWITCH:
    case KAVIX_FN_EXITFUNC:
        break;
    case KAVIX_FN_REMOVETSR:
        REMOVETSR(r);
        break;
    default:
        break;  // unknown: every register comes back unchanged
    }
}

void GET_PIXEL(REGPACK *r)
{
    uint8_t value;
    if (queue_take(session.queue, value))
        r->r_ax = (uint16_t)(KAVIX_FAR_DONE << 8 | value);
    else
        r->r_ax = KAVIX_FAR_REFUSED_AX;  // empty
}

void PUT_PIXEL(REGPACK *r)
{
    uint8_t value = (uint8_t)r->r_ax;
    if (queue_put(session.queue, value))
        r->r_ax = (uint16_t)(KAVIX_FAR_DONE << 8 | value);
    else
        r->r_ax = KAVIX_FAR_REFUSED_AX;  // full: the value dropped
}
