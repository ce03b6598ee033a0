// FOREIGN.COM: another resident program with the driver's signature, for the
// "another TSR" cases.  FOREIGN name vector: installs on the vector (hex,
// default 60) with the name (default OTHERTSR) and stays resident.  With the
// name "-" it installs a handler without the signature instead, as any
// other resident program would.
#include "platform/dos/dos.h"

extern "C" char foreign_entry[];
extern "C" char plain_entry[];
extern "C" uint8_t foreign_name[64];

int main(int argc, char **argv)
{
    const char *name = argc > 1 ? argv[1] : "OTHERTSR";
    uint8_t vector = argc > 2 ? (uint8_t)pc_strtol(argv[2], 0, 16) : 0x60;
    uint8_t n = 0;
    while (name[n] && n < 62) {
        foreign_name[1 + n] = (uint8_t)name[n];
        n++;
    }
    foreign_name[0] = n;
    foreign_name[1 + n] = 0;
    uint16_t cs;
    asm volatile("movw %%cs, %0" : "=r"(cs));
    bool plain = name[0] == '-' && name[1] == 0;
    char *entry = plain ? plain_entry : foreign_entry;
    setvect(vector, make_far(cs, (uint16_t)(uintptr_t)entry));
    pc_printf("%s resident on %Xh\n", name, vector);
    uint16_t psp = psp_segment();
    keep(0, far_peekw(make_far((uint16_t)(psp - 1), 3)));
    return 1;
}
