// The foreground run: install, refuse, help or removal.
#ifndef KAVIX_STARTUP_STARTUP_H
#define KAVIX_STARTUP_STARTUP_H

#include <stdint.h>

#include "platform/platform.h"

extern char tsrname[16];
extern uint8_t tsralreadyinstalled;
extern uint8_t thistsrinstalled;
extern uint8_t installedtsrno;
extern char installedtsrname[16];

void checkiftsrisinstalled(void);
void uninstall(void);
void install(void);
void checkforparameters(void);

#endif
