// The PC as the driver sees it: DOS, the interrupt table, the I/O ports and
// the little C runtime the driver needs.  This header is everything the
// driver's code (startup/ host/ session/ signal/ config/ sb/) may use of the
// machine.  It has two implementations: platform/dos (real mode, the
// product) and platform/sim (a simulated PC for the Linux build).
// platform/runtime holds the parts that are plain C++ and serve both
// (formatting, number conversion, strings).
#ifndef KAVIX_PLATFORM_PLATFORM_H
#define KAVIX_PLATFORM_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

// For the small helpers of the interrupt-time loops: the DOS build optimises
// for size and would otherwise call them once per sample.
#define HOT_INLINE inline __attribute__((always_inline))

// For the small calls made once per value inside the block hooks: the DOS
// build passes up to three arguments in EAX, EDX and ECX instead of on the
// stack.  The assembly twins that are called so take them there too.
#if defined(__i386__)
#define HOT_CALL __attribute__((regparm(3)))
#else
#define HOT_CALL
#endif

// ---------------------------------------------------------------------------
// Far pointers and linear addresses
// ---------------------------------------------------------------------------

// A real-mode far pointer.  The member order is the memory layout of a far
// pointer on the PC (offset word first), so a vector-table entry can be read
// into one directly.
struct farptr {
    uint16_t off;
    uint16_t seg;
};

inline farptr make_far(uint16_t seg, uint16_t off)
{
    farptr p;
    p.off = off;
    p.seg = seg;
    return p;
}

// Linear (physical) address: segment * 16 + offset.
inline uint32_t far_linear(farptr p)
{
    return ((uint32_t)p.seg << 4) + p.off;
}

// The same pointer moved forward by n bytes within its segment.
inline farptr far_add(farptr p, uint16_t n)
{
    p.off = (uint16_t)(p.off + n);
    return p;
}

inline bool far_equal(farptr a, farptr b)
{
    return a.seg == b.seg && a.off == b.off;
}

inline bool far_is_null(farptr p)
{
    return p.seg == 0 && p.off == 0;
}

// The far address of an object of the driver's own static data.
farptr far_from_near(const void *p);

// A near (directly usable) pointer to memory that a far pointer names.  Valid
// for the driver's own static data (DOS: segment equal to the data segment).
// Cheap on DOS; block hooks call it once per block, not per sample.
void *far_to_near(farptr p);

// Byte-wise access to any far address.
uint8_t far_peekb(farptr p);
void far_pokeb(farptr p, uint8_t value);
uint16_t far_peekw(farptr p);
void far_pokew(farptr p, uint16_t value);
int far_memcmp(farptr a, farptr b, uint16_t n);  // <0, 0, >0 as memcmp
void far_memcpy(farptr dst, farptr src, uint16_t n);
void far_memset(farptr dst, uint8_t value, uint16_t n);
void far_strcpy(farptr dst, farptr src);  // copies the terminating zero
uint16_t far_strlen(farptr s);

// The driver's data segment (DS; in the tiny model also CS and the PSP).
uint16_t data_segment(void);

// ---------------------------------------------------------------------------
// Ports and the interrupt flag
// ---------------------------------------------------------------------------

uint8_t inportb(uint16_t port);
void outportb(uint16_t port, uint8_t value);
void disable(void);  // CLI
void enable(void);   // STI

// ---------------------------------------------------------------------------
// DOS
// ---------------------------------------------------------------------------

// Register pack for a software interrupt: loaded into the registers before
// the interrupt, all ten written back from them afterwards.
struct REGPACK {
    uint16_t r_ax, r_bx, r_cx, r_dx, r_bp, r_si, r_di, r_ds, r_es, r_flags;
};

farptr getvect(uint8_t vector);                // DOS 35h
void setvect(uint8_t vector, farptr handler);  // DOS 25h
void intr(uint8_t vector, REGPACK *regs);      // raise a software interrupt

// Terminate and stay resident (DOS 31h) keeping `paragraphs` paragraphs from
// the PSP on.  Does not come back when DOS accepts it; at-exit hooks do not
// run.  Returns only if staying resident failed.
void keep(uint8_t return_code, uint16_t paragraphs);

void freemem(uint16_t segment);  // DOS 49h; the outcome is not examined
uint16_t psp_segment(void);      // the program's PSP, known from start-up
// The segment of DOS's first memory control block (DOS 52h, the word
// before the list it returns).
uint16_t first_mcb(void);

// Command-line arguments as the start-up split them at blanks; argument 0 is
// the program's name and is never an option.
int program_argc(void);
const char *program_argv(int i);

// The text of an environment variable of the program, or null.
const char *pc_getenv(const char *name);

// Run the at-exit hooks (last registered first), then end with `code`.
[[noreturn]] void pc_exit(int code);
int pc_atexit(void (*hook)(void));  // 0 on success

// Busy wait of at least `ms` milliseconds.
void delay(uint16_t ms);

// Writes n bytes to standard output ("\n" goes out as CR LF on DOS).
void pc_write(const char *text, uint16_t n);

// ---------------------------------------------------------------------------
// V86 memory managers and their Virtual DMA Services (INT 4Bh)
// ---------------------------------------------------------------------------
// Under an EMS/UMB memory manager DOS runs in V86 mode and a linear address
// need not be the physical one (upper memory blocks are extended-memory
// pages).  A DMA transfer then needs the region locked and its physical
// address from the manager.

bool v86_mode(void);     // the processor's PE bit (SMSW) is set
bool vds_present(void);  // bit 5 of the BIOS data byte at 0040:007Bh

// The DMA descriptor of a lock: the caller fills size, offset and segment;
// the lock fills buffer_id and physical.
struct vds_dds {
    uint32_t size;
    uint32_t offset;
    uint16_t segment;
    uint16_t buffer_id;  // 0: no bounce buffer
    uint32_t physical;
};

// Flags of a lock (DX).
enum {
    VDS_NO_BOUNCE = 0x04,     // fail rather than hand out a bounce buffer
    VDS_NO_CROSS_64K = 0x10,  // the physical region stays in one 64 KB page
    VDS_NO_CROSS_128K = 0x20  // ... in one 128 KB page
};

// 0 on success, else the manager's reason (AL: 01h not contiguous, 02h
// crosses a boundary, ...).
uint8_t vds_lock(vds_dds *dds, uint16_t flags);    // 8103h
uint8_t vds_unlock(vds_dds *dds, uint16_t flags);  // 8104h
// The manager's own translation of what is written to the DMA controller's
// ports for `channel`: off while the driver writes physical addresses.
uint8_t vds_disable_translation(uint16_t channel);  // 810Bh
uint8_t vds_enable_translation(uint16_t channel);   // 810Ch

// ---------------------------------------------------------------------------
// The driver's entry points as the hardware and the host reach them
// ---------------------------------------------------------------------------
// The driver implements the C++ side (declared in startup/seam.h); the
// platform presents them at far addresses: on DOS small assembly stubs that
// save what the entry keeps, switch segments and stack and call the C++; in
// the simulation host-side code planted at an address.  The bytes at the
// mainproc entry are the short jump EB 0B followed by the signature.

farptr entry_mainproc(void);    // software interrupt for the host
farptr entry_get_pixel(void);   // far entry GET_PIXEL
farptr entry_put_pixel(void);   // far entry PUT_PIXEL
farptr entry_inthandler(void);  // the card's hardware interrupt

// For the start-up's test of which line the card raises: a handler for
// hardware line `line` (0-15) that counts the interrupts it takes in
// line_probe_count(line) and ends each at the interrupt controllers (lines
// 8-15 at both), doing nothing else.  The device that raised it is not
// acknowledged: that is the caller's business, so the handler serves any
// device alike.  Start-up only; nothing resident refers to them.
farptr entry_line_probe(uint8_t line);
uint8_t line_probe_count(uint8_t line);  // interrupts taken since the clear
void clear_line_probes(void);            // every line's count to 0

// ---------------------------------------------------------------------------
// Runtime (platform/runtime: plain C++, the same in both builds)
// ---------------------------------------------------------------------------

// printf for what the driver prints: %s %c %d %i %u %x %X %ld %lu %lx %lX,
// %.Nf (N 0..6) and %%, with optional '-', '0' and a width.
int pc_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// strtol: leading blanks, optional sign, base 16 takes an optional 0x/0X;
// stops at the first character that is not a digit of the base; no digits
// give 0 (and *end = s).  The result is computed in 32 bits, wrapping.
int32_t pc_strtol(const char *s, char **end, int base);

// Writes v in the given base (2..36) with upper-case digits and no leading
// zeros into buf (at least 33 bytes); returns buf.
char *pc_utoa(uint32_t v, char *buf, int base);

size_t pc_strlen(const char *s);
char *pc_strcpy(char *dst, const char *src);
char *pc_strncpy(char *dst, const char *src, size_t n);  // as strncpy
int pc_strcmp(const char *a, const char *b);
int pc_strncmp(const char *a, const char *b, size_t n);
const char *pc_strchr(const char *s, int c);
void *pc_memcpy(void *dst, const void *src, size_t n);
void *pc_memset(void *dst, int value, size_t n);
int pc_memcmp(const void *a, const void *b, size_t n);
int pc_toupper(int c);

// Sine in double precision; start-up only (x87 on DOS).
double pc_sin(double x);

#endif
