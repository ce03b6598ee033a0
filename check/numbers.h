// The little arithmetic KVCHECK's reports need that the platform does not
// have.  Foreground only (floating point).
#ifndef KAVIX_CHECK_NUMBERS_H
#define KAVIX_CHECK_NUMBERS_H

double square_root(double v);   // 0 for v <= 0
double decibels(double ratio);  // 20 log10(ratio); ratio > 0

#endif
