// Forced into every file of the driver in the fuzzing build: the driver's
// globals (initialised and zeroed alike) go to sections of their own, which
// fresh_driver() sets back to their contents at load before each input.
#pragma clang section bss = "kavix_bss" data = "kavix_data"
