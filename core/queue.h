// The value queue lives with the sessions that fill and drain it
// (dsp/queue.h).  This name stays only for fuzz/hooks_fuzz.cpp, which still
// includes it; the driver, its tests and the benchmark include dsp/queue.h.
#ifndef KAVIX_CORE_QUEUE_H
#define KAVIX_CORE_QUEUE_H

#include "dsp/queue.h"

#endif
