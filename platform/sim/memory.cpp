// Conventional memory: 1 MB addressed linearly, plus the driver's own static
// objects that get far addresses.  Those are C++ globals in host memory; they
// are mapped at linear addresses inside the driver's segment, as they lie on
// DOS, and every access to those addresses (far pointers, DMA, peek/poke)
// reaches the host object.  Which objects they are is the driver's one list,
// KAVIX_FAR_OBJECTS of startup/seam.h.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "startup/seam.h"

#include "platform/sim/machine.h"

// Weak references: a test program that never links the module defining one
// of these objects sees a null address and the mapping is simply absent.
#define WEAK_REFERENCE(object)                                                 \
    extern decltype(object) object __attribute__((weak));
KAVIX_FAR_OBJECTS(WEAK_REFERENCE)
#undef WEAK_REFERENCE

namespace sim {
namespace machine {
namespace {

uint8_t ram[MEMORY_BYTES];

struct Mapping {
    const char *name;
    uint8_t *host;
    uint32_t size;
    uint32_t linear;
};

Mapping maps[] = {
#define MAPPING(object) {#object, (uint8_t *)&object, sizeof object, 0},
    KAVIX_FAR_OBJECTS(MAPPING)
#undef MAPPING
};

enum {
    MAP_COUNT = sizeof maps / sizeof maps[0],
    MAP_STORAGE = 0  // the list names the transfer storage first
};

const uint32_t driver_base = (uint32_t)DRIVER_PSP << 4;

// The objects lie one after another from FAR_OBJECTS_OFS of the driver's
// segment on, each on a 32-byte boundary; laid out on first use, so that
// place_storage can move the storage for good.
Mapping *mappings()
{
    static bool laid_out = false;
    if (!laid_out) {
        uint32_t at = driver_base + FAR_OBJECTS_OFS;
        for (Mapping &m : maps) {
            m.linear = at;
            at = (at + m.size + 31) & ~(uint32_t)31;
        }
        laid_out = true;
    }
    return maps;
}

uint32_t wrap(uint32_t linear)
{
    return linear & (MEMORY_BYTES - 1);  // A20 off: the 8086 wrap at 1 MB
}

uint8_t *locate(uint32_t linear)
{
    linear = wrap(linear);
    const Mapping *map = mappings();
    for (int k = 0; k < MAP_COUNT; k++) {
        const Mapping &m = map[k];
        if (m.host && linear >= m.linear && linear < m.linear + m.size)
            return m.host + (linear - m.linear);
    }
    return &ram[linear];
}

bool inside_driver_segment(uint32_t first, uint32_t size)
{
    return first >= driver_base && first + size <= driver_base + 0x10000;
}

}  // namespace

uint8_t read_byte(uint32_t linear)
{
    return *locate(linear);
}

void write_byte(uint32_t linear, uint8_t v)
{
    *locate(linear) = v;
}

uint8_t *memory_span(uint32_t linear, uint32_t bytes)
{
    if (linear >= MEMORY_BYTES || bytes > MEMORY_BYTES - linear)
        return nullptr;
    uint32_t end = linear + bytes;
    const Mapping *map = mappings();
    for (int k = 0; k < MAP_COUNT; k++) {
        const Mapping &m = map[k];
        if (!m.host || end <= m.linear || linear >= m.linear + m.size)
            continue;
        if (linear >= m.linear && end <= m.linear + m.size)
            return m.host + (linear - m.linear);
        return nullptr;  // partly an object, partly not
    }
    return &ram[linear];
}

void reset_memory()
{
    memset(ram, 0, MEMORY_BYTES);
}

}  // namespace machine

uint8_t *memory()
{
    machine::ensure_power();
    return machine::ram;
}

uint8_t peekb(uint32_t linear)
{
    machine::ensure_power();
    return machine::read_byte(linear);
}

void pokeb(uint32_t linear, uint8_t v)
{
    machine::ensure_power();
    machine::write_byte(linear, v);
}

uint16_t peekw(uint32_t linear)
{
    return (uint16_t)(peekb(linear) | (peekb(linear + 1) << 8));
}

void pokew(uint32_t linear, uint16_t v)
{
    pokeb(linear, (uint8_t)v);
    pokeb(linear + 1, (uint8_t)(v >> 8));
}

void poke_bytes(uint32_t linear, const void *bytes, size_t n)
{
    const uint8_t *b = (const uint8_t *)bytes;
    for (size_t k = 0; k < n; k++)
        pokeb((uint32_t)(linear + k), b[k]);
}

uint16_t driver_psp()
{
    return machine::DRIVER_PSP;
}

void place_storage(uint32_t linear)
{
    machine::mappings()[machine::MAP_STORAGE].linear = machine::wrap(linear);
}

}  // namespace sim

using namespace sim::machine;

farptr far_from_near(const void *p)
{
    const uint8_t *b = (const uint8_t *)p;
    const Mapping *map = mappings();
    for (int k = 0; k < MAP_COUNT; k++) {
        const Mapping &m = map[k];
        if (!m.host || b < m.host || b > m.host + m.size)
            continue;
        uint32_t linear = m.linear + (uint32_t)(b - m.host);
        if (inside_driver_segment(m.linear, m.size))
            return make_far(DRIVER_PSP, (uint16_t)(linear - driver_base));
        return make_far((uint16_t)(linear >> 4), (uint16_t)(linear & 15));
    }
    fprintf(stderr,
            "simulated PC: far_from_near(%p) names no object of the driver "
            "that has a far address (",
            p);
    for (int k = 0; k < MAP_COUNT; k++)
        fprintf(stderr, "%s%s", k ? ", " : "", map[k].name);
    fprintf(stderr, ")\n");
    abort();
}

void *far_to_near(farptr p)
{
    sim::machine::ensure_power();
    return locate(far_linear(p));
}

uint8_t far_peekb(farptr p)
{
    return sim::peekb(far_linear(p));
}

void far_pokeb(farptr p, uint8_t value)
{
    sim::pokeb(far_linear(p), value);
}

// A word at the last offset of a segment takes its high byte from offset 0
// of the same segment, as the processor's offset arithmetic does.
uint16_t far_peekw(farptr p)
{
    return (uint16_t)(far_peekb(p) | (far_peekb(far_add(p, 1)) << 8));
}

void far_pokew(farptr p, uint16_t value)
{
    far_pokeb(p, (uint8_t)value);
    far_pokeb(far_add(p, 1), (uint8_t)(value >> 8));
}

// Byte by byte from the first byte on, as REP MOVSB copies.
void far_memcpy(farptr dst, farptr src, uint16_t n)
{
    for (uint16_t k = 0; k < n; k++)
        far_pokeb(far_add(dst, k), far_peekb(far_add(src, k)));
}

void far_memset(farptr dst, uint8_t value, uint16_t n)
{
    for (uint16_t k = 0; k < n; k++)
        far_pokeb(far_add(dst, k), value);
}

void far_strcpy(farptr dst, farptr src)
{
    for (uint16_t k = 0;; k++) {
        uint8_t c = far_peekb(far_add(src, k));
        far_pokeb(far_add(dst, k), c);
        if (c == 0)
            break;
    }
}

uint16_t far_strlen(farptr s)
{
    uint16_t n = 0;
    while (far_peekb(far_add(s, n)) != 0)
        n++;
    return n;
}

uint16_t data_segment(void)
{
    return DRIVER_PSP;
}
