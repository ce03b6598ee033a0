// HOST.COM: stands in for the host program in DOSBox.  It finds the driver
// the way the host does (the signature behind a vector), calls its
// functions and far entries, and prints what it saw, one fact per line, for
// the scenario scripts to check.
//
//   HOST FIND                 vector, function 0's registers and the name
//   HOST VEC v...             vectors (hex) and the interrupt controllers' masks
//   HOST REGS [FF]            which registers each entry keeps and returns
//                             (FF: ending with the removal)
//   HOST RX mode rate ticks   receive session: values counted per BIOS tick
//   HOST TX rate port v:n...  transmit session: n values v each, in time;
//                             port: keying base (hex) whose line is read, or 0
//   HOST PIC rate             transmit session: the start marker, then the
//                             test picture (cli/test_picture.h) row by row
//   HOST LOAD RX|TX mode rate ticks
//                             busy-loop iterations lost to a running session
//   HOST REMOVE               function FFh
//   HOST FREE                 the largest free memory block (DOS 48h)
//   HOST OPEN RX|TX rate      starts a session and leaves it running
//   HOST KEY port             the keying line at port + 4 (port in hex)
//   HOST DELAY                BIOS ticks that the platform's delay() takes
//   HOST FPU                  the x87 control word this program started with,
//                             as the program before it left it
//   HOST KEEP mode rate spins calls
//                             receiving, the registers that the card's
//                             interrupt and GET_PIXEL leave changed (keep.S)
//   HOST STACK FILL|SCAN seg off len   (seg D: the driver's)
//                             fills a stack area with a pattern / tells how
//                             deep it was used since
#include "platform/dos/dos.h"

#include "cli/marker_format.h"
#include "cli/test_picture.h"
#include "host/protocol.h"

namespace {

const char signature[KAVIX_SIGNATURE_BYTES] = KAVIX_SIGNATURE_CHARS;
const uint32_t TICKS_PER_1000S = 18206;  // BIOS ticks: 1193182 / 65536 Hz

int driver = -1;  // vector of the driver found
farptr entry;     // the far entry handed out by function 1 or 2
farptr entry_target;

uint16_t hex(const char *s)
{
    return (uint16_t)pc_strtol(s, 0, 16);
}

int32_t dec(const char *s)
{
    return pc_strtol(s, 0, 10);
}

uint16_t ticks(void)
{
    return far_peekw(make_far(0x40, 0x6C));
}

// The next tick edge, so that counts start and stop on edges.
uint16_t tick_edge(void)
{
    uint16_t t = ticks();
    while (ticks() == t) {
    }
    return ticks();
}

farptr vector(int v)
{
    return make_far(far_peekw(make_far(0, (uint16_t)(v * 4 + 2))),
                    far_peekw(make_far(0, (uint16_t)(v * 4))));
}

int find_driver(void)
{
    for (int v = 0; v < 256; v++)
        if (far_memcmp(far_add(vector(v), KAVIX_SIGNATURE_OFFSET),
                       far_from_near(signature), KAVIX_SIGNATURE_BYTES) == 0)
            return v;
    return -1;
}

void call(uint16_t ax, REGPACK *r)
{
    r->r_ax = ax;
    intr((uint8_t)driver, r);
}

REGPACK fresh(void)
{
    REGPACK r;
    r.r_ax = r.r_bx = r.r_cx = r.r_dx = r.r_bp = r.r_si = r.r_di = 0;
    r.r_ds = r.r_es = data_segment();
    r.r_flags = 0;
    return r;
}

// One value in or out through the far entry: AX in, AX out.  Everything
// else is kept by the entry, so only AX is named to the compiler.
inline uint16_t far_entry(uint16_t ax)
{
    asm volatile("lcallw *%1" : "+a"(ax) : "m"(entry_target) : "memory", "cc");
    return ax;
}

// Finds the driver for a command; says so when there is none.
bool found_driver(void)
{
    driver = find_driver();
    if (driver < 0)
        pc_printf("no driver\n");
    return driver >= 0;
}

int cmd_find(void)
{
    if (!found_driver())
        return 1;
    REGPACK r = fresh();
    call(KAVIX_FN_AX(KAVIX_FN_INITFUNC), &r);
    farptr name = make_far(r.r_es, r.r_di);
    uint8_t n = far_peekb(name);
    char text[256];
    for (uint16_t k = 0; k < n; k++)
        text[k] = (char)far_peekb(far_add(name, (uint16_t)(k + 1)));
    text[n] = 0;
    pc_printf("vector %X\nfunction 0: AL=%u AH=%u BX=ES %s\nname length %u "
              "\"%s\" then %u\n",
              driver, r.r_ax & 0xFF, r.r_ax >> 8,
              r.r_bx == r.r_es ? "yes" : "no", n, text,
              far_peekb(far_add(name, (uint16_t)(n + 1))));
    return 0;
}

int cmd_vec(int argc, char **argv)
{
    for (int k = 2; k < argc; k++) {
        int v = hex(argv[k]);
        farptr p = vector(v);
        pc_printf("vector %X = %04X:%04X\n", v, p.seg, p.off);
    }
    pc_printf("pic masks %02X %02X\n", inportb(0x21), inportb(0xA1));
    return 0;
}

// The registers' values before a call, distinct from each other.
enum : uint16_t { FLAG_DF = 0x0400 };  // the direction flag

REGPACK marked(uint16_t ax)
{
    REGPACK r;
    r.r_ax = ax;
    r.r_bx = 0x1111;
    r.r_cx = 0x2222;
    r.r_dx = 0x3333;
    r.r_bp = 0x4444;
    r.r_si = 0x5555;
    r.r_di = 0x6666;
    r.r_ds = data_segment();
    r.r_es = 0x7777;
    r.r_flags =
        FLAG_DF;  // entered with the direction flag set, as a program may
    return r;
}

// FS as the REGS checks give it to the driver.
enum : uint16_t { FS_MARK = 0x4D4D };

bool direction_flag_set(void)
{
    uint16_t f;
    asm volatile("pushfw\n\tpopw %0" : "=r"(f));
    return (f & FLAG_DF) != 0;
}

// "name kept|changed" for each register of interest.
void report(const char *what, const REGPACK &in, const REGPACK &out)
{
    pc_printf("%s:", what);
    const char *names[9] = {"AX", "BX", "CX", "DX", "BP",
                            "SI", "DI", "DS", "ES"};
    const uint16_t *a = &in.r_ax, *b = &out.r_ax;
    uint16_t seg = vector(driver).seg;
    for (int k = 0; k < 9; k++) {
        if (a[k] == b[k])
            continue;
        if (b[k] == seg)
            pc_printf(" %s=driver", names[k]);  // the driver's segment
        else
            pc_printf(" %s=%04X", names[k], b[k]);
    }
    // FS is not in the pack; and the direction flag must be clear again
    // for this program's own code, whatever the call left.
    if (kavix_raise_fs_back != FS_MARK)
        pc_printf(" FS=%04X", kavix_raise_fs_back);
    if (direction_flag_set())
        pc_printf(" DF left set");
    pc_printf("\n");
}

void check_function(const char *what, uint16_t ax)
{
    REGPACK in = marked(ax), out = in;
    intr((uint8_t)driver, &out);
    report(what, in, out);
}

void check_far(const char *what, farptr at, uint16_t ax)
{
    REGPACK in = marked(ax), out = in;
    kavix_raise(far_as_dword(at), &out, 0);
    report(what, in, out);
}

int cmd_regs(int argc, char **argv)
{
    if (!found_driver())
        return 1;
    kavix_raise_fs = FS_MARK;
    // Only the changed registers are printed ("what: REG=value ...").
    check_function("function 3", KAVIX_FN_AX(KAVIX_FN_INITDEV));
    check_function("function 5", KAVIX_FN_AX(KAVIX_FN_SETSWITCH));
    check_function("function 9", KAVIX_FN_AX(KAVIX_FN_EXITFUNC));
    check_function("function 6", 0x0600);  // unknown codes
    check_function("function FE", 0xFE00);
    check_function("function 4", KAVIX_FN_AX(KAVIX_FN_SETTOIDLE));
    REGPACK in = marked(KAVIX_FN_AX(KAVIX_FN_INITFUNC)), out = in;
    intr((uint8_t)driver, &out);
    pc_printf("function 0: AX=%04X BX=ES %s\n", out.r_ax,
              out.r_bx == out.r_es ? "yes" : "no");
    pc_printf("function 0 keeps CX DX BP SI DS: %s\n",
              out.r_cx == in.r_cx && out.r_dx == in.r_dx &&
                      out.r_bp == in.r_bp && out.r_si == in.r_si &&
                      out.r_ds == in.r_ds
                  ? "yes"
                  : "no");
    // The far entries while idle: GET_PIXEL finds the queue empty, a value
    // put in comes out again.
    REGPACK tx = marked(KAVIX_FN_AX(KAVIX_FN_INITFORTX));
    tx.r_bx = 1200;
    intr((uint8_t)driver, &tx);
    farptr put = make_far(tx.r_es, tx.r_di);
    REGPACK rx = marked(KAVIX_FN_AX(KAVIX_FN_INITFORRX));
    rx.r_bx = 1200;
    intr((uint8_t)driver, &rx);
    farptr get = make_far(rx.r_es, rx.r_di);
    pc_printf("function 1: AX=%u BX=%u keeps DS SI BP: %s\n", rx.r_ax, rx.r_bx,
              rx.r_ds == data_segment() && rx.r_si == 0x5555 &&
                      rx.r_bp == 0x4444
                  ? "yes"
                  : "no");
    check_function("function 4", KAVIX_FN_AX(KAVIX_FN_SETTOIDLE));
    check_far("GET_PIXEL empty", get, 0x0000);
    check_far("PUT_PIXEL 1", put, 0x0001);
    check_far("PUT_PIXEL 3F", put, 0x003F);
    check_far("GET_PIXEL", get, 0x0000);
    check_far("GET_PIXEL", get, 0x0000);
    check_far("GET_PIXEL empty", get, 0x0000);
    // With FF, last the removal: it reads far memory (through FS), which the
    // entry must give back as it came.
    if (argc > 2 && !pc_strcmp(argv[2], "FF"))
        check_function("function FF", KAVIX_FN_AX(KAVIX_FN_REMOVETSR));
    return 0;
}

int cmd_rx(int argc, char **argv)
{
    if (argc < 5)
        return 2;
    if (!found_driver())
        return 1;
    int16_t mode = (int16_t)dec(argv[2]);
    uint16_t rate = (uint16_t)dec(argv[3]);
    uint16_t nticks = (uint16_t)dec(argv[4]);
    REGPACK r = fresh();
    r.r_bx = rate;
    call(KAVIX_FN_AX(KAVIX_FN_INITFORRX), &r);
    pc_printf("function 1: AX=%u BX=%u\n", r.r_ax, r.r_bx);
    entry = make_far(r.r_es, r.r_di);
    entry_target = entry;
    r = fresh();
    r.r_cx = (uint16_t)mode;
    call(KAVIX_FN_AX(KAVIX_FN_INITDEV), &r);
    // DOSBox hands over the first blocks of a transfer faster than the card's
    // rate, so let two seconds pass.  Then the count at every tick edge;
    // the values come in bursts of one block (about 35 ms), so the rate is
    // the slope of a straight line fitted through all of them.
    uint16_t t0 = ticks();
    while ((uint16_t)(ticks() - t0) < 36)
        far_entry(0);
    uint16_t start = tick_edge();
    uint32_t values = 0;
    uint16_t last = start;
    double st = 0, sc = 0, stt = 0, stc = 0;
    int points = 0;
    while ((uint16_t)(ticks() - start) < nticks) {
        if ((far_entry(0) >> 8) == KAVIX_FAR_DONE)
            values++;
        uint16_t now = ticks();
        if (now != last) {
            double t = (uint16_t)(now - start), c = values;
            st += t;
            sc += c;
            stt += t * t;
            stc += t * c;
            points++;
            if ((uint16_t)(now - start) % 18 == 0)
                pc_printf("tick %u: %lu values\n", (uint16_t)(now - start),
                          (unsigned long)values);
        }
        last = now;
    }
    r = fresh();
    call(KAVIX_FN_AX(KAVIX_FN_SETTOIDLE), &r);
    double slope = (points * stc - st * sc) / (points * stt - st * st);
    pc_printf("rx mode %d rate %u: %lu values in %u ticks, %.2f per second\n",
              mode, rate, (unsigned long)values, nticks,
              slope * 1193182.0 / 65536.0);
    return 0;
}

uint8_t keying_line(uint16_t port)
{
    return port ? (uint8_t)((inportb((uint16_t)(port + 4)) >> 1) & 1) : 0;
}

int cmd_tx(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    if (!found_driver())
        return 1;
    uint16_t rate = (uint16_t)dec(argv[2]);
    uint16_t port = hex(argv[3]);
    pc_printf("keying before: %u\n", keying_line(port));
    REGPACK r = fresh();
    r.r_bx = rate;
    call(KAVIX_FN_AX(KAVIX_FN_INITFORTX), &r);
    pc_printf("function 2: AX=%04Xh BX=%u\n", r.r_ax, r.r_bx);
    pc_printf("keying during: %u\n", keying_line(port));
    entry = make_far(r.r_es, r.r_di);
    entry_target = entry;
    uint32_t sent = 0;
    uint16_t start = ticks();
    for (int k = 4; k < argc; k++) {
        char *colon = 0;
        uint8_t v = (uint8_t)pc_strtol(argv[k], &colon, 10);
        uint32_t n = *colon == ':' ? (uint32_t)dec(colon + 1) : 1;
        for (uint32_t j = 0; j < n; j++) {
            while ((far_entry(v) >> 8) != KAVIX_FAR_DONE) {
            }
            sent++;
        }
    }
    uint16_t fed = (uint16_t)(ticks() - start);
    // The queue drains (599 values at most), then the session ends.
    uint16_t t0 = ticks();
    uint16_t wait = (uint16_t)(599UL * 18 / (rate ? rate : 1) + 4);
    while ((uint16_t)(ticks() - t0) < wait) {
    }
    r = fresh();
    call(KAVIX_FN_AX(KAVIX_FN_SETTOIDLE), &r);
    pc_printf("keying after: %u\n", keying_line(port));
    pc_printf("tx rate %u: %lu values taken in %u ticks\n", rate,
              (unsigned long)sent, fed);
    return 0;
}

// Hands one value to PUT_PIXEL, waiting while the queue is full.
void put_waiting(uint8_t v)
{
    while ((far_entry(v) >> 8) != KAVIX_FAR_DONE) {
    }
}

int cmd_pic(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    if (!found_driver())
        return 1;
    uint16_t rate = (uint16_t)dec(argv[2]);
    REGPACK r = fresh();
    r.r_bx = rate;
    call(KAVIX_FN_AX(KAVIX_FN_INITFORTX), &r);
    pc_printf("function 2: AX=%04Xh BX=%u\n", r.r_ax, r.r_bx);
    entry = make_far(r.r_es, r.r_di);
    entry_target = entry;
    uint16_t start = ticks();
    uint32_t run = marker_run(rate);
    for (uint32_t k = 0; k < run; k++)
        put_waiting(MARKER_TOP);
    for (uint32_t k = 0; k < run; k++)
        put_waiting(MARKER_BOTTOM);
    for (uint32_t y = 0; y < TEST_PICTURE_HEIGHT; y++)
        for (uint32_t x = 0; x < TEST_PICTURE_WIDTH; x++)
            put_waiting(test_picture_value(x, y));
    // Value 0 behind the picture until the queue (599 values) holds nothing
    // else: the driver has then taken the picture's last value into a block,
    // which plays within the next two blocks (about 70 ms).
    for (uint32_t k = 0; k < 599 + rate / 4u; k++)
        put_waiting(0);
    uint16_t fed = (uint16_t)(ticks() - start);
    uint16_t t0 = ticks();
    while ((uint16_t)(ticks() - t0) < 3) {
    }
    r = fresh();
    call(KAVIX_FN_AX(KAVIX_FN_SETTOIDLE), &r);
    pc_printf("picture %u x %u at %u values per second behind a marker of 2 x "
              "%lu values: "
              "sent in %u ticks\n",
              (unsigned)TEST_PICTURE_WIDTH, (unsigned)TEST_PICTURE_HEIGHT, rate,
              (unsigned long)run, fed);
    return 0;
}

// Iterations of a busy loop per tick edge to edge, with one call of the far
// entry per iteration (the host's own polling is part of what the driver
// costs it).
uint32_t busy(uint16_t nticks, bool receiving, uint32_t *moved)
{
    uint16_t start = tick_edge();
    uint32_t n = 0;
    *moved = 0;
    while ((uint16_t)(ticks() - start) < nticks) {
        uint16_t ax = far_entry(receiving ? 0 : 63);
        if ((ax >> 8) == KAVIX_FAR_DONE)
            (*moved)++;
        n++;
    }
    return n;
}

int cmd_load(int argc, char **argv)
{
    if (argc < 6)
        return 2;
    if (!found_driver())
        return 1;
    bool receiving =
        pc_strcmp(argv[2], "RX") == 0 || pc_strcmp(argv[2], "rx") == 0;
    int16_t mode = (int16_t)dec(argv[3]);
    uint16_t rate = (uint16_t)dec(argv[4]);
    uint16_t nticks = (uint16_t)dec(argv[5]);
    REGPACK r = fresh();
    r.r_bx = rate;
    call(receiving ? KAVIX_FN_AX(KAVIX_FN_INITFORRX)
                   : KAVIX_FN_AX(KAVIX_FN_INITFORTX),
         &r);
    entry = make_far(r.r_es, r.r_di);
    entry_target = entry;
    r = fresh();
    call(KAVIX_FN_AX(KAVIX_FN_SETTOIDLE), &r);  // idle again: the baseline
    uint32_t moved;
    busy(2, receiving, &moved);
    uint32_t idle = busy(nticks, receiving, &moved);
    r = fresh();
    r.r_bx = rate;
    call(receiving ? KAVIX_FN_AX(KAVIX_FN_INITFORRX)
                   : KAVIX_FN_AX(KAVIX_FN_INITFORTX),
         &r);
    if (receiving) {
        r = fresh();
        r.r_cx = (uint16_t)mode;
        call(KAVIX_FN_AX(KAVIX_FN_INITDEV), &r);
    }
    busy(36, receiving, &moved);  // past DOSBox's fast first blocks
    uint32_t active = busy(nticks, receiving, &moved);
    r = fresh();
    call(KAVIX_FN_AX(KAVIX_FN_SETTOIDLE), &r);
    // Per mille, in 32 bits (idle is well above 1000 iterations).
    uint32_t lost =
        idle > active && idle >= 1000 ? (idle - active) / (idle / 1000) : 0;
    uint32_t per_1000s = moved * TICKS_PER_1000S / nticks;
    pc_printf("load %s mode %d rate %u: idle %lu active %lu lost %lu.%lu%% "
              "values %lu.%03lu per second\n",
              receiving ? "RX" : "TX", mode, rate, (unsigned long)idle,
              (unsigned long)active, (unsigned long)(lost / 10),
              (unsigned long)(lost % 10), (unsigned long)(per_1000s / 1000),
              (unsigned long)(per_1000s % 1000));
    return 0;
}

int cmd_remove(void)
{
    if (!found_driver())
        return 1;
    REGPACK r = fresh();
    call(KAVIX_FN_AX(KAVIX_FN_REMOVETSR), &r);
    pc_printf("removed; driver %s\n",
              find_driver() < 0 ? "gone" : "still found");
    return 0;
}

int cmd_free(void)
{
    uint16_t ax, bx = 0xFFFF;
    asm volatile("int $0x21"
                 : "=a"(ax), "+b"(bx)
                 : "a"((uint16_t)0x4800)
                 : "memory", "cc");
    pc_printf("largest free block %u paragraphs, %lu bytes\n", bx,
              (unsigned long)bx * 16);
    return 0;
}

int cmd_open(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    if (!found_driver())
        return 1;
    bool receiving = pc_strcmp(argv[2], "RX") == 0;
    REGPACK r = fresh();
    r.r_bx = (uint16_t)dec(argv[3]);
    call(receiving ? KAVIX_FN_AX(KAVIX_FN_INITFORRX)
                   : KAVIX_FN_AX(KAVIX_FN_INITFORTX),
         &r);
    if (receiving) {
        r = fresh();
        r.r_cx = KAVIX_RXMODE_FM;
        call(KAVIX_FN_AX(KAVIX_FN_INITDEV), &r);
    }
    pc_printf("session left running\n");
    return 0;
}

int cmd_key(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    pc_printf("keying: %u\n", keying_line(hex(argv[2])));
    return 0;
}

// delay(1000) once and delay(1) a thousand times: at least 18 ticks each.
int cmd_delay(void)
{
    uint16_t t = tick_edge();
    delay(1000);
    uint16_t once = (uint16_t)(ticks() - t);
    t = tick_edge();
    for (int k = 0; k < 1000; k++)
        delay(1);
    uint16_t many = (uint16_t)(ticks() - t);
    pc_printf("delay(1000): %u ticks\n1000 x delay(1): %u ticks\n", once, many);
    return 0;
}

int cmd_fpu(void)
{
    pc_printf("x87 control word found: %04X\n", fpu_found);
    return 0;
}

extern "C" uint16_t keep_spin(uint32_t loops);
extern "C" uint16_t keep_calls(uint32_t entry, uint32_t loops, uint32_t *got);

void print_changed(uint16_t mask)
{
    const char *names[13] = {"EAX", "EBX", "ECX", "EDX", "ESI", "EDI", "EBP",
                             "ESP", "DS",  "ES",  "FS",  "GS",  "DF"};
    pc_printf(" changed:");
    if (!mask)
        pc_printf(" none");
    for (int k = 0; k < 13; k++)
        if (mask & (1u << k))
            pc_printf(" %s", names[k]);
    pc_printf("\n");
}

// A receive session runs while this program spins with every register
// loaded, and then while it far-calls GET_PIXEL with them loaded: the card's
// interrupt comes in the middle of both, the second time during a host call.
int cmd_keep(int argc, char **argv)
{
    if (argc < 6)
        return 2;
    if (!found_driver())
        return 1;
    REGPACK r = fresh();
    r.r_bx = (uint16_t)dec(argv[3]);
    call(KAVIX_FN_AX(KAVIX_FN_INITFORRX), &r);
    entry = make_far(r.r_es, r.r_di);
    entry_target = entry;
    r = fresh();
    r.r_cx = (uint16_t)dec(argv[2]);
    call(KAVIX_FN_AX(KAVIX_FN_INITDEV), &r);
    while ((far_entry(0) >> 8) == KAVIX_FAR_DONE) {
    }
    uint16_t t = ticks();
    uint16_t mask = keep_spin((uint32_t)dec(argv[4]));
    uint16_t spun = (uint16_t)(ticks() - t);
    uint32_t queued = 0;
    while ((far_entry(0) >> 8) == KAVIX_FAR_DONE)
        queued++;
    pc_printf("spin: %u ticks, %lu values queued meanwhile,", spun,
              (unsigned long)queued);
    print_changed(mask);
    uint32_t got = 0;
    t = ticks();
    mask = keep_calls(far_as_dword(entry), (uint32_t)dec(argv[5]), &got);
    pc_printf("far calls: %u ticks, %lu values fetched,",
              (uint16_t)(ticks() - t), (unsigned long)got);
    print_changed(mask);
    r = fresh();
    call(KAVIX_FN_AX(KAVIX_FN_SETTOIDLE), &r);
    return 0;
}

enum { STACK_PATTERN = 0xA5 };

int cmd_stack(int argc, char **argv)
{
    if (argc < 6)
        return 2;
    // Segment "D": the driver's, found by its signature.
    uint16_t seg =
        pc_strcmp(argv[3], "D") == 0 ? vector(find_driver()).seg : hex(argv[3]);
    farptr area = make_far(seg, hex(argv[4]));
    uint16_t len = hex(argv[5]);
    if (!pc_strcmp(argv[2], "FILL")) {
        far_memset(area, STACK_PATTERN, len);
        return 0;
    }
    uint16_t untouched = 0;
    while (untouched < len &&
           far_peekb(far_add(area, untouched)) == STACK_PATTERN)
        untouched++;
    pc_printf("stack used: %u of %u bytes\n", len - untouched, len);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const char *c = argv[1];
    if (!pc_strcmp(c, "FIND"))
        return cmd_find();
    if (!pc_strcmp(c, "VEC"))
        return cmd_vec(argc, argv);
    if (!pc_strcmp(c, "REGS"))
        return cmd_regs(argc, argv);
    if (!pc_strcmp(c, "RX"))
        return cmd_rx(argc, argv);
    if (!pc_strcmp(c, "TX"))
        return cmd_tx(argc, argv);
    if (!pc_strcmp(c, "PIC"))
        return cmd_pic(argc, argv);
    if (!pc_strcmp(c, "LOAD"))
        return cmd_load(argc, argv);
    if (!pc_strcmp(c, "OPEN"))
        return cmd_open(argc, argv);
    if (!pc_strcmp(c, "KEY"))
        return cmd_key(argc, argv);
    if (!pc_strcmp(c, "DELAY"))
        return cmd_delay();
    if (!pc_strcmp(c, "FPU"))
        return cmd_fpu();
    if (!pc_strcmp(c, "KEEP"))
        return cmd_keep(argc, argv);
    if (!pc_strcmp(c, "STACK"))
        return cmd_stack(argc, argv);
    if (!pc_strcmp(c, "FREE"))
        return cmd_free();
    if (!pc_strcmp(c, "REMOVE"))
        return cmd_remove();
    return 2;
}
