// The foreground run of the program: banner, search for a resident copy,
// then removal, help, refusal, or install and stay resident.
#include "startup/startup.h"

#include "config/options.h"
#include "config/settings.h"
#include "startup/status.h"
#include "startup/pstring.h"
#include "host/hostcalls.h"
#include "host/protocol.h"
#include "platform/platform.h"
#include "sb/sbregs.h"

char tsrname[16] = "KAVIX";
uint8_t tsralreadyinstalled = 0;
uint8_t thistsrinstalled = 0;
uint8_t installedtsrno = 0;
uint8_t tsrvectortaken = 0;
char installedtsrname[16];

enum {
    NAME_CHARS = 15,     // installedtsrname holds 15 and a terminator
    MCB_OWNER = 1,       // word in the memory control block: the owner's PSP
    MCB_BLOCK_SIZE = 3,  // word in the memory control block: paragraphs
    MCB_MORE = 'M',      // its first byte: more blocks follow
    MCB_LAST = 'Z'       // its first byte: the last block
};

// The signature behind the entry's short jump, same segment.
static bool has_signature(farptr entry)
{
    for (uint16_t k = 0; k < KAVIX_SIGNATURE_BYTES; k++) {
        uint8_t c =
            far_peekb(far_add(entry, (uint16_t)(KAVIX_SIGNATURE_OFFSET + k)));
        if (c != (uint8_t)kavix_signature[k])
            return false;
    }
    return true;
}

// The program block of a resident copy of this program that no vector leads
// to any more, or 0.  Every block DOS gave a program (its owner is the
// block itself, the PSP) is looked at for the entry's signature at the
// offset this copy's entry has: the same program has its entry there.  The
// signature is what a host itself trusts; the owner name DOS 4 and later
// write into the block would not do (DOS 3 writes none, a renamed file
// carries another, another program may carry ours).
static uint16_t copy_without_vector(void)
{
    uint16_t own = psp_segment();
    uint16_t entry = entry_mainproc().off;
    for (uint16_t m = first_mcb();;) {
        uint8_t kind = far_peekb(make_far(m, 0));
        if (kind != MCB_MORE && kind != MCB_LAST)
            return 0;  // not a block: the chain is broken
        uint16_t block = (uint16_t)(m + 1);
        if (far_peekw(make_far(m, MCB_OWNER)) == block && block != own &&
            has_signature(make_far(block, entry)))
            return block;
        uint16_t next =
            (uint16_t)(block + far_peekw(make_far(m, MCB_BLOCK_SIZE)));
        if (kind == MCB_LAST || next <= m)
            return 0;
        m = next;
    }
}

void checkiftsrisinstalled(void)
{
    tsralreadyinstalled = 0;
    thistsrinstalled = 0;
    tsrvectortaken = 0;

    int v = 0;
    for (; v < 256; v++) {
        if (has_signature(getvect((uint8_t)v)))
            break;
    }
    if (v == 256) {
        // A copy whose host vector another program took over is still ours
        // and still resident; its vector's number lies in its own block.
        uint16_t copy = copy_without_vector();
        if (copy == 0)
            return;
        tsralreadyinstalled = 1;
        thistsrinstalled = 1;
        tsrvectortaken = 1;
        installedtsrno =
            far_peekb(make_far(copy, far_from_near(&oldintno).off));
        pc_strcpy(installedtsrname, tsrname);
        return;
    }

    tsralreadyinstalled = 1;
    REGPACK r;
    pc_memset(&r, 0, sizeof r);
    r.r_ax = KAVIX_FN_AX(KAVIX_FN_INITFUNC);  // the resident driver's name
    intr((uint8_t)v, &r);

    // Cleared first, so that a name of up to 15 characters ends with a
    // terminator whatever a previous search left.  A longer one, from whatever
    // driver answered, would run past it: only its first 15 characters are
    // taken, and such a name is never this program's.
    farptr name = make_far(r.r_es, r.r_di);
    uint8_t n = far_peekb(name);
    pc_memset(installedtsrname, 0, sizeof installedtsrname);
    if (n <= NAME_CHARS) {
        _fstrptoc(far_from_near(installedtsrname), name);
    } else {
        char cut[1 + NAME_CHARS];
        cut[0] = (char)NAME_CHARS;
        for (uint8_t k = 0; k < NAME_CHARS; k++)
            cut[1 + k] = (char)far_peekb(far_add(name, (uint16_t)(1 + k)));
        strptoc(installedtsrname, cut);
    }
    installedtsrno = (uint8_t)v;

    thistsrinstalled =
        n <= NAME_CHARS && pc_strcmp(installedtsrname, tsrname) == 0;
}

// Who has a vector on a PC, when not a program like this one.  The
// processor's exceptions and the first controller's lines share 00h-0Fh, the
// BIOS has 10h-1Fh and 40h-5Fh (its services, parameter tables, relocated
// disk and video handlers, the clock's alarm), DOS 20h-3Fh, and the second
// controller's lines 70h-77h.  A host interrupt there would take DOS calls,
// BIOS services or a hardware line away from their owner.
enum VectorOwner { NOBODY, PROCESSOR, IRQ_LINE, BIOS, DOS };

// The hardware line a vector serves, or -1.
static int line_of_vector(uint8_t v)
{
    if (v >= PIC1_VECTORS && v < PIC1_VECTORS + PIC_LINES)
        return v - PIC1_VECTORS;
    if (v >= PIC2_VECTORS && v < PIC2_VECTORS + PIC_LINES)
        return v - PIC2_VECTORS + PIC_LINES;
    return -1;
}

static VectorOwner reserved_owner(uint8_t v)
{
    if (v <= 0x07)
        return PROCESSOR;
    if (line_of_vector(v) >= 0)
        return IRQ_LINE;
    if ((v >= 0x10 && v <= 0x1F) || (v >= 0x40 && v <= 0x5F))
        return BIOS;
    if (v >= 0x20 && v <= 0x3F)
        return DOS;
    return NOBODY;
}

// The vector of the resident copy of this program that another program has
// hooked over since, or 0 when both still lead to the copy (0 is neither a
// host interrupt nor a line's): its host vector
// (taken over when the copy was found by its block) and the card's line
// while the copy's handler is on it.  What the copy's handler is on lies in
// its own block, and its handler where this copy's is: the same program.
static uint8_t vector_taken_over(void)
{
    if (tsrvectortaken)
        return installedtsrno;
    uint16_t copy = getvect(installedtsrno).seg;
    uint8_t line =
        far_peekb(make_far(copy, far_from_near(&irq_hooked_vector).off));
    if (line_of_vector(line) >= 0 &&
        !far_equal(getvect(line), make_far(copy, entry_inthandler().off)))
        return line;
    return 0;
}

void uninstall(void)
{
    char hex[33];
    pc_printf("\n\n\n%s: ", tsrname);
    if (!tsralreadyinstalled) {
        pc_printf("TSR is not loaded so it cannot be uninstalled!\n");
    } else if (!thistsrinstalled) {
        pc_printf("Cannot uninstall, another TSR called '%s' is present\n",
                  installedtsrname);
        pc_printf("       on IRQ %sh.\n", pc_utoa(installedtsrno, hex, 16));
    } else {
        uint8_t taken = vector_taken_over();
        if (taken == 0) {
            REGPACK r;
            pc_memset(&r, 0, sizeof r);
            r.r_ax = KAVIX_FN_AX(KAVIX_FN_REMOVETSR);
            intr(installedtsrno, &r);
            pc_printf("Successfully removed from memory!\n");
            pc_exit(0);
        }
        pc_printf("Cannot uninstall, another program has hooked interrupt "
                  "%sh\n",
                  pc_utoa(taken, hex, 16));
        pc_printf("       since; remove that program first.\n");
        pc_exit(1);
    }
    pc_exit(0);
}

// A vector nobody uses is null or leads to a bare IRET.  Anything else
// belongs to a program that would lose its interrupt (a copy of this
// driver never gets here: the search has found it first).
static bool vector_in_use(uint8_t v)
{
    enum { IRET = 0xCF };
    farptr p = getvect(v);
    return !far_is_null(p) && far_peekb(p) != IRET && !has_signature(p);
}

// Refuses a host interrupt that is not free for us: one message naming the
// vector, exit code 1, nothing hooked or resident.
static void refuse_unusable_vector(void)
{
    char hex[33];
    uint8_t v = oldintno;
    VectorOwner owner = reserved_owner(v);
    if (owner == NOBODY && !vector_in_use(v))
        return;
    pc_printf("Cannot install on interrupt %sh: ", pc_utoa(v, hex, 16));
    switch (owner) {
    case NOBODY:
        pc_printf("another program uses it.\n");
        break;
    case PROCESSOR:
        pc_printf("it belongs to the processor.\n");
        break;
    case BIOS:
        pc_printf("it belongs to the BIOS.\n");
        break;
    case DOS:
        pc_printf("it belongs to DOS.\n");
        break;
    case IRQ_LINE: {
        int line = line_of_vector(v);
        int card = SBIRQNumber;
        if (card == PIC_CASCADE_LINE)
            card = PIC_REDIRECTED_LINE;
        pc_printf("it belongs to IRQ %d%s.\n", line,
                  line == card ? ", the Sound Blaster's" : "");
        break;
    }
    }
    pc_exit(1);
}

// The end of a run that set the host's vector and does not stay resident:
// the vector must not outlive the program it leads into.
[[noreturn]] static void unhook_and_fail(void)
{
    setvect(oldintno, oldintvec);
    pc_exit(1);
}

void install(void)
{
    char hex[33];
    if (tsrvectortaken) {
        pc_printf("is already resident, but its interrupt %sh now belongs\n",
                  pc_utoa(installedtsrno, hex, 16));
        pc_printf("      to another program !\n");
        pc_exit(1);
    }
    if (tsralreadyinstalled) {
        if (thistsrinstalled) {
            pc_printf("is already installed on IRQ %sh !\n",
                      pc_utoa(installedtsrno, hex, 16));
        } else {
            pc_printf("Cannot install, another TSR called %s\n",
                      installedtsrname);
            pc_printf("      is already installed on IRQ %sh !\n",
                      pc_utoa(installedtsrno, hex, 16));
        }
        pc_exit(0);
    }

    refuse_unusable_vector();
    oldintvec = getvect(oldintno);
    setvect(oldintno, entry_mainproc());
    if (!printsbstatus())
        unhook_and_fail();
    pc_printf("Successfully installed on IRQ %sh.\n",
              pc_utoa(oldintno, hex, 16));

    uint16_t paragraphs =
        far_peekw(make_far((uint16_t)(psp_segment() - 1), MCB_BLOCK_SIZE));
    keep(0, paragraphs);
}

void checkforparameters(void)
{
    checkforsbprm();
    if (!help_requested())
        return;
    pc_printf("\n\nPossible command line parameters:\n\n");
    pc_printf("    -u       uninstall driver\n");
    pc_printf("    -a       transmit using AM modulation\n");
    pc_printf("    -cXXXX   set the correction factor\n");
    pc_printf("    -iXX     use interrupt XXh for communication with VORDA\n");
    pc_printf("    -kXXX    set the TX keying to base address XXXh\n");
    pc_printf("\nThe following are usually not needed:\n");
    pc_printf("    -qXX     set the Sound Blaster IRQ\n");
    pc_printf("    -pXXX    set the Sound Blaster port address to XXXh\n");
    pc_printf("    -dX      set the Sound Blaster DMA channel to X\n");
    pc_printf("    -hX      set the Sound Blaster high DMA channel to X\n");
}

int main(int, char **)
{
    pc_printf("KAVIX - Sound Blaster modem driver for VORDA picture "
              "transmission (SSTV, radio fax)\n");
    strctop((char *)ptsrname, tsrname);
    checkiftsrisinstalled();

    if (uninstall_requested())
        uninstall();

    oldintno = host_vector_option(oldintno);

    checkforparameters();
    if (help_requested())
        pc_exit(0);  // help shown, nothing installed: not an error

    install();

    // Only when DOS refused to keep the program resident.
    pc_printf("\n\n Severe error!, %s could not be installed!\n", tsrname);
    unhook_and_fail();  // the exit hook brings the card to rest
}
