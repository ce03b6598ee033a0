// The program's own options, beside the card settings (config/settings.h):
// what a start-up is asked to do.  Scanned with the card settings' rules
// (config/param.h): letters in either case, the value directly behind.
#ifndef KAVIX_CONFIG_OPTIONS_H
#define KAVIX_CONFIG_OPTIONS_H

#include <stdint.h>

// -U: remove the resident copy.
bool uninstall_requested(void);

// -IXX: the host interrupt, hexadecimal; `vector` when the option is absent
// or gives 0.
uint8_t host_vector_option(uint8_t vector);

// ? or -?: print the options.
bool help_requested(void);

#endif
