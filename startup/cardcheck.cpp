// The install's check of the card's line and channels against the settings.
// Reading a DSP 4 card's select registers risks nothing; the tests that
// earlier cards need hook and unmask only lines no other program uses, and
// give every vector and mask back.
#include "startup/cardcheck.h"

#include "config/calib.h"
#include "platform/platform.h"
#include "sb/card.h"
#include "sb/cardtest.h"
#include "sb/dsp.h"
#include "sb/sbregs.h"

// Test interrupts asked for, and how many of them one line must take to
// count as the card's: a single stray interrupt proves nothing.
enum { TEST_INTERRUPTS = 3, HITS_NEEDED = 2, INTERRUPT_WAIT_MS = 20 };
enum { NO_ANSWER = -1 };

// The lines a card can be set to (2 arrives as 9 on an AT), and the DMA
// channels of each width.
static const uint8_t card_lines[5] = {3, 5, 7, PIC_REDIRECTED_LINE, 10};
static const int16_t card_dma8[3] = {0, 1, 3};
static const int16_t card_dma16[3] = {5, 6, 7};

static uint8_t line_of(int16_t irq)
{
    return (uint8_t)(irq == PIC_CASCADE_LINE ? (int16_t)PIC_REDIRECTED_LINE
                                             : irq);
}

static uint8_t vector_of(uint8_t line)
{
    return (uint8_t)(line < PIC_LINES ? PIC1_VECTORS + line
                                      : PIC2_VECTORS + line - PIC_LINES);
}

// --- the select registers of a DSP 4 card --------------------------------

static bool select_readable(uint8_t v)
{
    return v != MIXER_ABSENT_LOW && v != MIXER_ABSENT_HIGH;
}

// The line register 80h names, the configured one when it is among them;
// NO_ANSWER when it names none the driver knows.
static int16_t line_by_select(uint8_t select, uint8_t configured)
{
    static const uint8_t bits[4] = {IRQ_SELECT_2, IRQ_SELECT_5, IRQ_SELECT_7,
                                    IRQ_SELECT_10};
    static const uint8_t lines[4] = {PIC_REDIRECTED_LINE, 5, 7, 10};
    int16_t found = NO_ANSWER;
    for (int k = 0; k < 4; k++) {
        if (!(select & bits[k]))
            continue;
        if (lines[k] == configured)
            return configured;
        if (found == NO_ANSWER)
            found = lines[k];
    }
    return found;
}

// The same for a channel of register 81h, among the three of one width.
static int16_t channel_by_select(uint8_t select, const int16_t *channels,
                                 int16_t configured)
{
    int16_t found = NO_ANSWER;
    for (int k = 0; k < 3; k++) {
        if (!(select & (1u << channels[k])))
            continue;
        if (channels[k] == configured)
            return configured;
        if (found == NO_ANSWER)
            found = channels[k];
    }
    return found;
}

// --- the tests -------------------------------------------------------------

// The lines hooked for the tests, with what they had before.
struct probe_window {
    uint8_t mask1, mask2;
    uint16_t lines;  // bit n: line n hooked
    farptr old[16];
};

// Hooks the configured line (the driver's own since init_sb) and every line
// a card can use that is masked, so that no other program's device loses
// its interrupt; then unmasks them (and the cascade for lines 8-15).
static void open_window(probe_window &w, uint8_t configured)
{
    disable();
    w.mask1 = inportb(PIC1_MASK);
    w.mask2 = inportb(PIC2_MASK);
    uint16_t masked = (uint16_t)(w.mask1 | w.mask2 << 8);
    w.lines = (uint16_t)(1u << configured);
    for (int k = 0; k < 5; k++)
        if (masked & (1u << card_lines[k]))
            w.lines |= (uint16_t)(1u << card_lines[k]);
    for (uint8_t l = 0; l < 16; l++) {
        if (!(w.lines & (1u << l)))
            continue;
        w.old[l] = getvect(vector_of(l));
        setvect(vector_of(l), entry_line_probe(l));
    }
    acknowledge_card();
    uint8_t open1 = (uint8_t)(w.mask1 & ~w.lines);
    if (w.lines >> PIC_LINES)
        open1 &= (uint8_t) ~(1u << PIC_CASCADE_LINE);
    outportb(PIC1_MASK, open1);
    outportb(PIC2_MASK, (uint8_t)(w.mask2 & ~(w.lines >> PIC_LINES)));
    enable();
}

static void close_window(const probe_window &w)
{
    disable();
    outportb(PIC1_MASK, w.mask1);
    outportb(PIC2_MASK, w.mask2);
    for (uint8_t l = 0; l < 16; l++)
        if (w.lines & (1u << l))
            setvect(vector_of(l), w.old[l]);
    enable();
    acknowledge_card();
}

static uint16_t all_hits(void)
{
    uint16_t n = 0;
    for (uint8_t l = 0; l < 16; l++)
        n = (uint16_t)(n + line_probe_count(l));
    return n;
}

// The line that took HITS_NEEDED of the test interrupts, the configured one
// when it did; NO_ANSWER when none did.  A request nothing answers ends the
// test: a card without the command must not cost the wait three times.
static int16_t test_interrupt_line(const probe_window &w, uint8_t configured,
                                   bool wide)
{
    disable();
    clear_line_probes();
    enable();
    for (int n = 0; n < TEST_INTERRUPTS; n++) {
        uint16_t before = all_hits();
        raise_test_interrupt(wide);
        for (uint16_t ms = 0; ms < INTERRUPT_WAIT_MS && all_hits() == before;
             ms++)
            delay(1);
        acknowledge_card();
        if (all_hits() == before)
            break;
    }
    if (line_probe_count(configured) >= HITS_NEEDED)
        return configured;
    for (uint8_t l = 0; l < 16; l++)
        if ((w.lines & (1u << l)) && line_probe_count(l) >= HITS_NEEDED)
            return l;
    return NO_ANSWER;
}

// --- the verdict -------------------------------------------------------------

static bool differs(int16_t answer, int16_t configured)
{
    return answer != NO_ANSWER && answer != configured;
}

int16_t check_card_settings(int16_t irq, int16_t dma8, int16_t dma16)
{
    uint8_t line = line_of(irq);
    bool wide = card.use16bit == 1;
    int16_t line8 = NO_ANSWER, line16 = NO_ANSWER;
    int16_t ch8 = NO_ANSWER, ch16 = NO_ANSWER;
    bool line_known = false, ch8_known = false, ch16_known = !wide;

    if (card.support16bit == 1) {
        uint8_t s = (uint8_t)read_mixer(MIXER_IRQ_SELECT);
        if (select_readable(s)) {
            line8 = line_by_select(s, line);
            line_known = line8 != NO_ANSWER;
        }
        uint8_t d = (uint8_t)read_mixer(MIXER_DMA_SELECT);
        if (select_readable(d)) {
            ch8 = channel_by_select(d, card_dma8, dma8);
            ch8_known = ch8 != NO_ANSWER;
            if (wide) {
                ch16 = channel_by_select(d, card_dma16, dma16);
                ch16_known = ch16 != NO_ANSWER;
            }
        }
    }

    bool tested_line = !line_known, tested16 = false;
    if (!line_known || !ch8_known || !ch16_known) {
        probe_window w;
        open_window(w, line);
        if (!line_known) {
            line8 = test_interrupt_line(w, line, false);
            if (wide) {
                line16 = test_interrupt_line(w, line, true);
                tested16 = true;
            }
        }
        if (!ch8_known)
            ch8 = test_transfer_channel(dma8, false);
        if (!ch16_known)
            ch16 = test_transfer_channel(dma16, true);
        close_window(w);
        if (!ch8_known || !ch16_known)
            set_rate(samplerate);  // the test transfer ended with a reset
    }

    // One message for the first mismatch, naming the setting to change.
    int16_t other_line = differs(line8, line) ? line8 : line16;
    if (differs(other_line, line)) {
        pc_printf("The Sound Blaster answered on IRQ %d; the settings say %d "
                  "(BLASTER I, option -q).\n",
                  other_line, irq);
        return 0;
    }
    if (differs(ch8, dma8)) {
        pc_printf("The Sound Blaster answered on DMA channel %d; the settings "
                  "say %d (BLASTER D, option -d).\n",
                  ch8, dma8);
        return 0;
    }
    if (wide && differs(ch16, dma16)) {
        pc_printf("The Sound Blaster answered on 16-bit DMA channel %d; the "
                  "settings say %d (BLASTER H, option -h).\n",
                  ch16, dma16);
        return 0;
    }

    if (tested_line && line8 == NO_ANSWER && line16 == NO_ANSWER)
        pc_printf("Could not check the Sound Blaster's IRQ: it raised no test "
                  "interrupt.\n");
    else if (tested16 && line16 == NO_ANSWER)
        pc_printf("Could not check the Sound Blaster's 16-bit interrupt: it "
                  "raised no test interrupt.\n");
    if (ch8 == NO_ANSWER)
        pc_printf("Could not check the Sound Blaster's DMA channel: its test "
                  "transfer did not run.\n");
    if (wide && ch16 == NO_ANSWER)
        pc_printf("Could not check the Sound Blaster's 16-bit DMA channel: its "
                  "test transfer did not run.\n");
    return 1;
}
