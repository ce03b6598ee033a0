// Clocks of real-mode code on the 80386DX, the 386SX and the 80486, from the
// clock counts of Intel's manuals as ../shared/hardware.md tabulates them
// (real mode, no wait states, the next instruction prefetched), with the
// rules that depend on what an instruction did when it ran: the early-out
// multiply by the multiplier's value, taken branches by the length of the
// instruction they reach, REP string instructions per element moved, the
// addressing penalties and the accesses that straddle a bus width.
//
// Two layers: price() is a pure function from a decoded instruction and the
// facts of one execution to clocks; clock_meter decodes what a Unicorn PC
// executes (capstone, 16-bit mode), gathers those facts from its registers
// before each instruction runs (the addresses it will access, the
// multiplier, a REP's count) and from where the next one starts, and adds
// the clocks up.  The data accesses come from the decoded operands and the
// stack's use of each kind of instruction, not from the emulator's memory
// hooks: those upset the emulator's far returns.
//
// The 386SX: the 386's execution clocks, plus 2 clocks for every data bus
// cycle beyond one per access (its 16-bit bus takes a cycle per 16-bit word
// touched, so an aligned 32-bit access takes two); then the instruction is
// fetch-bound where its bus time is longer.  With one wait state every bus
// cycle takes 3 clocks, and the bus carries the instruction's data cycles
// and the bytes of its code that the 16-byte prefetch queue does not hold
// yet (2 bytes per cycle, half a cycle for an odd byte): the instruction
// costs max(execution, 3 x (missing code bytes / 2 + data cycles)).  The
// bus time left over while it executes prefetches the code after it, up to
// 16 bytes; a jump, a taken branch and the start of an interrupt or a call
// from the host empty the queue (the target's bytes are then fetched, over
// the 7 + m clocks that the jump already counts).
#ifndef KAVIX_BENCH_IMAGE_CLOCK_MODEL_H
#define KAVIX_BENCH_IMAGE_CLOCK_MODEL_H

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

namespace image {
class Pc;
}

namespace clock_model {

// How an instruction is priced.
enum class kind : uint8_t {
    unknown,  // not in the table: priced 0, reported
    mov,
    movx,    // MOVSX / MOVZX
    alu,     // ADD SUB AND OR XOR ADC SBB
    cmp,     // CMP, TEST
    incdec,  // INC DEC NEG NOT
    lea,
    shift,   // SHL SAL SHR SAR ROL ROR
    shiftd,  // SHLD SHRD
    mul,     // MUL, IMUL (all forms)
    div,
    idiv,
    cbw,  // CBW CWDE
    cwd,  // CWD CDQ
    jcc,
    jmp,
    call,
    ret,
    retf,
    loop,
    jcxz,
    push,
    pop,
    pusha,
    popa,
    pushf,
    popf,
    lss,  // LSS LDS LES LFS LGS
    iret,
    stos,
    movs,
    lods,
    in,
    out,
    cli_sti,
    flag,  // CLD STD CLC STC CMC
    xchg,
    nop,
    setcc,
    int_n,
    sahf,
    lahf,
};

// Register families (AL, AX and EAX are one) as bits, for the 486's
// address-generation interlock.
enum : uint16_t {
    R_A = 1,
    R_B = 2,
    R_C = 4,
    R_D = 8,
    R_SI = 16,
    R_DI = 32,
    R_BP = 64,
    R_SP = 128
};

// A memory operand as decoded: capstone's registers, the segment it uses.
struct memory_operand {
    int base = 0, index = 0, segment = 0;  // x86_reg, 0 where none
    int scale = 1;
    int64_t disp = 0;
    uint8_t size = 0;           // bytes accessed
    uint8_t accesses = 0;       // 1 read or write, 2 read and write
    bool wide_address = false;  // 32-bit address (67h)
};

// What decoding tells about an instruction, once per address.
struct decoded {
    kind k = kind::unknown;
    std::string text;            // mnemonic and operands, for reports
    uint8_t length = 0;          // bytes
    uint8_t m = 0;               // length with displacement, immediate once
    uint8_t width = 2;           // operand size in bytes
    uint8_t prefixes = 0;        // 66h, 67h and segment prefixes
    bool opsize_prefix = false;  // 66h among them
    bool rep = false;            // REP string instruction
    bool wide_count = false;     // a REP's or LOOP's count is ECX (67h)
    bool dst_mem = false;        // the first operand is in memory
    bool src_mem = false;        // a later operand is in memory
    bool src_imm = false;        // the last operand is an immediate
    bool shift_by_one = false;   // SHL r,1 and the like
    bool shift_by_cl = false;
    bool far = false;            // far JMP or CALL
    bool port_imm = false;       // IN/OUT with the port in the instruction
    bool two_registers = false;  // the address adds base and index
    bool index = false;          // the address has an index register
    bool seg_dst = false;        // MOV/POP to a segment register
    bool seg_src = false;        // MOV/PUSH from a segment register
    bool signed_multiplier = false;
    int multiplier_reg = -1;     // capstone register read as multiplier
    int64_t multiplier_imm = 0;  // three-operand IMUL's immediate
    bool multiplier_imm_valid = false;
    bool multiplier_mem = false;  // the multiplier is read from memory
    uint16_t address_regs = 0;    // families used as base or index
    uint16_t written = 0;         // families the instruction writes
    memory_operand operands[2];   // the memory operands it accesses
    uint8_t memory_operands = 0;
};

// What one execution adds to the decoded instruction's clocks.
struct facts {
    uint32_t multiplier = 0;   // |m| of a MUL/IMUL as it ran
    bool taken = false;        // control went elsewhere than the next in line
    uint8_t target_m = 0;      // the next instruction's m (taken branches)
    bool rep_element = false;  // a REP firing that moved an element
    bool fetched = true;       // its code came over the bus (not a REP's
                               // later firings)
    bool agi = false;          // the previous instruction wrote a base or index
    // Data accesses: how many, and how many further bus cycles they took
    // on a 32-bit bus (dwords touched beyond one) and a 16-bit one.
    uint16_t accesses = 0, extra32 = 0, extra16 = 0;
    double sx_queue = 0;  // code bytes in the 386SX's prefetch queue
};

struct clocks {
    double dx = 0, sx = 0, i486 = 0;
    clocks &operator+=(const clocks &o)
    {
        dx += o.dx;
        sx += o.sx;
        i486 += o.i486;
        return *this;
    }
};

// Decodes the instruction at `bytes` (16-bit code).  False when capstone
// cannot decode it.
bool decode(const uint8_t *bytes, size_t available, decoded &out);

// Also gives the bytes in the 386SX's prefetch queue after the
// instruction, where sx_queue_after is not null.
clocks price(const decoded &d, const facts &f,
             double *sx_queue_after = nullptr);

// Clocks added up, with the instructions they cover.
struct tally {
    clocks c;
    uint64_t instructions = 0;
};

// Prices what an image::Pc executes.  The PC's code hook calls
// instruction() before every instruction; the meter installs the PC's
// memory hook itself.  An instruction is priced when the next one starts
// (then its branch, its target and its data accesses are known) into the
// tallies named when it started.
class clock_meter {
public:
    explicit clock_meter(image::Pc &pc);
    ~clock_meter();
    clock_meter(const clock_meter &) = delete;
    clock_meter &operator=(const clock_meter &) = delete;

    void instruction(uint32_t linear, uint32_t size, tally *into,
                     tally *also = nullptr);
    // Prices the instruction still open (as if nothing followed it).
    void flush();

    // Mnemonics that the table does not price, with how often they ran.
    const std::map<std::string, uint64_t> &unknown() const { return unknown_; }

private:
    struct open_instruction {
        const decoded *d = nullptr;
        uint32_t linear = 0;
        facts f;
        tally *into = nullptr, *also = nullptr;
    };
    const decoded &lookup(uint32_t linear, uint32_t size);
    void close(const decoded *next, uint32_t next_linear);
    void access(uint32_t address, int size, int times = 1);
    uint32_t linear_of(const memory_operand &o) const;
    void stack_accesses(const decoded &d);

    image::Pc &pc_;
    struct cached {
        uint8_t bytes[16];
        decoded d;
    };
    std::map<uint32_t, cached> cache_;
    open_instruction open_;
    bool have_open_ = false;
    uint16_t last_written_ = 0;
    double sx_queue_ = 0;
    facts *filling_ = nullptr;
    std::map<std::string, uint64_t> unknown_;
};

}  // namespace clock_model

#endif
