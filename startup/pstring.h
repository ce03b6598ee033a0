// Length-prefixed strings: a length byte n, n characters, and in this
// program a zero byte behind them.  None of these checks any length.
#ifndef KAVIX_STARTUP_PSTRING_H
#define KAVIX_STARTUP_PSTRING_H

#include "platform/platform.h"

void strctop(char *dst, const char *src);
void _fstrctop(farptr dst, farptr src);
void strptoc(char *dst, const char *src);
void _fstrptoc(farptr dst, farptr src);

#endif
