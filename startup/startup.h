// The foreground run: install, refuse, help or removal.
#ifndef KAVIX_STARTUP_STARTUP_H
#define KAVIX_STARTUP_STARTUP_H

#include <stdint.h>

#include "platform/platform.h"
#include "startup/seam.h"

// tsrname and installedtsrname, which have far addresses, and the program's
// main are declared in startup/seam.h.
extern uint8_t tsralreadyinstalled;
extern uint8_t thistsrinstalled;
extern uint8_t installedtsrno;
// The resident copy was found by its memory block: another program has
// taken over its host vector (installedtsrno, read from the copy).
extern uint8_t tsrvectortaken;

void checkiftsrisinstalled(void);
void uninstall(void);
void install(void);
void checkforparameters(void);

#endif
