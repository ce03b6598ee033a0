/*
 * Emulates a 16-bit PC on Unicorn, with as much of DOS, the interrupt and DMA controllers, the
 * timer, the serial ports and the Sound Blaster as a resident sound driver needs. run_program
 * loads a .COM and runs it until it exits or stays resident; interrupt and far_call then enter the
 * resident code as a host would, and card_block moves one block of samples and delivers the card's
 * interrupt. These entries all run through execute. Port instructions reach port_in and port_out,
 * whose DMA channel, transfer and pending-interrupt state decides what card_block does. Departures
 * from the expected behaviour are gathered by complain, mostly without ending the run.
 */
#include "imagepc/pc.h"

#include <stdio.h>
#include <string.h>
#include <unicorn/unicorn.h>

#include <algorithm>
#include <stdexcept>

namespace image {

namespace {

// HOST_STACK and IDLE_STACK are offsets within HOST_SEGMENT, while IDLE_DATA is a segment number.
// The FLAG values are masks for the x86 flags register.
enum : uint16_t {
    BIOS_SEGMENT = 0xF000,
    IRET_OFFSET = 0xFF53,  // where an unused vector leads: an IRET
    SENTINEL = 0x0000,     // HOST_SEGMENT:0000: INT FEh ends a run
    HOST_STACK = 0xFFF0,   // the host's stack for its calls
    IDLE_STACK = 0x8000,   // the interrupted program's stack
    IDLE_DATA = 0x7000,    // its data segments
    FLAG_CF = 0x0001,
    FLAG_TF = 0x0100,
    FLAG_IF = 0x0200,
    FLAG_DF = 0x0400,
};
// The interrupt number of the sentinel; on_interrupt accepts it as the end of a run only from the
// sentinel's own address.
enum : uint8_t { END_OF_RUN = 0xFE };

// The registers of the program that the card's interrupt interrupts: each
// recognisable in all 32 bits, so that an entry keeping only the low half
// of one shows.
struct Idle {
    // Unicorn's register number, not the encoding the processor uses.
    int reg;
    uint32_t value;
};
const Idle IDLE_REGS[] = {
    {UC_X86_REG_EAX, 0xA1A2A3A4},   {UC_X86_REG_EBX, 0xB1B2B3B4},
    {UC_X86_REG_ECX, 0xC1C2C3C4},   {UC_X86_REG_EDX, 0xD1D2D3D4},
    {UC_X86_REG_ESI, 0x51525354},   {UC_X86_REG_EDI, 0x61626364},
    {UC_X86_REG_EBP, 0x71727374},   {UC_X86_REG_DS, IDLE_DATA},
    {UC_X86_REG_ES, IDLE_DATA + 1}, {UC_X86_REG_FS, IDLE_DATA + 2},
    {UC_X86_REG_GS, IDLE_DATA + 3},
};

// The page register of each 8237 channel.
const uint16_t PAGE_PORT[8] = {0x87, 0x83, 0x81, 0x82, 0x8F, 0x8B, 0x89, 0x8A};

// The digit count is a minimum: hex(0x21) gives "21h", hex(0x21, 4) gives "0021h", and a larger
// number is not cut to fit.
std::string hex(unsigned v, int digits = 2)
{
    char t[16];
    snprintf(t, sizeof t, "%0*Xh", digits, v);
    return t;
}

}  // namespace

Pc::Pc(const CardSettings &card)
    : card_(card), mem_(new uint8_t[MEMORY_BYTES]())
{
    if (uc_open(UC_ARCH_X86, UC_MODE_16, &uc_) != UC_ERR_OK)
        throw std::runtime_error("unicorn: cannot open a 16-bit x86");
    // The emulator works directly on mem_, so peek and poke see what the running code wrote and
    // the reverse, without copying. mem_ must therefore outlive uc_.
    if (uc_mem_map_ptr(uc_, 0, MEMORY_BYTES, UC_PROT_ALL, mem_.get()) !=
        UC_ERR_OK)
        throw std::runtime_error("unicorn: cannot map memory");
    // These hooks stay for the life of the engine, so one handle variable is reused and the
    // handles are not kept. A begin address above the end address (1, 0) makes a hook cover the
    // whole address space.
    uc_hook h;
    uc_hook_add(uc_, &h, UC_HOOK_INTR, (void *)on_interrupt, this, 1, 0);
    uc_hook_add(uc_, &h, UC_HOOK_INSN, (void *)on_in, this, 1, 0,
                UC_X86_INS_IN);
    uc_hook_add(uc_, &h, UC_HOOK_INSN, (void *)on_out, this, 1, 0,
                UC_X86_INS_OUT);
    uc_hook_add(uc_, &h, UC_HOOK_BLOCK, (void *)on_block, this, 1, 0);

    // Every vector leads to an IRET in the BIOS.
    uint32_t iret = (uint32_t)BIOS_SEGMENT * 16 + IRET_OFFSET;
    mem_[iret] = 0xCF;
    // A vector is four bytes at number * 4, the offset first and then the segment. INT FAh, for
    // example, has its vector at 3E8h.
    for (int v = 0; v < 256; v++) {
        pokew(v * 4u, IRET_OFFSET);
        pokew(v * 4u + 2, BIOS_SEGMENT);
    }
    // The two bytes CD FE are INT FEh. The frames built for a run return here, which is how
    // execute learns that the called code has finished.
    uint32_t s = (uint32_t)HOST_SEGMENT * 16 + SENTINEL;
    mem_[s] = 0xCD;
    mem_[s + 1] = END_OF_RUN;
    // The master's cascade line is open, as the BIOS leaves it.
    pic_[0].mask = 0xFB;
}

Pc::~Pc()
{
    if (uc_)
        uc_close(uc_);
}

// --- memory ------------------------------------------------------------------

uint8_t Pc::peekb(uint32_t a) const
{
    // Addresses wrap at the end of the emulated memory, which keeps an access inside the array.
    return mem_[a % MEMORY_BYTES];
}
uint16_t Pc::peekw(uint32_t a) const
{
    // Put together from single bytes, low byte first, so that a word at the very end of memory
    // wraps like its bytes.
    return (uint16_t)(peekb(a) | peekb(a + 1) << 8);
}
uint32_t Pc::peekd(uint32_t a) const
{
    return peekw(a) | (uint32_t)peekw(a + 2) << 16;
}
void Pc::pokeb(uint32_t a, uint8_t v)
{
    mem_[a % MEMORY_BYTES] = v;
}
void Pc::pokew(uint32_t a, uint16_t v)
{
    pokeb(a, (uint8_t)v);
    pokeb(a + 1, (uint8_t)(v >> 8));
}
farptr Pc::vector(uint8_t v) const
{
    return make_far(peekw(v * 4u + 2), peekw(v * 4u));
}

// A text is kept once however often it occurs, so a fault repeated in every block does not flood
// the list; the list tells what happened, not how many times.
void Pc::complain(const std::string &text)
{
    if (std::find(complaints_.begin(), complaints_.end(), text) ==
        complaints_.end())
        complaints_.push_back(text);
}

// --- registers and runs --------------------------------------------------------

uint32_t Pc::reg(int r) const
{
    // Starts at zero because a 16-bit register such as AX fills only the low half of v.
    uint32_t v = 0;
    uc_reg_read(uc_, r, &v);
    return v;
}

void Pc::write_reg(int r, uint32_t v)
{
    uc_reg_write(uc_, r, &v);
}

// The flags and the stack are not loaded here; enter_with_frame sets them, since they differ
// between an interrupt and a far call.
void Pc::set_regs(const REGPACK &r)
{
    // Full width: a host written for a 16-bit machine leaves the upper
    // halves as they happen to be; zero here.
    write_reg(UC_X86_REG_EAX, r.r_ax);
    write_reg(UC_X86_REG_EBX, r.r_bx);
    write_reg(UC_X86_REG_ECX, r.r_cx);
    write_reg(UC_X86_REG_EDX, r.r_dx);
    write_reg(UC_X86_REG_EBP, r.r_bp);
    write_reg(UC_X86_REG_ESI, r.r_si);
    write_reg(UC_X86_REG_EDI, r.r_di);
    write_reg(UC_X86_REG_DS, r.r_ds);
    write_reg(UC_X86_REG_ES, r.r_es);
}

// Reads the 16-bit views, so a change in the upper half of a register does not show in the pack.
void Pc::get_regs(REGPACK &r) const
{
    r.r_ax = (uint16_t)reg(UC_X86_REG_AX);
    r.r_bx = (uint16_t)reg(UC_X86_REG_BX);
    r.r_cx = (uint16_t)reg(UC_X86_REG_CX);
    r.r_dx = (uint16_t)reg(UC_X86_REG_DX);
    r.r_bp = (uint16_t)reg(UC_X86_REG_BP);
    r.r_si = (uint16_t)reg(UC_X86_REG_SI);
    r.r_di = (uint16_t)reg(UC_X86_REG_DI);
    r.r_ds = (uint16_t)reg(UC_X86_REG_DS);
    r.r_es = (uint16_t)reg(UC_X86_REG_ES);
    r.r_flags = (uint16_t)reg(UC_X86_REG_FLAGS);
}

// SP is taken down in 16 bits and wraps within the stack segment; writing it back through ESP
// clears the upper half.
void Pc::push16(uint16_t v)
{
    uint16_t sp = (uint16_t)(reg(UC_X86_REG_SP) - 2);
    write_reg(UC_X86_REG_ESP, sp);
    pokew(reg(UC_X86_REG_SS) * 16u + sp, v);
}

// Runs from cs:ip until the sentinel, a DOS exit, an emulator error or the runaway guard. A card
// interrupt that falls due on the way stops the emulator for a moment; the loop enters the handler
// and goes on. An error or a runaway throws, after the activity has been restored.
void Pc::execute(uint16_t cs, uint16_t ip, Activity what)
{
    write_reg(UC_X86_REG_CS, cs);
    write_reg(UC_X86_REG_EIP, ip);
    Activity before = activity_;
    activity_ = what;
    stopped_by_dos_ = false;
    bool ended = false;
    // on_interrupt sets this local through the pointer when the sentinel is reached. The pointer
    // is cleared after the loop because the local dies with the call.
    end_of_run_ = &ended;
    blocks_run_ = 0;
    runaway_ = false;
    uc_err e;
    for (;;) {
        // Cleared before each start, so that after it a true value means that on_block stopped the
        // emulator for a card interrupt in this very round.
        interrupt_stop_ = false;
        e = uc_emu_start(uc_, (uint64_t)cs * 16 + ip, 0, 0, 0);
        if (e != UC_ERR_OK || !interrupt_stop_ || ended || stopped_by_dos_ ||
            runaway_)
            break;
        // The handler's entry is built here, while the emulator stands still. CS:IP are read again
        // below, so the next round starts in the handler, whose IRET leads back into the
        // interrupted code.
        if (interrupt_due_ && line_open() && (reg(UC_X86_REG_EFLAGS) & FLAG_IF))
            take_card_interrupt();
        cs = (uint16_t)reg(UC_X86_REG_CS);
        ip = (uint16_t)reg(UC_X86_REG_IP);
    }
    end_of_run_ = nullptr;
    activity_ = before;
    if (e != UC_ERR_OK) {
        complain(std::string("emulator stopped: ") + uc_strerror(e) + " at " +
                 hex(reg(UC_X86_REG_CS), 4) + ":" + hex(reg(UC_X86_REG_IP), 4));
        throw std::runtime_error(complaints_.back());
    }
    // Besides the runaway, this catches an emulator that returned without error although neither
    // the sentinel nor a DOS exit was reached.
    if (runaway_ || (!ended && !stopped_by_dos_)) {
        complain("a run did not end within " + std::to_string(guard_blocks) +
                 " blocks of code");
        throw std::runtime_error(complaints_.back());
    }
}

// A caller's frame on the host's stack: for an interrupt its flags, then the
// return address of the sentinel.
void Pc::enter_with_frame(farptr target, uint16_t flags, bool as_interrupt)
{
    // Every call starts from the same stack top. An interrupt frame takes SP from FFF0h to FFEAh,
    // a far call's frame to FFECh; IRET and a far return respectively bring it back to FFF0h.
    write_reg(UC_X86_REG_SS, HOST_SEGMENT);
    write_reg(UC_X86_REG_ESP, HOST_STACK);
    if (as_interrupt)
        push16(flags);
    push16(HOST_SEGMENT);
    push16(SENTINEL);
    // Bit 1 is fixed at one in the flags, and the direction flag is clear on entry. An interrupt
    // entry also clears IF and TF as the processor does, while the pushed copy keeps the caller's
    // flags for the IRET.
    uint16_t f = (uint16_t)((flags | 0x0002) & ~FLAG_DF);
    if (as_interrupt)
        f &= (uint16_t) ~(FLAG_IF | FLAG_TF);
    write_reg(UC_X86_REG_EFLAGS, f);
    execute(target.seg, target.off, Activity::HostCall);
    if (reg(UC_X86_REG_SS) != HOST_SEGMENT || reg(UC_X86_REG_SP) != HOST_STACK)
        complain("a host call came back with the host's stack moved");
}

// The vector is looked up at the time of the call, so this reaches whoever holds it now, including
// a program that hooked it later. r is both the input and the answer.
void Pc::interrupt(uint8_t v, REGPACK &r)
{
    set_regs(r);
    enter_with_frame(vector(v), r.r_flags, true);
    get_regs(r);
}

// No flags are pushed, because the entry leaves by a far return; the flags in r afterwards are
// those the entry left behind.
void Pc::far_call(farptr entry, REGPACK &r)
{
    set_regs(r);
    enter_with_frame(entry, r.r_flags, false);
    get_regs(r);
}

// The card's interrupt as the CPU takes it: in the middle of the host's
// program, whose registers must all come back.
void Pc::hardware_interrupt(uint8_t v)
{
    // The known values go in before the run and are compared in full 32 bits after it, so a
    // handler that saves 16-bit halves and disturbs the upper ones is reported.
    for (const Idle &i : IDLE_REGS)
        write_reg(i.reg, i.value);
    write_reg(UC_X86_REG_SS, HOST_SEGMENT);
    write_reg(UC_X86_REG_ESP, IDLE_STACK);
    // The interrupted program runs with the direction flag set, as a
    // program may: an interrupt leaves it as it is, so the handler must
    // clear it before its string instructions.
    push16(FLAG_IF | FLAG_DF | 0x0002);
    // With the flags already pushed, CS and IP complete the frame that the handler's IRET takes
    // off.
    push16(HOST_SEGMENT);
    push16(SENTINEL);
    // As after a real interrupt: IF is clear, and DF is still what the interrupted program had.
    write_reg(UC_X86_REG_EFLAGS, FLAG_DF | 0x0002);
    execute(vector(v).seg, vector(v).off, Activity::CardInterrupt);
    for (const Idle &i : IDLE_REGS)
        if (reg(i.reg) != i.value)
            complain("the card's interrupt changed the interrupted program's "
                     "register " +
                     std::to_string(i.reg));
    if (reg(UC_X86_REG_SS) != HOST_SEGMENT || reg(UC_X86_REG_ESP) != IDLE_STACK)
        complain("the card's interrupt moved the interrupted program's stack");
    // The IRET must restore the pushed flags, in which both IF and DF were set.
    if ((reg(UC_X86_REG_FLAGS) & FLAG_IF) == 0)
        complain("the card's interrupt came back with interrupts disabled");
    if ((reg(UC_X86_REG_FLAGS) & FLAG_DF) == 0)
        complain(
            "the card's interrupt came back with the direction flag cleared");
}

void Pc::set_x87(bool present)
{
    // The old pair goes first, so that repeated calls do not stack hooks. The two belong together:
    // the code hook notes whether an escape instruction is about to run, and the write hook saves
    // the bytes it will overwrite.
    for (size_t *h : {&no_x87_hook_, &no_x87_write_hook_}) {
        if (*h) {
            uc_hook_del(uc_, *h);
            *h = 0;
        }
    }
    if (!present) {
        uc_hook h;
        uc_hook_add(uc_, &h, UC_HOOK_CODE, (void *)on_no_x87, this, 1, 0);
        no_x87_hook_ = h;
        uc_hook_add(uc_, &h, UC_HOOK_MEM_WRITE, (void *)on_no_x87_write, this,
                    1, 0);
        no_x87_write_hook_ = h;
    }
}

// Without a coprocessor nothing answers an escape instruction (D8h-DFh
// after any prefixes): what one stores to memory is put back before the
// next instruction runs.  (The emulator itself has an x87 and cannot be
// told to skip an instruction from its code hook.)
void Pc::on_no_x87(uc_struct *, uint64_t address, uint32_t, void *self)
{
    Pc *pc = (Pc *)self;
    // Whatever the previous instruction stored, if it was an escape, is undone here, before the
    // current instruction can read it.
    for (const std::pair<uint32_t, uint8_t> &w : pc->undo_)
        pc->pokeb(w.first, w.second);
    pc->undo_.clear();
    uint32_t a = (uint32_t)address;
    uint8_t op = pc->peekb(a);
    // Operand-size, address-size, segment, lock-free repeat prefixes may stand before the opcode,
    // so they are stepped over first.
    while (op == 0x66 || op == 0x67 || op == 0x26 || op == 0x2E || op == 0x36 ||
           op == 0x3E || op == 0x64 || op == 0x65 || op == 0xF2 || op == 0xF3)
        op = pc->peekb(++a);
    pc->in_escape_ = op >= 0xD8 && op <= 0xDF;
}

bool Pc::on_no_x87_write(uc_struct *, int, uint64_t address, int size, int64_t,
                         void *self)
{
    Pc *pc = (Pc *)self;
    // The hook runs before the store takes effect, so peekb still finds the old bytes.
    if (pc->in_escape_)
        for (int k = 0; k < size; k++)
            pc->undo_.push_back(
                {(uint32_t)address + k, pc->peekb((uint32_t)address + k)});
    return true;
}

// Replaces the present hook; an empty one merely removes it. The cache is dropped in either case,
// over the range 0 to 10FFFFh, which covers the highest real-mode address, FFFF:FFFF = 10FFEFh.
void Pc::set_code_hook(CodeHook hook)
{
    if (code_hook_) {
        uc_hook_del(uc_, code_hook_);
        code_hook_ = 0;
    }
    code_cb_ = hook;
    if (hook) {
        uc_hook h;
        uc_hook_add(uc_, &h, UC_HOOK_CODE, (void *)on_code, this, 1, 0);
        code_hook_ = h;
    }
    // Code already translated carries the hooks that were there when it
    // was: without this, whatever the start-up ran before the hook was set
    // (the install's card checks read the mixer, say) would run uncounted.
    uc_ctl_remove_cache(uc_, 0, 0x110000);
}

void Pc::on_code(uc_struct *, uint64_t address, uint32_t size, void *self)
{
    // The activity goes along, so that the receiver can tell the code of a host call, of the
    // card's interrupt and of a program run apart.
    Pc *pc = (Pc *)self;
    pc->code_cb_(pc->activity_, (uint32_t)address, size);
}

// The runaway guard: counted per translated block of code, which costs far
// less than counting instructions.
void Pc::on_block(uc_struct *uc, uint64_t, uint32_t, void *self)
{
    Pc *pc = (Pc *)self;
    // blocks_run_ starts at zero in execute, so the limit holds for a whole run, including the
    // card interrupts taken within it.
    if (++pc->blocks_run_ > pc->guard_blocks) {
        pc->runaway_ = true;
        uc_emu_stop(uc);
    }
    // A card interrupt raised by the running program (a test command) is
    // taken between blocks of code, once the line is open and IF set.
    if (pc->interrupt_due_ && pc->line_open() &&
        (pc->reg(UC_X86_REG_EFLAGS) & FLAG_IF)) {
        // The flag tells execute that this stop is a pause for the interrupt and not the end of
        // the run.
        pc->interrupt_stop_ = true;
        uc_emu_stop(uc);
    }
}

// The processor's entry into the card's handler in the middle of the
// running code: FLAGS, CS and IP pushed on its stack, IF and TF cleared.
void Pc::take_card_interrupt()
{
    // One request gives one entry. The pending flag of the transfer stays set until the handler
    // reads the card's acknowledge port.
    interrupt_due_ = false;
    uint16_t flags = (uint16_t)reg(UC_X86_REG_EFLAGS);
    // FLAGS first, then CS, then IP: the reverse of the order in which IRET takes them.
    push16(flags);
    push16((uint16_t)reg(UC_X86_REG_CS));
    push16((uint16_t)reg(UC_X86_REG_IP));
    write_reg(UC_X86_REG_EFLAGS, flags & (uint16_t) ~(FLAG_IF | FLAG_TF));
    farptr v = vector(card_vector());
    write_reg(UC_X86_REG_CS, v.seg);
    write_reg(UC_X86_REG_EIP, v.off);
}

// Interrupt instructions in the running code end up here and are not sent through the vector
// table. DOS calls are therefore answered by dos_call whatever vector 21h holds.
void Pc::on_interrupt(uc_struct *uc, uint32_t number, void *self)
{
    Pc *pc = (Pc *)self;
    uint16_t cs = (uint16_t)pc->reg(UC_X86_REG_CS);
    uint16_t ip = (uint16_t)pc->reg(UC_X86_REG_IP);
    // IP already stands behind the two-byte INT, hence SENTINEL + 2. An INT FEh anywhere else
    // falls through to the complaint.
    if (number == END_OF_RUN && cs == HOST_SEGMENT && ip == SENTINEL + 2) {
        if (pc->end_of_run_)
            *pc->end_of_run_ = true;
        uc_emu_stop(uc);
    } else if (number == 0x21) {
        pc->dos_call();
    } else if (number == 0x20) {  // INT 20h: the end of a .COM
        pc->outcome_.exited = true;
        pc->outcome_.code = 0;
        pc->stopped_by_dos_ = true;
        uc_emu_stop(uc);
    } else {
        pc->complain("INT " + hex(number) + " at " + hex(cs, 4) + ":" +
                     hex(ip, 4) + ", which this PC does not serve");
        // Numbers from 20h up are reported and the program goes on behind the instruction; lower
        // ones end the run, with neither exited nor resident set.
        if (number < 0x20) {  // a CPU exception: no way on
            pc->stopped_by_dos_ = true;
            uc_emu_stop(uc);
        }
    }
}

// --- DOS -------------------------------------------------------------------------

void Pc::set_carry(bool on)
{
    // Changes the live flags, because the emulated DOS call pushed no frame from which an IRET
    // would restore them.
    uint32_t f = reg(UC_X86_REG_EFLAGS);
    write_reg(UC_X86_REG_EFLAGS, on ? (f | FLAG_CF) : (f & ~FLAG_CF));
}

// 'M' marks a memory control block with another behind it, 'Z' the last of the chain. The walks
// over the chain stop at anything else.
bool Pc::mcb_valid(uint16_t mcb) const
{
    uint8_t t = peekb(mcb * 16u);
    return t == 'M' || t == 'Z';
}

// A control block takes the paragraph before its memory: the type at byte 0, the owner's segment
// in the word at 1, the size in paragraphs in the word at 3. Hence the segment minus one here.
uint16_t Pc::block_paragraphs(uint16_t segment) const
{
    return peekw((segment - 1u) * 16 + 3);
}

// An owner of 0 means that the block is free.
bool Pc::block_allocated(uint16_t segment) const
{
    return mcb_valid((uint16_t)(segment - 1)) &&
           peekw((segment - 1u) * 16 + 1) != 0;
}

// Joins every free block with the free blocks behind it.
static void merge_free(Pc &pc, uint16_t first)
{
    uint16_t m = first;
    // Needs an intact chain that ends in 'Z', since that type is the sole way out of the loop.
    for (;;) {
        uint32_t a = m * 16u;
        uint8_t type = pc.peekb(a);
        uint16_t size = pc.peekw(a + 3);
        if (type == 'Z')
            return;
        uint16_t next = (uint16_t)(m + 1 + size);
        uint32_t b = next * 16u;
        // The swallowed control block becomes memory too: free blocks of 10 and 5 paragraphs join
        // to 10 + 1 + 5 = 16. Taking over the second block's type keeps the end of the chain
        // marked, and staying at m lets one block swallow several.
        if (pc.peekw(a + 1) == 0 && pc.peekw(b + 1) == 0) {
            pc.pokeb(a, pc.peekb(b));
            pc.pokew(a + 3, (uint16_t)(size + 1 + pc.peekw(b + 3)));
            continue;
        }
        m = next;
    }
}

// Measures single blocks without joining neighbours, and gives 0 when nothing is free.
uint16_t Pc::largest_free() const
{
    uint16_t best = 0;
    for (uint16_t m = first_mcb_; mcb_valid(m);) {
        uint32_t a = m * 16u;
        if (peekw(a + 1) == 0)
            best = std::max(best, peekw(a + 3));
        if (peekb(a) == 'Z')
            break;
        m = (uint16_t)(m + 1 + peekw(a + 3));
    }
    return best;
}

// Splits the block whose MCB is at `m` after `paragraphs`, the rest free.
static void split(Pc &pc, uint16_t m, uint16_t paragraphs)
{
    uint32_t a = m * 16u;
    uint16_t size = pc.peekw(a + 3);
    // An exact fit or too small a block is left whole; a new control block needs a paragraph of
    // its own.
    if (paragraphs >= size)
        return;
    // A block of 100 paragraphs split after 40 gets its new control block at m + 41, with 100 - 40
    // - 1 = 59 paragraphs behind it.
    uint16_t rest = (uint16_t)(m + 1 + paragraphs);
    uint32_t b = rest * 16u;
    // The rest inherits the type before the front part becomes 'M'. In the other order a block at
    // the end of the chain would lose its 'Z'.
    pc.pokeb(b, pc.peekb(a));
    pc.pokew(b + 1, 0);
    pc.pokew(b + 3, (uint16_t)(size - paragraphs - 1));
    pc.pokeb(a, 'M');
    pc.pokew(a + 3, paragraphs);
}

// First fit: the lowest free block that is large enough, cut to size. Returns the segment behind
// the control block; on failure it returns 0 and reports the largest free block, which success
// leaves unwritten.
uint16_t Pc::dos_alloc(uint16_t paragraphs, uint16_t owner, bool *ok,
                       uint16_t *largest)
{
    for (uint16_t m = first_mcb_; mcb_valid(m);) {
        uint32_t a = m * 16u;
        if (peekw(a + 1) == 0 && peekw(a + 3) >= paragraphs) {
            split(*this, m, paragraphs);
            pokew(a + 1, owner);
            *ok = true;
            return (uint16_t)(m + 1);
        }
        if (peekb(a) == 'Z')
            break;
        m = (uint16_t)(m + 1 + peekw(a + 3));
    }
    *ok = false;
    *largest = largest_free();
    return 0;
}

bool Pc::dos_resize(uint16_t segment, uint16_t paragraphs, uint16_t *largest)
{
    uint16_t m = (uint16_t)(segment - 1);
    if (!mcb_valid(m))
        return false;
    // Joined beforehand, so that growth has to look at just one free block behind this one.
    merge_free(*this, first_mcb_);
    uint32_t a = m * 16u;
    uint16_t size = peekw(a + 3);
    if (paragraphs <= size) {
        // The paragraphs given up become a free block, which the second merge joins with free
        // memory behind it.
        split(*this, m, paragraphs);
        merge_free(*this, first_mcb_);
        return true;
    }
    // Growing: only into a free block right behind it.
    uint16_t avail = size;
    // A block of type 'Z' has no neighbour, so its own size is the limit.
    if (peekb(a) == 'M') {
        uint32_t b = (m + 1u + size) * 16;
        if (peekw(b + 1) == 0)
            avail = (uint16_t)(size + 1 + peekw(b + 3));
    }
    // With 20 paragraphs of its own and a free block of 9 behind it, a block can grow to 20 + 1 +
    // 9 = 30. A larger request changes no size and reports that limit.
    if (paragraphs > avail) {
        *largest = avail;
        return false;
    }
    uint32_t b = (m + 1u + size) * 16;
    // Takes in the whole free block first, with its type, and then splits off what was not asked
    // for.
    pokeb(a, peekb(b));
    pokew(a + 3, avail);
    split(*this, m, paragraphs);
    return true;
}

// Takes the segment of the block's memory, not of its control block. A block that is already free
// is refused, so freeing twice fails.
bool Pc::dos_free(uint16_t segment)
{
    uint16_t m = (uint16_t)(segment - 1);
    if (!block_allocated(segment))
        return false;
    pokew(m * 16u + 1, 0);
    merge_free(*this, first_mcb_);
    return true;
}

// Answers INT 21h, with the function in AH, directly in the emulated registers. Functions that end
// the program set stopped_by_dos_ before stopping the emulator, which execute takes as a proper
// end of the run.
void Pc::dos_call()
{
    uint16_t ax = (uint16_t)reg(UC_X86_REG_AX);
    uint8_t ah = (uint8_t)(ax >> 8), al = (uint8_t)ax;
    uint16_t bx = (uint16_t)reg(UC_X86_REG_BX),
             cx = (uint16_t)reg(UC_X86_REG_CX);
    uint16_t dx = (uint16_t)reg(UC_X86_REG_DX);
    uint32_t ds = reg(UC_X86_REG_DS) * 16u, es_seg = reg(UC_X86_REG_ES);
    switch (ah) {
    case 0x02:
        console_ += (char)(dx & 0xFF);
        break;
    case 0x09:
        // The text ends at '$'. The offset wraps within the data segment, and k stops a text
        // without an end mark after 64 KB.
        for (uint16_t k = 0;
             peekb(ds + (uint16_t)(dx + k)) != '$' && k < 0xFFFF; k++)
            console_ += (char)peekb(ds + (uint16_t)(dx + k));
        break;
    case 0x40:
        // Handles 1 and 2 are standard output and standard error; both land in console_. AX
        // answers the number of bytes written, or error 6 for another handle.
        if (bx == 1 || bx == 2) {
            for (uint16_t k = 0; k < cx; k++)
                console_ += (char)peekb(ds + (uint16_t)(dx + k));
            write_reg(UC_X86_REG_AX, cx);
            set_carry(false);
        } else {
            complain("DOS 40h on handle " + std::to_string(bx));
            write_reg(UC_X86_REG_AX, 6);
            set_carry(true);
        }
        break;
    case 0x25:
        // Offset from DX, segment from DS, into the table in emulated memory that interrupt and
        // the card's delivery read.
        pokew(al * 4u, dx);
        pokew(al * 4u + 2, (uint16_t)reg(UC_X86_REG_DS));
        break;
    case 0x35:
        write_reg(UC_X86_REG_BX, peekw(al * 4u));
        write_reg(UC_X86_REG_ES, peekw(al * 4u + 2));
        break;
    case 0x30:
        write_reg(UC_X86_REG_AX, 0x0005);  // DOS 5.0
        break;
    case 0x62:
        write_reg(UC_X86_REG_BX, psp_);
        break;
    case 0x52:
        // The list of lists, as far as a program reads it: the first memory
        // control block's segment in the word before ES:BX (kept in the
        // BIOS data area's spare bytes at 4F0h).
        pokew(0x4F0, first_mcb_);
        // ES:BX = 004F:0002 is linear 4F2h, so the word before it is the one at 4F0h just written.
        write_reg(UC_X86_REG_ES, 0x004F);
        write_reg(UC_X86_REG_BX, 0x0002);
        break;
    case 0x31: {
        uint16_t largest;
        // Resizes the block at the PSP alone. The environment is a block of its own and stays
        // allocated until somebody frees it.
        if (!dos_resize(psp_, dx, &largest))
            complain("DOS 31h could not keep " + std::to_string(dx) +
                     " paragraphs");
        outcome_.resident = true;
        outcome_.code = al;
        outcome_.kept_paragraphs = dx;
        stopped_by_dos_ = true;
        uc_emu_stop(uc_);
        break;
    }
    case 0x4C:
        outcome_.exited = true;
        outcome_.code = al;
        // DOS frees what the program owns.
        for (uint16_t m = first_mcb_; mcb_valid(m);) {
            uint32_t a = m * 16u;
            // The environment's control block names the PSP as its owner too, so it is freed along
            // with the program.
            if (peekw(a + 1) == psp_)
                pokew(a + 1, 0);
            if (peekb(a) == 'Z')
                break;
            m = (uint16_t)(m + 1 + peekw(a + 3));
        }
        // Merged after the walk, so that the freed neighbours form one block again.
        merge_free(*this, first_mcb_);
        stopped_by_dos_ = true;
        uc_emu_stop(uc_);
        break;
    case 0x48: {
        bool ok;
        uint16_t largest = 0;
        uint16_t seg = dos_alloc(bx, psp_, &ok, &largest);
        if (ok) {
            write_reg(UC_X86_REG_AX, seg);
        } else {
            // Error 8 is insufficient memory; BX then tells the largest block that could be had.
            write_reg(UC_X86_REG_AX, 8);
            write_reg(UC_X86_REG_BX, largest);
        }
        set_carry(!ok);
        break;
    }
    case 0x49:
        if (dos_free((uint16_t)es_seg)) {
            set_carry(false);
        } else {
            complain("DOS 49h on segment " + hex(es_seg, 4) +
                     ", which is no memory block");
            // Error 9 is an invalid memory block address.
            write_reg(UC_X86_REG_AX, 9);
            set_carry(true);
        }
        break;
    case 0x4A: {
        uint16_t largest = 0;
        // ES names the block and BX the new size. On failure BX answers the size the block could
        // grow to.
        if (dos_resize((uint16_t)es_seg, bx, &largest)) {
            set_carry(false);
        } else {
            write_reg(UC_X86_REG_AX, 8);
            write_reg(UC_X86_REG_BX, largest);
            set_carry(true);
        }
        break;
    }
    default:
        complain("DOS function " + hex(ah) + ", which this PC does not serve");
        set_carry(true);
        break;
    }
}

Pc::Outcome Pc::run_program(const std::vector<uint8_t> &com, uint16_t psp,
                            const std::string &tail,
                            const std::vector<std::string> &environment,
                            const std::string &path)
{
    // At most FE00h bytes: loaded at 100h they end at FF00h, which leaves the top 100h bytes of
    // the segment to the stack.
    if (com.size() > 0xFF00 - 0x100)
        throw std::runtime_error("program too large for a .COM");
    // The tail starts at 81h, so 126 characters put the closing carriage return at FFh, the last
    // byte of the PSP.
    if (tail.size() > 126)
        throw std::runtime_error("command tail too long");
    std::vector<uint8_t> env;
    for (const std::string &s : environment) {
        env.insert(env.end(), s.begin(), s.end());
        env.push_back(0);
    }
    // A second zero behind the last string ends the list; then come a count word and the path.
    env.push_back(0);
    env.push_back(1);  // one string follows: the program's path
    env.push_back(0);
    env.insert(env.end(), path.begin(), path.end());
    env.push_back(0);
    // Rounded up to whole paragraphs: 33 bytes take (33 + 15) / 16 = 3.
    uint16_t env_paras = (uint16_t)((env.size() + 15) / 16);
    // Built downwards from the PSP, with one paragraph for each control block. For a PSP at 0800h
    // and 3 paragraphs of environment, the environment lies at 07FCh and its control block at
    // 07FBh; 07FBh + 1 + 3 = 07FFh is then the program's control block.
    uint16_t env_seg = (uint16_t)(psp - 1 - env_paras);
    first_mcb_ = (uint16_t)(env_seg - 1);

    uint32_t a = first_mcb_ * 16u;
    pokeb(a, 'M');
    pokew(a + 1, psp);
    pokew(a + 3, env_paras);
    for (size_t k = 0; k < env.size(); k++)
        pokeb(env_seg * 16u + k, env[k]);
    uint32_t b = (psp - 1u) * 16;
    pokeb(b, 'Z');
    pokew(b + 1, psp);
    // The program's block is the last of the chain and gets all memory up to MEMORY_TOP, so a
    // program must shrink it before it can allocate more.
    pokew(b + 3, (uint16_t)(MEMORY_TOP - psp));

    uint32_t p = psp * 16u;
    memset(mem_.get() + p, 0, 0x100);
    // CD 20 is INT 20h, which ends a program that returns to offset 0 of its PSP.
    pokeb(p, 0xCD);
    pokeb(p + 1, 0x20);
    pokew(p + 2, MEMORY_TOP);
    // The environment's segment, which the driver's removal reads from here to free that block.
    pokew(p + 0x2C, env_seg);
    // The length byte does not count the carriage return.
    pokeb(p + 0x80, (uint8_t)tail.size());
    for (size_t k = 0; k < tail.size(); k++)
        pokeb(p + 0x81 + k, (uint8_t)tail[k]);
    pokeb(p + 0x81 + tail.size(), '\r');
    memcpy(mem_.get() + p + 0x100, com.data(), com.size());

    psp_ = psp;
    // Cleared before the run, because dos_call and on_interrupt fill it in while the program
    // executes.
    outcome_ = Outcome();
    for (int r :
         {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX,
          UC_X86_REG_ESI, UC_X86_REG_EDI, UC_X86_REG_EBP})
        write_reg(r, 0);
    // A .COM program starts with its segment registers on the PSP and its stack at the top of the
    // same segment.
    for (int r : {UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS, UC_X86_REG_FS,
                  UC_X86_REG_GS})
        write_reg(r, psp);
    write_reg(UC_X86_REG_ESP, 0xFFFE);
    pokew(p + 0xFFFE, 0);  // a RET leads to PSP:0, INT 20h
    write_reg(UC_X86_REG_EFLAGS, FLAG_IF | 0x0002);
    execute(psp, 0x100, Activity::Program);
    // This happens when a low-numbered interrupt stopped the run, which leaves both flags unset.
    if (!outcome_.resident && !outcome_.exited)
        complain("the program ended neither by DOS 31h nor 4Ch");
    return outcome_;
}

// --- ports -----------------------------------------------------------------------

uint32_t Pc::on_in(uc_struct *, uint32_t port, int size, void *self)
{
    Pc *pc = (Pc *)self;
    uint32_t v = 0;
    // A wider access becomes byte accesses to consecutive ports, low byte first. A word read at
    // port 40h, for example, reads 40h and then 41h.
    for (int k = 0; k < size; k++)
        v |= (uint32_t)pc->port_in((uint16_t)(port + k)) << (8 * k);
    return v;
}

void Pc::on_out(uc_struct *, uint32_t port, int size, uint32_t value,
                void *self)
{
    Pc *pc = (Pc *)self;
    // Split like a read: the low byte goes to the port named, the next byte to the port after it.
    for (int k = 0; k < size; k++)
        pc->port_out((uint16_t)(port + k), (uint8_t)(value >> (8 * k)));
}

// Maps the eight ports of a serial adapter at 3F8h or 2F8h to index 0 or 1, and other ports to -1.
static int serial_index(uint16_t port)
{
    if (port >= 0x3F8 && port <= 0x3FF)
        return 0;
    if (port >= 0x2F8 && port <= 0x2FF)
        return 1;
    return -1;
}

uint8_t Pc::port_in(uint16_t port)
{
    uint8_t v = 0xFF;
    // The card and the DMA controllers are asked first; they return false for a port that is not
    // theirs, and what nobody claims reads as FFh with a complaint.
    if (dsp_in(port, &v) || dma_in(port, &v))
        return v;
    switch (port) {
    case 0x21:
        return pic_[0].mask;
    case 0xA1:
        return pic_[1].mask;
    case 0x20:
    case 0xA0:
        return 0;
    case 0x40: {
        // The latched count comes out in two reads, low byte first. The toggle picks the half, and
        // a new latch command sets it back to the low one.
        uint8_t b = latch_high_ ? (uint8_t)(latched_ >> 8) : (uint8_t)latched_;
        latch_high_ = !latch_high_;
        return b;
    }
    }
    int s = serial_index(port);
    if (s >= 0)
        return serial_regs_[s][port & 7];
    complain("read of port " + hex(port, 3) + ", where nothing answers");
    return 0xFF;
}

void Pc::port_out(uint16_t port, uint8_t value)
{
    if (dsp_out(port, value) || dma_out(port, value))
        return;
    switch (port) {
    case 0x21:
        pic_[0].mask = value;
        return;
    case 0xA1:
        pic_[1].mask = value;
        return;
    case 0x20:
    case 0xA0:
        // Counted per controller, for card_block to check that the handler ended its interrupt.
        // The value 20h is the non-specific end of interrupt.
        if (value == 0x20)
            pic_[port == 0xA0].eois++;
        else
            complain("PIC command " + hex(value) + " at port " + hex(port));
        return;
    case 0x43:
        // A latch command; time passes between two reads of the timer.  The
        // BIOS's square-wave mode steps the count by two per input clock.
        clocks_ += 16;
        // The timer counts down: each latch command takes 32 off the count, for instance from
        // FFE0h to FFC0h, so a loop that waits for time to pass gets on.
        latched_ = (uint16_t)(0 - 2 * clocks_);
        latch_high_ = false;
        return;
    }
    int s = serial_index(port);
    if (s >= 0) {
        serial_regs_[s][port & 7] = value;
        // Register 4 is the modem control register, kept apart so that modem_control can report
        // its last written value.
        if ((port & 7) == 4)
            mcr_[s] = value;
        return;
    }
    complain("write of " + hex(value) + " to port " + hex(port, 3) +
             ", where nothing listens");
}

uint8_t Pc::modem_control(uint16_t serial_base) const
{
    int s = serial_index(serial_base);
    return s < 0 ? 0xFF : mcr_[s];
}

// --- the Sound Blaster ---------------------------------------------------------

bool Pc::dsp_in(uint16_t port, uint8_t *v)
{
    // False means that the port lies outside the card's sixteen, or that no card is present, and
    // the caller looks further.
    uint16_t base = card_.base;
    if (!card_.present || port < base || port > base + 0x0F)
        return false;
    switch (port - base) {
    case 0x04:
        *v = mixer_index_;
        return true;
    case 0x05:
        // Mixer registers 80h to 82h are worked out from the card's settings and pending
        // interrupts instead of from mixer_: 82h is the interrupt status, 80h the IRQ and 81h the
        // DMA channels as one bit each. Channel 1 with channel 5, for example, reads 22h.
        if (mixer_index_ == 0x82)
            *v = (uint8_t)((pending8_ ? 1 : 0) | (pending16_ ? 2 : 0));
        else if (mixer_index_ == 0x80)
            *v = card_.irq == 2 || card_.irq == 9 ? 1
                 : card_.irq == 5                 ? 2
                 : card_.irq == 7                 ? 4
                 : card_.irq == 10                ? 8
                                                  : 0;
        else if (mixer_index_ == 0x81)
            *v = (uint8_t)((card_.dma8 < 4 ? 1 << card_.dma8 : 0) |
                           (card_.dma16 < 8 ? 1 << card_.dma16 : 0));
        else
            *v = mixer_[mixer_index_];
        return true;
    case 0x0A:
        // Once the answers are used up, the last byte read is repeated.
        if (dsp_out_next_ < dsp_out_.size())
            dsp_last_read_ = dsp_out_[dsp_out_next_++];
        *v = dsp_last_read_;
        return true;
    case 0x0C:
        // Ready for a byte; busy throughout a high-speed transfer.
        *v = highspeed_ ? 0xFF : 0x7F;
        return true;
    case 0x0E:
        *v = dsp_out_next_ < dsp_out_.size() ? 0xFF : 0x7F;
        // Reading this port acknowledges the 8-bit interrupt. A delivery still due remains so only
        // if the 16-bit side is pending as well.
        pending8_ = false;
        interrupt_due_ = interrupt_due_ && pending16_;
        return true;
    case 0x0F:
        *v = 0xFF;
        // The acknowledge of the 16-bit interrupt, the counterpart of port 0Eh.
        pending16_ = false;
        interrupt_due_ = interrupt_due_ && pending8_;
        return true;
    }
    complain("read of the card's port " + hex(port, 3));
    *v = 0xFF;
    return true;
}

bool Pc::dsp_out(uint16_t port, uint8_t v)
{
    uint16_t base = card_.base;
    if (!card_.present || port < base || port > base + 0x0F)
        return false;
    switch (port - base) {
    case 0x04:
        mixer_index_ = v;
        return true;
    case 0x05:
        mixer_[mixer_index_] = v;
        return true;
    case 0x06:
        // The reset happens when a 1 is followed by a 0, not on the 1 itself. It drops both
        // transfers, a half-received command and unread answers, then queues AAh as the sign of
        // readiness.
        if (v & 1) {
            reset_high_ = true;
        } else if (reset_high_) {
            reset_high_ = false;
            t8_ = Transfer();
            t16_ = Transfer();
            highspeed_ = false;
            pending8_ = pending16_ = false;
            dsp_cmd_.clear();
            dsp_out_.assign(1, 0xAA);
            dsp_out_next_ = 0;
        }
        return true;
    case 0x0C:
        // Recorded before the check, so bytes sent during a high-speed transfer are listed too.
        dsp_bytes_.push_back(v);
        // A high-speed transfer ends only with a reset; until then the DSP
        // ignores whatever it is sent.
        if (highspeed_)
            complain("DSP byte " + hex(v) + " during a high-speed transfer");
        else
            dsp_command(v);
        return true;
    }
    complain("write of " + hex(v) + " to the card's port " + hex(port, 3));
    return true;
}

// Collects a command byte by byte and carries it out once its parameters are complete. The first
// switch sets how many parameters follow, or -1 when this DSP version lacks the command; the
// second one acts.
void Pc::dsp_command(uint8_t byte)
{
    dsp_cmd_.push_back(byte);
    uint8_t c = dsp_cmd_[0];
    bool sb16 = card_.dsp_major >= 4;
    int need;
    switch (c) {
    case 0xE1:
    case 0xD0:
    case 0xD1:
    case 0xD3:
    case 0xD4:
    case 0xDA:
    case 0xF2:
        need = 0;
        break;
    case 0xF3:
        need = sb16 ? 0 : -1;
        break;
    case 0x40:
        need = 1;
        break;
    case 0x14:
        need = 2;
        break;
    case 0x48:
        need = card_.dsp_major >= 2 ? 2 : -1;
        break;
    case 0x1C:
    case 0x2C:
        need = card_.dsp_major >= 2 ? 0 : -1;
        break;
    case 0x90:
    case 0x98:
        // The version as one number: DSP 2.01 gives 201 and has the high-speed commands, DSP 2.00
        // gives 200 and has not.
        need = card_.dsp_major * 100 + card_.dsp_minor >= 201 ? 0 : -1;
        break;
    case 0x41:
    case 0x42:
        need = sb16 ? 2 : -1;
        break;
    case 0xD5:
    case 0xD6:
    case 0xD9:
        need = sb16 ? 0 : -1;
        break;
    default:
        // The Bxh and Cxh families take a mode byte and a two-byte length; an odd command byte is
        // not accepted.
        if ((c & 0xF0) == 0xB0 || (c & 0xF0) == 0xC0)
            need = sb16 && (c & 1) == 0 ? 3 : -1;
        else
            need = -1;
    }
    if (need < 0) {
        complain("DSP command " + hex(c) + ", which a DSP " +
                 std::to_string(card_.dsp_major) + "." +
                 std::to_string(card_.dsp_minor) + " lacks");
        dsp_cmd_.clear();
        return;
    }
    // The bytes so far stay in dsp_cmd_, and the next one comes back through the switch above.
    if ((int)dsp_cmd_.size() < need + 1)
        return;
    std::vector<uint8_t> a(dsp_cmd_.begin() + 1, dsp_cmd_.end());
    // Emptied before the command acts, so the next byte starts a new one whichever return is taken
    // below.
    dsp_cmd_.clear();
    switch (c) {
    case 0xE1:
        dsp_out_.assign({card_.dsp_major, card_.dsp_minor});
        dsp_out_next_ = 0;
        return;
    case 0xD0:
        // A halted transfer keeps its settings, so D4h can resume it; DAh ends it instead.
        t8_.halted = true;
        return;
    case 0xD4:
        t8_.halted = false;
        return;
    case 0xD5:
        t16_.halted = true;
        return;
    case 0xD6:
        t16_.halted = false;
        return;
    case 0xDA:
        t8_.active = false;
        return;  // ends after the block; halted anyway
    case 0xD9:
        t16_.active = false;
        return;
    case 0xD1:
        speaker_ = true;
        return;
    case 0xD3:
        speaker_ = false;
        return;
    // The rate commands have no effect beyond being accepted, since blocks move when card_block is
    // called and not by the clock.
    case 0x40:
    case 0x41:
    case 0x42:
        return;
    case 0x48:
        // The length minus one, low byte first, kept for the transfer commands that carry no
        // length of their own.
        old_block_ = (uint16_t)(a[0] | a[1] << 8);
        return;
    case 0x1C:
    case 0x2C:
    case 0x90:
    case 0x98:
        t8_ = Transfer();
        t8_.active = true;
        t8_.input = c == 0x2C || c == 0x98;
        t8_.auto_init = true;
        // A stored length of 1FFh makes blocks of 512 samples.
        t8_.block = old_block_ + 1u;
        // Before DSP 4.00, 90h and 98h are the high-speed transfers.
        highspeed_ = (c & 0xF0) == 0x90 && card_.dsp_major < 4;
        return;
    case 0x14:
        // The parameters are the length minus one; the transfer runs at once and leaves t8_ as it
        // was.
        single_cycle_output(false, (uint32_t)(a[0] | a[1] << 8) + 1);
        return;
    case 0xF2:
        raise_card_interrupt(false);
        return;
    case 0xF3:
        raise_card_interrupt(true);
        return;
    }
    // With bits 2 and 3 both clear (C0h or B0h, say) this is a single-cycle output, which is
    // finished here and does not become a running transfer.
    if ((c & 0x04) == 0 && (c & 0x08) == 0) {
        single_cycle_output((c & 0xF0) == 0xB0,
                            (uint32_t)(a[1] | a[2] << 8) + 1);
        return;
    }
    // Bxh (16-bit) and Cxh (8-bit): bit 3 input, bit 2 auto-initialise; the
    // mode byte's bit 4 signed; then the length minus one.
    Transfer &t = (c & 0xF0) == 0xB0 ? t16_ : t8_;
    t = Transfer();
    t.active = true;
    // For example, C6h starts an 8-bit auto-initialised output and CEh the same as input; B6h and
    // BEh are their 16-bit counterparts.
    t.input = (c & 0x08) != 0;
    t.auto_init = (c & 0x04) != 0;
    t.is_signed = (a[0] & 0x10) != 0;
    t.block = (uint32_t)(a[1] | a[2] << 8) + 1;
    if ((c & 0xF0) == 0xB0 && !t.is_signed)
        complain("16-bit transfer of unsigned samples");
    if ((c & 0xF0) == 0xC0 && t.is_signed)
        complain("8-bit transfer of signed samples");
}

// The interrupt of a finished block or of a test command: pending until the
// driver acknowledges it, delivered once the line is open and IF set.
void Pc::raise_card_interrupt(bool wide)
{
    bool &pending = wide ? pending16_ : pending8_;
    // While an interrupt is still unacknowledged, another one of the same width adds no second
    // delivery.
    if (!pending)
        interrupt_due_ = true;
    pending = true;
}

// A single-cycle output, run at once: the channel's count ends at FFFFh and
// the channel masks itself, as the 8237 does at terminal count; then the
// card's block interrupt.
void Pc::single_cycle_output(bool wide, uint32_t samples)
{
    int channel = wide ? card_.dma16 : card_.dma8;
    Channel &c = ch_[channel];
    uint8_t dir = (uint8_t)(c.mode >> 2 & 3);
    // In the channel's mode byte, bits 0-1 name the channel within its controller, bits 2-3 the
    // direction, where 2 reads memory, and bit 4 auto-initialisation, which must be off here.
    if (!c.programmed || c.masked || (channel & 3) != (c.mode & 3) ||
        dir != 2 || (c.mode & 0x10) != 0) {
        complain("the card's DMA channel " + std::to_string(channel) +
                 " is not set up for a single-cycle output");
        return;
    }
    // The count holds the length minus one, so the channel supplies base_count + 1 samples at
    // most.
    if (samples > c.base_count + 1u)
        samples = c.base_count + 1u;
    c.position += samples;
    if (c.position >= c.base_count + 1u) {
        c.ended = true;
        c.masked = true;
    }
    raise_card_interrupt(wide);
}

// --- DMA, PIC -----------------------------------------------------------------

bool Pc::dma_in(uint16_t port, uint8_t *v)
{
    // The count registers read back, through the flip-flop.
    int first = port <= 0x07 ? 0 : 4;
    // Each channel has an address and a count register, two ports per channel on the first
    // controller; the second one's ports are two apart. Port 03h is register 3, the count of
    // channel 1, and port C6h is register 3 of the second controller, the count of channel 5.
    unsigned reg = port <= 0x07 ? port : (unsigned)(port - 0xC0) / 2;
    if ((port <= 0x07 || (port >= 0xC0 && port <= 0xCF && (port & 1) == 0)) &&
        reg % 2 == 1) {
        const Channel &c = ch_[first + reg / 2];
        // What remains, minus one: for a base count of 0FFFh it reads 0FFFh at position 0 and 0 at
        // position 0FFFh. The sum is formed with 1u so that a count of FFFFh gives 65536 and not
        // 0.
        uint16_t count =
            c.ended
                ? 0xFFFF
                : (uint16_t)(c.base_count - c.position % (c.base_count + 1u));
        // The flip-flop is shared by the four channels of a controller and by reads and writes, so
        // a lone byte access shifts the halves of the next one.
        bool &ff = flipflop_[first / 4];
        *v = ff ? (uint8_t)(count >> 8) : (uint8_t)count;
        ff = !ff;
        return true;
    }
    if (port <= 0x0F || (port >= 0xC0 && port <= 0xDF) ||
        std::find(PAGE_PORT, PAGE_PORT + 8, port) != PAGE_PORT + 8) {
        complain("read of DMA port " + hex(port));
        *v = 0xFF;
        return true;
    }
    return false;
}

bool Pc::dma_out(uint16_t port, uint8_t v)
{
    // The page registers lie outside the controllers' own port ranges and do not touch the
    // flip-flop.
    for (int ch = 0; ch < 8; ch++)
        if (PAGE_PORT[ch] == port) {
            ch_[ch].page = v;
            return true;
        }
    int first;     // first channel of the controller
    unsigned reg;  // register number 0..15
    if (port <= 0x0F) {
        first = 0;
        reg = port;
    } else if (port >= 0xC0 && port <= 0xDF && (port & 1) == 0) {
        first = 4;
        reg = (port - 0xC0) / 2;
    } else {
        return false;
    }
    bool &ff = flipflop_[first / 4];
    if (reg < 8) {
        Channel &c = ch_[first + reg / 2];
        uint16_t &w = reg % 2 == 0 ? c.base_addr : c.base_count;
        // The first byte after a cleared flip-flop is the low one, the second the high one.
        if (ff)
            w = (uint16_t)((w & 0x00FF) | v << 8);
        else
            w = (uint16_t)((w & 0xFF00) | v);
        ff = !ff;
        // Writing an address or count starts the channel over from the beginning of its region.
        c.position = 0;
        c.ended = false;
        if (reg % 2 == 1)
            c.programmed = true;
        return true;
    }
    switch (reg) {
    case 0x0A:
        // Bits 0-1 select the channel; bit 2 set masks it, clear opens it.
        ch_[first + (v & 3)].masked = (v & 4) != 0;
        return true;
    case 0x0B:
        ch_[first + (v & 3)].mode = v;
        ch_[first + (v & 3)].position = 0;
        return true;
    case 0x0C:
        // Written before an address or count, this makes sure that the low byte comes first.
        ff = false;
        return true;
    case 0x0D:
        // The master clear leaves all four channels masked, so each must be opened again before a
        // block can move.
        for (int k = 0; k < 4; k++)
            ch_[first + k].masked = true;
        ff = false;
        return true;
    case 0x0F:
        for (int k = 0; k < 4; k++)
            ch_[first + k].masked = (v >> k & 1) != 0;
        return true;
    }
    complain("write of " + hex(v) + " to DMA port " + hex(port));
    return true;
}

uint32_t Pc::dma_linear(int channel, uint32_t position) const
{
    const Channel &c = ch_[channel];
    // The address wraps in 16 bits and does not carry into the page: page 02h, base FFF0h and
    // position 20h give 020010h.
    if (channel < 4)
        return (uint32_t)c.page << 16 | (uint16_t)(c.base_addr + position);
    // The second controller counts words within a 128 KB page.
    return (uint32_t)(c.page & 0xFE) << 16 |
           (uint32_t)(uint16_t)(c.base_addr + position) << 1;
}

DmaRegion Pc::dma(int channel) const
{
    const Channel &c = ch_[channel];
    DmaRegion r;
    r.programmed = c.programmed;
    r.linear = dma_linear(channel, 0);
    // The count is in transfer units, bytes on channels 0 to 3 and words above. A count of 0FFFh
    // is 4096 bytes on channel 1 and 8192 on channel 5.
    r.bytes = (c.base_count + 1u) * (channel < 4 ? 1 : 2);
    r.mode = c.mode;
    r.masked = c.masked;
    return r;
}

uint8_t Pc::card_vector() const
{
    int irq = effective_irq();
    // IRQ 0 to 7 lead to vectors 08h to 0Fh, IRQ 8 to 15 to 70h to 77h: IRQ 5 gives 0Dh and IRQ 10
    // gives 72h.
    return (uint8_t)(irq < 8 ? 8 + irq : 0x70 + irq - 8);
}

bool Pc::line_open() const
{
    int irq = effective_irq();
    if (irq < 8)
        return (pic_[0].mask >> irq & 1) == 0;
    // A line of the second controller also passes through input 2 of the first, so both mask bits
    // must be clear.
    return (pic_[1].mask >> (irq - 8) & 1) == 0 && (pic_[0].mask & 4) == 0;
}

// --- the card's blocks ----------------------------------------------------------

void Pc::set_input(std::function<int16_t(uint64_t)> source)
{
    input_ = source;
    // Sample numbers start again from 0 with a new source.
    input_next_ = 0;
}

bool Pc::card_block()
{
    // Plays the card for one block: moves the samples through the DMA channel and then delivers
    // the interrupt. False means that no transfer ran or the channel did not fit it, and nothing
    // moved. A running 16-bit transfer goes before an 8-bit one.
    bool wide = t16_.active && !t16_.halted;
    Transfer &t = wide ? t16_ : t8_;
    if (!t.active || t.halted) {
        complain("a block was due, but no transfer runs");
        return false;
    }
    int channel = wide ? card_.dma16 : card_.dma8;
    Channel &c = ch_[channel];
    // Mode bits 2-3: 01 writes memory (input), 10 reads it (output).
    uint8_t dir = (uint8_t)(c.mode >> 2 & 3);
    // Unlike a single-cycle output, a running transfer needs bit 4, so that the channel starts
    // over by itself at the end of its region.
    if (!c.programmed || c.masked || (channel & 3) != (c.mode & 3) ||
        dir != (t.input ? 1 : 2) || (c.mode & 0x10) == 0) {
        complain("the card's DMA channel " + std::to_string(channel) +
                 " is not set up for the transfer (mode " + hex(c.mode) +
                 (c.masked ? ", masked)" : ")"));
        return false;
    }
    uint32_t length = c.base_count + 1u;
    uint32_t unit = channel < 4 ? 1 : 2;
    uint32_t first = dma_linear(channel, 0),
             last = dma_linear(channel, length - 1);
    uint32_t page = channel < 4 ? 0x10000 : 0x20000;
    if (first / page != (last + unit - 1) / page || (last + unit) % page == 0)
        complain("the DMA region crosses or touches the end of its page");
    // Noted before the position moves, so that last_block_now can find the same samples
    // afterwards.
    last_block_.channel = channel;
    last_block_.first = c.position;
    last_block_.samples = t.block;
    last_block_.linear = dma_linear(channel, c.position);
    for (uint32_t k = 0; k < t.block; k++) {
        uint32_t at = dma_linear(channel, c.position);
        if (t.input && !recording_) {
            // nothing reaches memory
        } else if (t.input) {
            int16_t s = input_ ? input_(input_next_++) : 0;
            // An 8-bit sample is the upper byte moved to unsigned form: -32768 becomes 0, 0
            // becomes 128 and 32767 becomes 255.
            if (wide)
                pokew(at, (uint16_t)s);
            else
                pokeb(at, (uint8_t)((s >> 8) + 128));
        } else {
            played_.push_back(wide ? (int16_t)peekw(at) : (int16_t)peekb(at));
        }
        // The region works as a ring: with 1024 samples and blocks of 512, successive blocks use
        // its two halves in turn. The position advances even when recording is off.
        c.position = (c.position + 1) % length;
    }
    bool &pending = wide ? pending16_ : pending8_;
    if (pending) {
        complain("a block ended while the previous block's interrupt was "
                 "unacknowledged");
        return true;
    }
    pending = true;
    // With the line masked the block has still moved, but no handler runs and the interrupt stays
    // pending.
    if (!line_open())
        return true;
    // Remembered so that the handler's own end-of-interrupt commands can be told from earlier
    // ones.
    int eois0 = pic_[0].eois, eois1 = pic_[1].eois;
    hardware_interrupt(card_vector());
    // pending refers to the member that the acknowledge port clears, so it shows what the handler
    // did.
    if (pending)
        complain(
            "the card's interrupt returned without acknowledging the card");
    // For IRQ 8 and above both controllers must have been told, because the request came through
    // both.
    if (pic_[0].eois == eois0 ||
        (effective_irq() >= 8 && pic_[1].eois == eois1))
        complain("the card's interrupt returned without end of interrupt");
    return true;
}

// Reads the block's place in memory as it is now, not as it was when the block moved, so changes
// the handler made since are seen. The channel's present address and count are used; a negative
// channel gives an empty list.
std::vector<int16_t> Pc::last_block_now() const
{
    std::vector<int16_t> s;
    if (last_block_.channel < 0)
        return s;
    uint32_t length = ch_[last_block_.channel].base_count + 1u;
    for (uint32_t k = 0; k < last_block_.samples; k++) {
        uint32_t at =
            dma_linear(last_block_.channel, (last_block_.first + k) % length);
        s.push_back(last_block_.channel < 4 ? (int16_t)peekb(at)
                                            : (int16_t)peekw(at));
    }
    return s;
}

}  // namespace image
