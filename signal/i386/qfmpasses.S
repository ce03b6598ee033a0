// The quadrature FM preparation (signal/qfmpasses.h) for the DOS build: the
// same arithmetic as signal/qfmpasses.cpp, with its taps and shifts (QFM_*
// in signal/qfmpasses.h, through offsets.h) and its slots, entry for entry,
// since it runs over the 1550 entries of every block received.
//
//   void qfm_passes(const int16_t *x);
//
// Called as the compiled code calls (EBX, ESI, EDI, EBP kept, DS = ES, the
// direction flag clear).
// Entries 0 ... 6 get their channels (CHANNELS) in a loop of their own;
// entry 3, the first with all its neighbours, its frequency (FREQUENCY),
// which entries 0 ... 2 repeat; then each entry j its channels, entry j - 3
// its frequency and the window sum that frequency joins (WINDOW), to the
// end; the three entries at the top repeat entry 1546's frequency in the
// sum.  Both walking addresses are 16-bit, stepped by 2 (no address prefix,
// one register per address):
//   SI   c, the sample entry j is centred on (x + j - QFM_LEAD - QFM_DELAY)
//   DI   entry j's slot, a[j] (signal/qfmpasses.h)
//   EBP  the window sum, of entries k - 49 ... k once entry k has joined
#include "signal/i386/offsets.h"
    .code16

// The reading of a window sum S is S * QFM_HZ_FACTOR >> QFM_HZ_SHIFT, which
// is S * 7 >> 9: S * 14 is even and fits 32 bits.
#define HZ_HALF_FACTOR 7
#define HZ_HALF_SHIFT 9
#if HZ_HALF_FACTOR * 2 != K_QFM_HZ_FACTOR || HZ_HALF_SHIFT + 1 != K_QFM_HZ_SHIFT
#error "the reading's scale changed"
#endif
#if K_QFM_HILBERT_GAIN != 6
#error "the quadrature gain is formed as 3 times 2"
#endif

#define A(i) (2 * (i))(%di)                // slot a[j + i]
#define C(i) (2 * (i))(%si)                // sample c[i] of entry j
#define QCH(m) A(K_QFM_AHEAD - K_QFM_REACH + (m))  // entry k's quadrature + m
#define KSLOT A(-K_QFM_REACH)              // entry k's slot, a[k]
#define LEAVING (2*(-K_QFM_REACH-K_QFM_AVERAGE))  // a[k - 50], from DI

    .section .text.qfmpasses,"ax",@progbits

// The constant multiplications are short LEA/shift/add chains where those
// are cheaper than IMUL on the 386 and the 486; modulo 2^32 they give the
// same sums.  The derivative's taps share a factor: TAP1 d1 + TAP3 d3 =
// 30 (131 d1 + 3 d3).  Independent chains are interleaved so that no LEA
// takes a register the instruction just before it wrote (a 486 stall).
// Each chain's factors, checked against the taps:
#if K_QFM_HILBERT_TAP1 != 5 * (1 + 8 * (5 * 32 - 1))
#error "TAP1's chain"
#endif
#if K_QFM_HILBERT_TAP3 != 1 + 8 * (1 + 8 * (1 + 8 * 4))
#error "TAP3's chain"
#endif
#if K_QFM_HILBERT_TAP5 != 5 * 256 - 9
#error "TAP5's chain"
#endif
#if K_QFM_HILBERT_TAP9 != (3 + 8) * 64
#error "TAP9's chain"
#endif
#if K_QFM_HILBERT_TAP11 != 9 * 64 - 1
#error "TAP11's chain"
#endif
#if K_QFM_HILBERT_TAP13 != 5 * (3 * 32 + 1)
#error "TAP13's chain"
#endif
#if K_QFM_DERIVATIVE_TAP1 != 3 * 5 * 2 * (128 + 3) || \
    K_QFM_DERIVATIVE_TAP3 != 3 * 5 * 2 * 3
#error "the derivative's TAP1 and TAP3 chain"
#endif
#if K_QFM_DERIVATIVE_TAP2 != 25 * 32 - 3
#error "the derivative's TAP2 chain"
#endif

// Entry j: the in-phase derivative (TAP1 d1 - TAP2 d2 + TAP3 d3) >>
// QFM_DERIVATIVE_SHIFT into a[j], d1 and d3 shared with the quadrature
// channel, the Hilbert filter's sum (in EDX) times QFM_HILBERT_GAIN >>
// QFM_HILBERT_SHIFT, into a[j + QFM_AHEAD].
.macro CHANNELS
    movswl C(3), %ecx
    movswl C(-3), %eax
    subl %eax, %ecx                 // d3
    movswl C(1), %ebx
    movswl C(-1), %eax
    leal 0(,%ecx,4), %edx           // 4 d3
    subl %eax, %ebx                 // d1
    leal (%ecx,%edx,8), %edx        // 33 d3
    leal (%ebx,%ebx,4), %eax        // 5 d1
    leal (%ecx,%edx,8), %edx        // 265 d3
    shll $5, %eax                   // 160 d1
    leal (%ecx,%edx,8), %edx        // 2121 d3, TAP3 d3
    subl %ebx, %eax                 // 159 d1
    addl %ebx, %ecx                 // d1 + d3
    leal (%ebx,%eax,8), %eax        // 1273 d1
    leal (%ecx,%ecx,2), %ecx        // 3 (d1 + d3)
    leal (%eax,%eax,4), %eax        // 6365 d1, TAP1 d1
    shll $7, %ebx                   // 128 d1
    addl %eax, %edx                 // the filter's sum so far
    addl %ecx, %ebx                 // 131 d1 + 3 d3
    movswl C(2), %ecx
    movswl C(-2), %eax
    leal (%ebx,%ebx,2), %ebx        // times 3
    subl %eax, %ecx                 // d2
    leal (%ebx,%ebx,4), %ebx        // times 15
    leal (%ecx,%ecx,2), %eax        // 3 d2
    addl %ebx, %ebx                 // TAP1 d1 + TAP3 d3
    leal (%ecx,%ecx,4), %ecx        // 5 d2
    addl %eax, %ebx                 // + 3 d2
    leal (%ecx,%ecx,4), %ecx        // 25 d2
    shll $5, %ecx                   // 800 d2
    subl %ecx, %ebx                 // - TAP2 d2 in all
    sarl $K_QFM_DERIVATIVE_SHIFT, %ebx
    movw %bx, A(0)
    movswl C(5), %eax
    movswl C(-5), %ecx
    movswl C(7), %ebx
    subl %ecx, %eax                 // d5
    movswl C(-7), %ecx
    subl %ecx, %ebx                 // d7
    leal (%eax,%eax,4), %ecx        // 5 d5
    imull $K_QFM_HILBERT_TAP7, %ebx, %ebx
    leal (%eax,%eax,8), %eax        // 9 d5
    shll $8, %ecx                   // 1280 d5
    addl %ebx, %edx                 // + TAP7 d7
    subl %eax, %ecx                 // 1271 d5
    movswl C(9), %eax
    movswl C(-9), %ebx
    addl %ecx, %edx                 // + TAP5 d5
    subl %ebx, %eax                 // d9
    movswl C(11), %ecx
    leal (%eax,%eax,2), %ebx        // 3 d9
    leal (%ebx,%eax,8), %eax        // 11 d9
    movswl C(-11), %ebx
    shll $6, %eax                   // 704 d9
    subl %ebx, %ecx                 // d11
    addl %eax, %edx                 // + TAP9 d9
    leal (%ecx,%ecx,8), %ebx        // 9 d11
    movswl C(13), %eax
    shll $6, %ebx                   // 576 d11
    subl %ecx, %ebx                 // 575 d11
    movswl C(-13), %ecx
    addl %ebx, %edx                 // + TAP11 d11
    subl %ecx, %eax                 // d13
    leal (%eax,%eax,2), %ebx        // 3 d13
    shll $5, %ebx                   // 96 d13
    addl %eax, %ebx                 // 97 d13
    leal (%ebx,%ebx,4), %ebx        // 485 d13
    addl %ebx, %edx                 // + TAP13 d13
    leal (%edx,%edx,2), %edx        // times the gain, 6
    addl %edx, %edx
    sarl $K_QFM_HILBERT_SHIFT, %edx
    movw %dx, A(K_QFM_AHEAD)
.endm

// Entry k = j - QFM_REACH: the quadrature derivative, then
// ((Q I' >> QFM_PRODUCT_SHIFT) - (I Q' >> QFM_PRODUCT_SHIFT)) <<
// QFM_SCALE_SHIFT over the amplitude (I^2 + Q^2 >> QFM_AMPLITUDE_SHIFT) + 1
// as 16-bit numbers, into a[k] and AX.
.macro FREQUENCY
    movswl QCH(1), %ebx
    movswl QCH(-1), %eax
    movswl QCH(3), %ecx
    subl %eax, %ebx                 // q1
    movswl QCH(-3), %eax
    subl %eax, %ecx                 // q3
    addl %ebx, %ecx                 // q1 + q3
    shll $7, %ebx                   // 128 q1
    leal (%ecx,%ecx,2), %ecx        // 3 (q1 + q3)
    movswl QCH(2), %eax
    addl %ecx, %ebx                 // 131 q1 + 3 q3
    movswl QCH(-2), %ecx
    subl %ecx, %eax                 // q2
    leal (%ebx,%ebx,2), %ebx        // times 3
    leal (%eax,%eax,2), %ecx        // 3 q2
    leal (%ebx,%ebx,4), %ebx        // times 15
    leal (%eax,%eax,4), %eax        // 5 q2
    addl %ebx, %ebx                 // TAP1 q1 + TAP3 q3
    leal (%eax,%eax,4), %eax        // 25 q2
    addl %ecx, %ebx                 // + 3 q2
    shll $5, %eax                   // 800 q2
    subl %eax, %ebx                 // - TAP2 q2 in all
    shll $16 - K_QFM_DERIVATIVE_SHIFT, %ebx  // >> the shift, as 16 bits
    sarl $16, %ebx                  // Q'
    movswl C(-K_QFM_REACH), %ecx    // I
    imull %ecx, %ebx
    sarl $K_QFM_PRODUCT_SHIFT, %ebx
    movswl QCH(0), %edx             // Q
    movswl KSLOT, %eax              // I'
    imull %edx, %eax
    imull %edx, %edx
    imull %ecx, %ecx
    addl %edx, %ecx
    sarl $K_QFM_AMPLITUDE_SHIFT, %ecx
    incw %cx
    movswl %cx, %ecx
    sarl $K_QFM_PRODUCT_SHIFT, %eax
    subl %ebx, %eax
    shll $K_QFM_SCALE_SHIFT, %eax
    cltd
    idivl %ecx
    movw %ax, KSLOT
.endm

// The frequency in AX joins the sum, that of the entry at offset \at from DI
// leaves it, and the window's reading takes that entry's slot.
.macro WINDOW at
    movswl %ax, %eax
    movswl \at(%di), %edx
    subl %edx, %eax
    addl %eax, %ebp
    leal 0(,%ebp,8), %eax
    subl %ebp, %eax
    sarl $HZ_HALF_SHIFT, %eax
    movw %ax, \at(%di)
.endm

    .globl qfm_passes
qfm_passes:
    pushl %ebp
    pushl %edi
    pushl %esi
    pushl %ebx
    movl 20(%esp), %esi
    subw $2 * (K_QFM_LEAD + K_QFM_DELAY), %si
    // The front slots are zero while the first windows fill.
    movw $qfm, %di
    movw $K_QFM_FRONT, %cx
    xorl %eax, %eax
    rep stosw
lead:
    CHANNELS
    addw $2, %si
    addw $2, %di
    cmpw $qfm + 2 * (K_QFM_FRONT + 2 * K_QFM_REACH + 1), %di
    jb lead
    // Entry 3's frequency, for entries 0 ... 3 of the first window.
    subw $2, %si
    subw $2, %di
    FREQUENCY
    movw %ax, A(-K_QFM_REACH - 1)
    movw %ax, A(-K_QFM_REACH - 2)
    movw %ax, A(-K_QFM_REACH - 3)
    movswl %ax, %ebp
    shll $2, %ebp
main:
    addw $2, %si
    addw $2, %di
    CHANNELS
    FREQUENCY
    WINDOW LEAVING
    cmpw $qfm + 2 * (K_QFM_FRONT + K_QFM_ENTRIES - 1), %di
    jb main
    // Entries 1547 ... 1549 repeat entry 1546's frequency; DI stays 3
    // entries above the one joining.
    movw KSLOT, %bx
    movw $K_QFM_REACH, %cx
1:  addw $2, %di
    movw %bx, %ax
    WINDOW LEAVING
    loop 1b
    popl %ebx
    popl %esi
    popl %edi
    popl %ebp
    retl

    .section .note.GNU-stack,"",@progbits
