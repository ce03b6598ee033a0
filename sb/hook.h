// A block hook: called once per finished block from the card's interrupt,
// with interrupts disabled, and handed the session's signal state and the
// block the card has just finished (sample 0 of it, as a near pointer; the
// history lies in front of it).  The signal processing's hooks are of this
// type; the card knows nothing else of them.  (One code segment: a code
// pointer is the hook's whole address, replaced in one store the interrupt
// cannot split.)
#ifndef KAVIX_SB_HOOK_H
#define KAVIX_SB_HOOK_H

struct session_state;

typedef void (*hookptr)(session_state &state, void *block);

#endif
