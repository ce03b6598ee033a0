/*
 * Prices real-mode x86 instructions for three processors as an emulated PC runs them. decode()
 * turns code bytes into a description through capstone, and price() turns that description and the
 * facts of one run into clocks. clock_meter joins the two: instruction() first closes the previous
 * instruction, whose branch outcome is now known, then opens the new one and reads its facts from
 * registers and memory before it executes. Two values pass from each closed instruction to the
 * next: the register families it wrote and the 386SX's prefetch queue. The last instruction of a
 * run stays unpriced until flush().
 */
#include "bench/image/clock_model.h"

#include <capstone/capstone.h>
#include <string.h>
#include <unicorn/unicorn.h>

#include <algorithm>
#include <stdexcept>

#include "imagepc/pc.h"

namespace clock_model {

namespace {

// Ties capstone's number for a register to Unicorn's number and to its family bit. The two
// libraries number registers independently, so an operand from capstone has to pass through this
// table before its value can be read from the PC.
struct reg_pair {
    x86_reg cs;
    int uc;
    uint16_t family;
};

const reg_pair REGS[] = {
    {X86_REG_AL, UC_X86_REG_AL, R_A},  {X86_REG_AH, UC_X86_REG_AH, R_A},
    {X86_REG_AX, UC_X86_REG_AX, R_A},  {X86_REG_EAX, UC_X86_REG_EAX, R_A},
    {X86_REG_BL, UC_X86_REG_BL, R_B},  {X86_REG_BH, UC_X86_REG_BH, R_B},
    {X86_REG_BX, UC_X86_REG_BX, R_B},  {X86_REG_EBX, UC_X86_REG_EBX, R_B},
    {X86_REG_CL, UC_X86_REG_CL, R_C},  {X86_REG_CH, UC_X86_REG_CH, R_C},
    {X86_REG_CX, UC_X86_REG_CX, R_C},  {X86_REG_ECX, UC_X86_REG_ECX, R_C},
    {X86_REG_DL, UC_X86_REG_DL, R_D},  {X86_REG_DH, UC_X86_REG_DH, R_D},
    {X86_REG_DX, UC_X86_REG_DX, R_D},  {X86_REG_EDX, UC_X86_REG_EDX, R_D},
    {X86_REG_SI, UC_X86_REG_SI, R_SI}, {X86_REG_ESI, UC_X86_REG_ESI, R_SI},
    {X86_REG_DI, UC_X86_REG_DI, R_DI}, {X86_REG_EDI, UC_X86_REG_EDI, R_DI},
    {X86_REG_BP, UC_X86_REG_BP, R_BP}, {X86_REG_EBP, UC_X86_REG_EBP, R_BP},
    {X86_REG_SP, UC_X86_REG_SP, R_SP}, {X86_REG_ESP, UC_X86_REG_ESP, R_SP},
};

// Linear search by capstone number. Segment registers, the flags and "no register" are not in the
// table and give nullptr, so callers must test the result.
const reg_pair *find_reg(unsigned r)
{
    for (const reg_pair &p : REGS)
        if (p.cs == r)
            return &p;
    return nullptr;
}

// 0 for a register outside the table, which is neutral when families are ORed together or tested
// against each other. AL and EAX both give R_A, so writing a part of a register counts as writing
// the whole.
uint16_t family(unsigned r)
{
    const reg_pair *p = find_reg(r);
    return p ? p->family : 0;
}

bool segment_reg(unsigned r)
{
    return r == X86_REG_CS || r == X86_REG_DS || r == X86_REG_ES ||
           r == X86_REG_SS || r == X86_REG_FS || r == X86_REG_GS;
}

// Far jumps and calls share a kind with the near ones; decode() tells them apart by the
// instruction id and sets far. An id not listed here becomes unknown, which price() charges
// nothing and the meter reports by its text.
kind kind_of(unsigned id)
{
    switch (id) {
    case X86_INS_MOV:
        return kind::mov;
    case X86_INS_MOVSX:
    case X86_INS_MOVZX:
        return kind::movx;
    case X86_INS_ADD:
    case X86_INS_SUB:
    case X86_INS_AND:
    case X86_INS_OR:
    case X86_INS_XOR:
    case X86_INS_ADC:
    case X86_INS_SBB:
        return kind::alu;
    case X86_INS_CMP:
    case X86_INS_TEST:
        return kind::cmp;
    case X86_INS_INC:
    case X86_INS_DEC:
    case X86_INS_NEG:
    case X86_INS_NOT:
        return kind::incdec;
    case X86_INS_LEA:
        return kind::lea;
    case X86_INS_SHL:
    case X86_INS_SAL:
    case X86_INS_SHR:
    case X86_INS_SAR:
    case X86_INS_ROL:
    case X86_INS_ROR:
        return kind::shift;
    case X86_INS_SHLD:
    case X86_INS_SHRD:
        return kind::shiftd;
    case X86_INS_MUL:
    case X86_INS_IMUL:
        return kind::mul;
    case X86_INS_DIV:
        return kind::div;
    case X86_INS_IDIV:
        return kind::idiv;
    case X86_INS_CBW:
    case X86_INS_CWDE:
        return kind::cbw;
    case X86_INS_CWD:
    case X86_INS_CDQ:
        return kind::cwd;
    case X86_INS_JAE:
    case X86_INS_JA:
    case X86_INS_JBE:
    case X86_INS_JB:
    case X86_INS_JE:
    case X86_INS_JGE:
    case X86_INS_JG:
    case X86_INS_JLE:
    case X86_INS_JL:
    case X86_INS_JNE:
    case X86_INS_JNO:
    case X86_INS_JNP:
    case X86_INS_JNS:
    case X86_INS_JO:
    case X86_INS_JP:
    case X86_INS_JS:
        return kind::jcc;
    case X86_INS_JMP:
    case X86_INS_LJMP:
        return kind::jmp;
    case X86_INS_CALL:
    case X86_INS_LCALL:
        return kind::call;
    case X86_INS_RET:
        return kind::ret;
    case X86_INS_RETF:
        return kind::retf;
    case X86_INS_LOOP:
    case X86_INS_LOOPE:
    case X86_INS_LOOPNE:
        return kind::loop;
    case X86_INS_JCXZ:
    case X86_INS_JECXZ:
        return kind::jcxz;
    case X86_INS_PUSH:
        return kind::push;
    case X86_INS_POP:
        return kind::pop;
    case X86_INS_PUSHAW:
    case X86_INS_PUSHAL:
        return kind::pusha;
    case X86_INS_POPAW:
    case X86_INS_POPAL:
        return kind::popa;
    case X86_INS_PUSHF:
    case X86_INS_PUSHFD:
        return kind::pushf;
    case X86_INS_POPF:
    case X86_INS_POPFD:
        return kind::popf;
    case X86_INS_LSS:
    case X86_INS_LDS:
    case X86_INS_LES:
    case X86_INS_LFS:
    case X86_INS_LGS:
        return kind::lss;
    case X86_INS_IRET:
    case X86_INS_IRETD:
        return kind::iret;
    case X86_INS_STOSB:
    case X86_INS_STOSW:
    case X86_INS_STOSD:
        return kind::stos;
    case X86_INS_MOVSB:
    case X86_INS_MOVSW:
    case X86_INS_MOVSD:
        return kind::movs;
    case X86_INS_LODSB:
    case X86_INS_LODSW:
    case X86_INS_LODSD:
        return kind::lods;
    case X86_INS_IN:
        return kind::in;
    case X86_INS_OUT:
        return kind::out;
    case X86_INS_CLI:
    case X86_INS_STI:
        return kind::cli_sti;
    case X86_INS_CLD:
    case X86_INS_STD:
    case X86_INS_CLC:
    case X86_INS_STC:
    case X86_INS_CMC:
        return kind::flag;
    case X86_INS_XCHG:
        return kind::xchg;
    case X86_INS_NOP:
        return kind::nop;
    case X86_INS_SETAE:
    case X86_INS_SETA:
    case X86_INS_SETBE:
    case X86_INS_SETB:
    case X86_INS_SETE:
    case X86_INS_SETGE:
    case X86_INS_SETG:
    case X86_INS_SETLE:
    case X86_INS_SETL:
    case X86_INS_SETNE:
    case X86_INS_SETNO:
    case X86_INS_SETNP:
    case X86_INS_SETNS:
    case X86_INS_SETO:
    case X86_INS_SETP:
    case X86_INS_SETS:
        return kind::setcc;
    case X86_INS_INT:
        return kind::int_n;
    case X86_INS_SAHF:
        return kind::sahf;
    case X86_INS_LAHF:
        return kind::lahf;
    default:
        return kind::unknown;
    }
}

// The kinds for which decode() accepts an F2h or F3h prefix as a repeat. Their operands are also
// kept out of the addressing penalties.
bool string_kind(kind k)
{
    return k == kind::stos || k == kind::movs || k == kind::lods;
}

// One handle, opened on the first call and shared by later ones. A failure to open throws instead
// of returning an unusable handle.
csh disassembler()
{
    static csh h = 0;
    if (!h) {
        if (cs_open(CS_ARCH_X86, CS_MODE_16, &h) != CS_ERR_OK)
            throw std::runtime_error("capstone: cannot open a 16-bit x86");
        // decode() reads the operands and encoding through the instruction's detail, which
        // capstone fills in only with this option on.
        cs_option(h, CS_OPT_DETAIL, CS_OPT_ON);
    }
    return h;
}

// The 386SX's bus cycle at one wait state (clocks per 16-bit transfer) and
// its prefetch queue (bytes).
const double SX_BUS_CYCLE = 3, SX_QUEUE = 16;

// |v| of a multiplier `width` bytes wide, signed or not.
uint32_t magnitude(int64_t v, int width, bool is_signed)
{
    // Cuts the value to the operand's width before looking at its sign bit. With width 2, -5
    // becomes FFFBh: signed, the sign bit is set and negation gives 5; unsigned, it stays 65531.
    // The signed extreme -32768 gives 32768, which still fits.
    int bits = width * 8;
    uint64_t mask = bits >= 64 ? ~0ull : (1ull << bits) - 1;
    uint64_t u = (uint64_t)v & mask;
    if (is_signed && (u >> (bits - 1) & 1))
        u = (~u + 1) & mask;
    return (uint32_t)u;
}

// ceil(log2 m), 0 for m <= 1.
int log2_up(uint32_t m)
{
    // The 64-bit shift lets n reach 32 without overflow. 64 gives 6, 65 and 100 give 7, and a
    // value above 2^31 gives 32.
    int n = 0;
    while (n < 32 && ((uint64_t)1 << n) < m)
        n++;
    return n;
}

}  // namespace

bool decode(const uint8_t *bytes, size_t available, decoded &out)
{
    // On failure out is left untouched, since the result is built in a local and copied at the
    // end. The references i and x point into capstone's allocation, so cs_free() has to come after
    // their last use.
    csh h = disassembler();
    cs_insn *insn = nullptr;
    if (cs_disasm(h, bytes, available, 0, 1, &insn) != 1)
        return false;
    const cs_insn &i = insn[0];
    const cs_x86 &x = i.detail->x86;
    decoded d;
    d.k = kind_of(i.id);
    d.text = std::string(i.mnemonic) + " " + i.op_str;
    d.length = (uint8_t)i.size;
    // Counts the displacement and the immediate as one component each, whatever their size, and
    // every other byte as one. C7 06 34 12 78 56 (MOV word [1234h], 5678h) is 6 bytes long with
    // two 2-byte fields, so m = 6 - 1 - 1 = 4. A jump that lands on this instruction is charged by
    // this number.
    int m = i.size;
    if (x.encoding.disp_size > 1)
        m -= x.encoding.disp_size - 1;
    if (x.encoding.imm_size > 1)
        m -= x.encoding.imm_size - 1;
    d.m = (uint8_t)m;
    bool wide_address = false;
    uint8_t opcode = 0;
    // Walks the prefixes up to the first opcode byte. Repeat and LOCK prefixes are passed over
    // without entering the count, because price() charges the 486 a clock for each prefix counted.
    for (size_t k = 0; k < i.size; k++) {
        uint8_t b = bytes[k];
        if (b == 0x66 || b == 0x67 || b == 0x26 || b == 0x2E || b == 0x36 ||
            b == 0x3E || b == 0x64 || b == 0x65) {
            d.prefixes++;
            wide_address = wide_address || b == 0x67;
            d.opsize_prefix = d.opsize_prefix || b == 0x66;
        } else if (b == 0xF3 || b == 0xF2) {
            d.rep = true;
        } else if (b != 0xF0) {
            opcode = b;
            break;
        }
    }
    d.rep = d.rep && string_kind(d.k);
    d.wide_count = wide_address;
    // The first operand decides the width; an instruction without operands is taken as 2 bytes
    // wide. Multiplies replace this further down.
    d.width = x.op_count ? x.operands[0].size : 2;
    // The opcode separates the forms: D0h and D1h shift by one, D2h and D3h by CL. A shift by an
    // immediate count leaves both flags false.
    if (d.k == kind::shift) {
        d.shift_by_one = opcode == 0xD0 || opcode == 0xD1;
        d.shift_by_cl = opcode == 0xD2 || opcode == 0xD3;
    }
    if (d.k == kind::shiftd)
        d.shift_by_cl = x.op_count == 3 && x.operands[2].type == X86_OP_REG;
    for (int k = 0; k < x.op_count; k++) {
        const cs_x86_op &o = x.operands[k];
        if (o.type == X86_OP_MEM) {
            (k == 0 ? d.dst_mem : d.src_mem) = true;
            // LEA computes an address without touching memory, so it contributes no access, though
            // its registers still count for the penalties below. Two slots are enough for MOVS,
            // which reads one memory operand and writes another.
            if (d.k != kind::lea && d.memory_operands < 2) {
                memory_operand &m = d.operands[d.memory_operands++];
                m.base = o.mem.base;
                m.index = o.mem.index;
                m.scale = o.mem.scale;
                m.disp = o.mem.disp;
                m.segment = o.mem.segment;
                // Without an explicit segment the processor's default applies: SS when the base is
                // BP or SP, DS otherwise.
                if (m.segment == X86_REG_INVALID)
                    m.segment = family(o.mem.base) & (R_BP | R_SP) ? X86_REG_SS
                                                                   : X86_REG_DS;
                m.size = o.size;
                m.wide_address = wide_address;
                bool r = o.access & CS_AC_READ, wr = o.access & CS_AC_WRITE;
                // A read-modify-write such as ADD [BX], AX uses the bus twice at the same address.
                m.accesses = r && wr ? 2 : 1;
                // A far pointer: the offset, then the segment.
                if (d.k == kind::lss || (d.far && d.dst_mem))
                    m.size = d.width == 4 ? 4 : 2;
            }
            if (!string_kind(d.k)) {
                bool base =
                    o.mem.base != X86_REG_INVALID && o.mem.base != X86_REG_RIP;
                bool index = o.mem.index != X86_REG_INVALID;
                d.two_registers = d.two_registers || (base && index);
                d.index = d.index || index;
                d.address_regs |= family(o.mem.base) | family(o.mem.index);
            }
        } else if (o.type == X86_OP_REG && segment_reg(o.reg)) {
            (k == 0 ? d.seg_dst : d.seg_src) = true;
        }
    }
    // For jumps and calls this marks a direct target, which price() charges differently on the 486
    // from a target held in a register.
    if (x.op_count && x.operands[x.op_count - 1].type == X86_OP_IMM)
        d.src_imm = true;
    d.far = i.id == X86_INS_LJMP || i.id == X86_INS_LCALL;
    // The port is the second operand of IN but the first of OUT.
    if (d.k == kind::in || d.k == kind::out) {
        const cs_x86_op &port = x.operands[d.k == kind::in ? 1 : 0];
        d.port_imm = port.type == X86_OP_IMM;
    }
    // Finds which operand is the multiplier, since its value sets the clocks. The one-operand form
    // uses that operand, the two-operand form the second, and the three-operand form the
    // immediate. In IMUL AX, [BX], 10 the multiplier is 10, and the memory operand counts as an
    // access but not as the multiplier.
    if (d.k == kind::mul) {
        d.signed_multiplier = i.id == X86_INS_IMUL;
        const cs_x86_op &o = x.operands[x.op_count == 1 ? 0 : 1];
        d.width = o.size;
        if (x.op_count == 3) {
            d.multiplier_imm = x.operands[2].imm;
            d.multiplier_imm_valid = true;
        } else if (o.type == X86_OP_REG) {
            d.multiplier_reg = o.reg;
        } else {
            d.multiplier_mem = true;
        }
    }
    // Includes registers written implicitly, such as SP by a PUSH. If capstone cannot tell,
    // written stays 0 and the next instruction gets no interlock penalty.
    cs_regs read, written;
    uint8_t nread = 0, nwritten = 0;
    if (cs_regs_access(h, &i, read, &nread, written, &nwritten) == CS_ERR_OK)
        for (int k = 0; k < nwritten; k++)
            d.written |= family(written[k]);
    cs_free(insn, 1);
    out = d;
    return true;
}

// Picks base clocks by kind, then adds the penalties of this one execution. It keeps no state, so
// the caller has to carry the queue from one call to the next.
clocks price(const decoded &d, const facts &f, double *sx_queue_after)
{
    // Set before anything else so that the early return for an unknown kind leaves the queue as it
    // was.
    if (sx_queue_after)
        *sx_queue_after = f.sx_queue;
    bool mem = d.dst_mem || d.src_mem;
    // Index into the divide tables: byte 0, word 1, doubleword 2.
    int w = d.width == 1 ? 0 : d.width == 2 ? 1 : 2;
    int a = 0, b = 0;  // 386, 486
    auto pick = [&](int x386, int x486) {
        a = x386;
        b = x486;
    };
    switch (d.k) {
    case kind::unknown:
        break;
    case kind::mov:
        if (d.seg_dst)
            pick(mem ? 5 : 2, 3);
        else if (d.seg_src)
            pick(2, 3);
        else if (d.src_mem)
            pick(4, 1);
        else
            pick(2, 1);
        break;
    case kind::movx:
        pick(d.src_mem ? 6 : 3, 3);
        break;
    case kind::alu:
        pick(d.dst_mem ? 7 : d.src_mem ? 6 : 2, d.dst_mem ? 3 : mem ? 2 : 1);
        break;
    case kind::cmp:
        pick(d.dst_mem ? 5 : d.src_mem ? 6 : 2, mem ? 2 : 1);
        break;
    case kind::incdec:
        pick(mem ? 6 : 2, mem ? 3 : 1);
        break;
    case kind::lea:
        pick(2, 1);
        break;
    case kind::shift:
        pick(mem ? 7 : 3, mem ? 4 : d.shift_by_one || d.shift_by_cl ? 3 : 2);
        break;
    case kind::shiftd:
        pick(mem ? 7 : 3,
             mem ? (d.shift_by_cl ? 4 : 3) : (d.shift_by_cl ? 3 : 2));
        break;
    // The multiplier's size decides the cost, with a floor of 3 steps. A register multiply by 100
    // has log2_up(100) = 7, giving 7 + 6 = 13 clocks on the 386 and 7 + 10 = 17 on the 486; a
    // memory operand adds 3 to both.
    case kind::mul: {
        int n = std::max(log2_up(f.multiplier), 3);
        pick(n + 6 + (mem ? 3 : 0), n + 10 + (mem ? 3 : 0));
        break;
    }
    case kind::div: {
        static const int DX[] = {14, 22, 38}, I4[] = {16, 24, 40};
        pick(DX[w] + (mem ? 3 : 0), I4[w]);
        break;
    }
    case kind::idiv: {
        static const int DX[] = {19, 27, 43};
        pick(DX[w] + (mem ? 3 : 0), DX[w]);
        break;
    }
    case kind::cbw:
        pick(3, 3);
        break;
    case kind::cwd:
        pick(2, 3);
        break;
    case kind::jcc:
        if (f.taken)
            pick(7 + f.target_m, 3);
        else
            pick(3, 1);
        break;
    // An indirect target is the sole operand and therefore operand 0, so dst_mem here means that
    // the target is read from memory.
    case kind::jmp:
    case kind::call:
        if (d.far)
            pick((d.k == kind::jmp ? 12 : 17) + f.target_m,
                 d.k == kind::jmp ? 17 : 18);
        else if (d.dst_mem)
            pick(10 + f.target_m, 5);
        else if (d.src_imm)
            pick(7 + f.target_m, 3);
        else
            pick(7 + f.target_m, 5);
        break;
    case kind::ret:
        pick(10 + f.target_m, 5);
        break;
    case kind::retf:
        pick(18 + f.target_m, 13);
        break;
    case kind::loop:
        pick(f.taken ? 11 + f.target_m : 11, f.taken ? 7 : 6);
        break;
    case kind::jcxz:
        pick(f.taken ? 9 + f.target_m : 5, f.taken ? 8 : 5);
        break;
    // The operand of PUSH is operand 0, so a pushed segment register or memory word shows up in
    // the dst fields although it is read.
    case kind::push:
        if (d.seg_dst)
            pick(2, 3);
        else if (d.dst_mem)
            pick(5, 4);
        else
            pick(2, 1);
        break;
    case kind::pop:
        if (d.seg_dst)
            pick(7, 3);
        else if (d.dst_mem)
            pick(5, 6);
        else
            pick(4, 4);
        break;
    case kind::pusha:
        pick(18, 11);
        break;
    case kind::popa:
        pick(24, 9);
        break;
    case kind::pushf:
        pick(4, 4);
        break;
    case kind::popf:
        pick(5, 9);
        break;
    case kind::lss:
        pick(7, 6);
        break;
    case kind::iret:
        pick(22, 15);
        break;
    case kind::stos:
        if (d.rep)
            pick(5, f.rep_element ? 4 : 7);
        else
            pick(4, 5);
        break;
    // A repeated move is priced per firing. With CX = 3, three firings move an element and a
    // fourth finds CX = 0: 3 x 4 + 5 = 17 clocks on the 386 and 3 x 3 + 12 = 21 on the 486, before
    // penalties.
    case kind::movs:
        if (d.rep)
            pick(f.rep_element ? 4 : 5, f.rep_element ? 3 : 12);
        else
            pick(7, 7);
        break;
    case kind::lods:
        if (d.rep)
            pick(f.rep_element ? 6 : 5, f.rep_element ? 4 : 7);
        else
            pick(5, 5);
        break;
    case kind::in:
        pick(d.port_imm ? 12 : 13, 14);
        break;
    case kind::out:
        pick(d.port_imm ? 10 : 11, 16);
        break;
    case kind::cli_sti:
        pick(3, 5);
        break;
    case kind::flag:
        pick(2, 2);
        break;
    case kind::xchg:
        pick(mem ? 5 : 3, mem ? 5 : 3);
        break;
    case kind::nop:
        pick(3, 1);
        break;
    case kind::setcc:
        pick(mem ? 5 : 4, mem ? 4 : 3);
        break;
    case kind::int_n:
        pick(37, 30);
        break;
    case kind::sahf:
        pick(3, 2);
        break;
    case kind::lahf:
        pick(2, 3);
        break;
    }
    clocks c;
    if (d.k == kind::unknown)
        return c;
    if (d.two_registers)
        a++;
    // The 386SX: code bytes that the queue lacks come over the bus with
    // the data, and what the bus is idle for while the instruction
    // executes prefetches the ones after it.
    double code = f.fetched ? d.length : 0;
    // MOV AX, [1234h] is 3 bytes long. With an empty queue and an aligned word, execution takes 4
    // clocks but the bus needs 3 x (3 / 2 + 1) = 7.5, so the 386SX is charged 7.5 where the 386DX
    // is charged 4.
    double missing = std::max(code - f.sx_queue, 0.0);
    double sx_execute = a + 2.0 * f.extra16;
    double sx_bus = SX_BUS_CYCLE * (missing / 2 + f.accesses + f.extra16);
    c.dx = a + 2.0 * f.extra32;
    c.sx = std::max(sx_execute, sx_bus);
    if (sx_queue_after) {
        // A 2-byte register multiply by 100 started on an empty queue executes for 13 clocks and
        // needs the bus for 3. The 10 idle clocks bring in 10 / 3 x 2 = 6.7 bytes, so a 3-byte
        // instruction after it finds its code waiting.
        double idle = c.sx - sx_bus;
        *sx_queue_after =
            f.taken ? 0
                    : std::min(SX_QUEUE, std::max(f.sx_queue - code, 0.0) +
                                             idle / SX_BUS_CYCLE * 2);
    }
    c.i486 =
        b + d.prefixes + (d.index ? 1 : 0) + (f.agi ? 1 : 0) + 3.0 * f.extra32;
    return c;
}

// Holds a reference, so the Pc must outlive the meter.
clock_meter::clock_meter(image::Pc &pc) : pc_(pc)
{
}

// An instruction still open at this point reaches no tally; call flush() first to have it counted.
clock_meter::~clock_meter()
{
}

// Returns the cached decoding while the bytes in memory still match, and decodes again when code
// at the address has changed. The address must lie inside the PC's memory, because the space left
// after it is computed unsigned.
const decoded &clock_meter::lookup(uint32_t linear, uint32_t size)
{
    const uint8_t *at = pc_.memory() + linear;
    size_t n = std::min<size_t>(16, image::Pc::MEMORY_BYTES - linear);
    auto it = cache_.find(linear);
    if (it != cache_.end() && it->second.d.length == size &&
        memcmp(it->second.bytes, at, std::min<size_t>(n, size)) == 0)
        return it->second.d;
    cached &c = cache_[linear];
    memset(c.bytes, 0, sizeof c.bytes);
    memcpy(c.bytes, at, n);
    if (!decode(at, n, c.d)) {
        // Keeps the emulator's length in the placeholder, so that close() can still tell whether
        // control went on in line. Its kind is unknown, so it costs nothing and is reported under
        // this text.
        c.d = decoded();
        c.d.text = "(undecodable)";
        c.d.length = (uint8_t)size;
    }
    return c.d;
}

// Must be called before the instruction executes, because operand addresses, the multiplier and
// the repeat count are read from the registers as they stand. The tallies are written later, at
// the next call or at flush(), so they have to live until then.
void clock_meter::instruction(uint32_t linear, uint32_t size, tally *into,
                              tally *also)
{
    // Looked up before the previous instruction is closed, since a taken branch is charged by the
    // m of the instruction it reaches. Adding other addresses to the std::map does not move the
    // entry that open_.d points to.
    const decoded &d = lookup(linear, size);
    // Saved before close() clears have_open_; they show below whether this is another firing of
    // the same REP instruction.
    uint32_t before = have_open_ ? open_.linear : 0xFFFFFFFF;
    bool was_rep = have_open_ && open_.d->rep;
    if (have_open_)
        close(&d, linear);
    // The host's segment holds the sentinel that ends a run: not the
    // driver's code.
    if (linear >= (uint32_t)image::Pc::HOST_SEGMENT * 16 &&
        linear < (uint32_t)image::Pc::HOST_SEGMENT * 16 + 0x10000) {
        last_written_ = 0;
        sx_queue_ = 0;  // what runs next starts from a vector or a call
        return;
    }
    open_ = open_instruction();
    open_.d = &d;
    open_.linear = linear;
    open_.into = into;
    open_.also = also;
    // close() has already updated sx_queue_ and last_written_, so both describe the state just
    // after the previous instruction.
    facts &f = open_.f;
    // access() adds to whatever filling_ points at, so this has to be set before the operands and
    // the stack are walked.
    filling_ = &f;
    f.sx_queue = sx_queue_;
    f.agi = (d.address_regs & last_written_) != 0;
    for (int k = 0; k < d.memory_operands; k++) {
        const memory_operand &o = d.operands[k];
        uint32_t at = linear_of(o);
        access(at, o.size, o.accesses);
        if (d.k == kind::lss || (d.far && d.dst_mem))
            access(at + o.size, 2);  // the segment
        if (d.multiplier_mem) {
            // Assembles the little-endian value from its highest byte down, using the same address
            // that was just counted as an access.
            int64_t v = 0;
            for (int b = o.size - 1; b >= 0; b--)
                v = v << 8 | pc_.peekb(at + b);
            f.multiplier = magnitude(v, d.width, d.signed_multiplier);
        }
    }
    stack_accesses(d);
    if (d.rep) {
        uint32_t count = pc_.reg(d.wide_count ? UC_X86_REG_ECX : UC_X86_REG_CX);
        f.rep_element = count != 0;
        // Firings after the first need no code from the bus, so the instruction's bytes are
        // charged to the 386SX once however many elements move.
        f.fetched = !(was_rep && before == linear);
        if (!f.rep_element)  // the final test of the count moves nothing
            f.accesses = f.extra16 = f.extra32 = 0;
    }
    if (d.k == kind::mul) {
        int64_t v = 0;
        if (d.multiplier_imm_valid) {
            v = d.multiplier_imm;
        } else if (d.multiplier_reg >= 0) {
            const reg_pair *p = find_reg((unsigned)d.multiplier_reg);
            v = p ? pc_.reg(p->uc) : 0;
            if (d.multiplier_reg == X86_REG_AH ||
                d.multiplier_reg == X86_REG_BH ||
                d.multiplier_reg == X86_REG_CH ||
                d.multiplier_reg == X86_REG_DH)
                v = pc_.reg(p->uc) & 0xFF;
        }
        // A multiplier in memory was already measured in the operand loop and must not be
        // overwritten by the 0 in v.
        if (!d.multiplier_mem)
            f.multiplier = magnitude(v, d.width, d.signed_multiplier);
    }
    have_open_ = true;
}

// Prices the open instruction and hands its after-effects on. A branch whose target is the very
// next instruction is seen as not taken, since the addresses alone decide.
void clock_meter::close(const decoded *next, uint32_t next_linear)
{
    const decoded &d = *open_.d;
    facts &f = open_.f;
    // A REP string instruction's firings come back to it without a jump.
    f.taken = next_linear != open_.linear + d.length && !d.rep;
    f.target_m = next ? next->m : 0;
    clocks c = price(d, f, &sx_queue_);
    // Either tally may be null. The two should differ, as one named twice would receive the clocks
    // twice.
    for (tally *t : {open_.into, open_.also})
        if (t) {
            t->c += c;
            t->instructions++;
        }
    // Code that runs outside any tally is not reported, even when it has no price.
    if (d.k == kind::unknown && (open_.into || open_.also))
        unknown_[d.text]++;
    last_written_ = d.written;
    have_open_ = false;
}

// Passes the address directly after the open instruction, so a conditional jump is priced as not
// taken and a target adds no clocks. Does nothing when no instruction is open, so a second call is
// harmless.
void clock_meter::flush()
{
    if (have_open_)
        close(nullptr, open_.linear + open_.d->length);
}

void clock_meter::access(uint32_t address, int size, int times)
{
    facts &f = *filling_;
    // Counts the bus units touched beyond the first, for sizes of at least 1. A word at 103h spans
    // 103h to 104h and costs one extra cycle on either bus width; a doubleword at 100h costs none
    // on 32 bits and one on 16. A read-modify-write doubles these.
    uint32_t last = address + (uint32_t)size - 1;
    f.accesses += (uint16_t)times;
    f.extra32 += (uint16_t)(times * ((last >> 2) - (address >> 2)));
    f.extra16 += (uint16_t)(times * ((last >> 1) - (address >> 1)));
}

uint32_t clock_meter::linear_of(const memory_operand &o) const
{
    // A missing register, or one outside the table, contributes 0 to the offset.
    auto value = [this](int r) -> uint32_t {
        const reg_pair *p = r ? find_reg((unsigned)r) : nullptr;
        return p ? pc_.reg(p->uc) : 0;
    };
    uint32_t offset =
        value(o.base) + value(o.index) * (uint32_t)o.scale + (uint32_t)o.disp;
    // 16-bit addresses wrap inside their segment: with BX = FFFEh and a displacement of 4 the
    // offset is 2, not 10002h.
    if (!o.wide_address)
        offset &= 0xFFFF;
    int seg = o.segment == X86_REG_ES   ? UC_X86_REG_ES
              : o.segment == X86_REG_CS ? UC_X86_REG_CS
              : o.segment == X86_REG_SS ? UC_X86_REG_SS
              : o.segment == X86_REG_FS ? UC_X86_REG_FS
              : o.segment == X86_REG_GS ? UC_X86_REG_GS
                                        : UC_X86_REG_DS;
    return pc_.reg(seg) * 16u + offset;
}

// The stack accesses that an instruction makes of itself: SS:SP moving
// down for what it pushes, up for what it pops.
void clock_meter::stack_accesses(const decoded &d)
{
    // SP is read before the instruction moves it, so the first push lands at SP - size and the
    // first pop reads at SP. The casts to 16 bits wrap within the segment: a word pushed at SP = 0
    // goes to FFFEh.
    uint32_t ss = pc_.reg(UC_X86_REG_SS) * 16u;
    uint16_t sp = (uint16_t)pc_.reg(UC_X86_REG_SP);
    int w = d.width == 4 ? 4 : 2;
    auto push = [&](int n, int size) {
        for (int k = 1; k <= n; k++)
            access(ss + (uint16_t)(sp - k * size), size);
    };
    auto pop = [&](int n, int size) {
        for (int k = 0; k < n; k++)
            access(ss + (uint16_t)(sp + k * size), size);
    };
    // The operand size of an instruction without operands: 66h says.
    int implicit = d.prefixes && d.opsize_prefix ? 4 : 2;
    switch (d.k) {
    case kind::push:
        push(1, w);
        break;
    case kind::pop:
        pop(1, w);
        break;
    // Eight registers are saved, one access each, so PUSHA at an odd SP pays the straddling
    // penalty on the 16-bit bus eight times.
    case kind::pusha:
        push(8, implicit);
        break;
    case kind::popa:
        pop(8, implicit);
        break;
    case kind::pushf:
        push(1, implicit);
        break;
    case kind::popf:
        pop(1, implicit);
        break;
    case kind::call:
        push(d.far ? 2 : 1, implicit);
        break;
    case kind::ret:
        pop(1, implicit);
        break;
    case kind::retf:
        pop(2, implicit);
        break;
    case kind::iret:
        pop(3, implicit);
        break;
    // Flags, CS and IP go on the stack as three words.
    case kind::int_n:
        push(3, 2);
        // Vectors are 4 bytes long at multiples of 4, so address 0 yields the same cycle counts as
        // the real entry: none extra on 32 bits, one on 16.
        access(0, 4);  // its vector: aligned
        break;
    default:
        break;
    }
}

}  // namespace clock_model
