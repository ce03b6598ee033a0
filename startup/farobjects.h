// The driver's objects that are reached through far pointers: the transfer
// storage, which the DMA reads and writes, and the names that go to the host
// or through the far string functions.  On DOS every object of the driver
// has a far address; the simulated PC keeps the driver's globals in host
// memory and gives one to exactly the objects listed here, so this list is
// where a new one is added.
//
// KAVIX_FAR_OBJECTS(OBJECT) expands OBJECT(name) once per object, the
// transfer storage first.
#ifndef KAVIX_STARTUP_FAROBJECTS_H
#define KAVIX_STARTUP_FAROBJECTS_H

#include "host/hostcalls.h"
#include "startup/startup.h"
#include "sb/buffers.h"

#define KAVIX_FAR_OBJECTS(OBJECT)                                              \
    OBJECT(mem_8)                                                              \
    OBJECT(ptsrname)                                                           \
    OBJECT(tsrname)                                                            \
    OBJECT(installedtsrname)

#endif
