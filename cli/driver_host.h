// KAVIX installed in the simulated PC and driven the way a DOS host drives
// it: the program started from the command line, then the software
// interrupt's functions and the far entries GET_PIXEL and PUT_PIXEL.  The
// card's input and output are the simulated card's; the clock runs only
// when asked to.
#ifndef KAVIX_CLI_DRIVER_HOST_H
#define KAVIX_CLI_DRIVER_HOST_H

#include <stdint.h>

#include <functional>
#include <vector>

#include "platform/platform.h"

namespace cli {

enum { CARD_RATE = 43200, BLOCK = 1500 };

// The correction (tenths of Hz) that makes the driver's calibrated rate
// exactly 43200 Hz, the rate at which the simulated card (and DOSBox's)
// really runs; the driver's own calibration assumes a real card's faster
// clock.
int exact_correction(bool sixteen);

struct DriverSetup {
    bool sixteen = true;  // DSP 4.05 with 16-bit transfers, else DSP 3.02
    int correction = 0;   // the driver's -c option, tenths of Hz
    bool am_transmit = false;
};

// One per process: the simulated PC is one machine.
class DriverHost {
public:
    // Powers the machine on and installs the driver; throws Failure with
    // the driver's last message when it does not stay resident.
    explicit DriverHost(const DriverSetup &setup);

    // Function 3: the receive mode (0 AM, 1 FM, -2 FM second table).
    void set_receive_mode(int16_t mode);
    // Functions 1 and 2: the rate in effect as the driver reports it.
    uint16_t start_receiving(uint16_t rate);
    uint16_t start_transmitting(uint16_t rate);
    // GET_PIXEL: false when the queue is empty.
    bool get_value(uint8_t *value);
    // PUT_PIXEL: false when the queue is full (the value was dropped).
    bool put_value(uint8_t value);
    // Function 4, and function FFh.
    void go_idle();
    void remove();

    // The card's input from now on: `source(n)` is the signed 16-bit
    // sample at clock sample n.
    void set_input(std::function<int16_t(uint64_t)> source);
    // The same as a stretch of samples from clock sample `first` on, silence
    // around them; read where they lie until the next set_input*().
    void set_input_samples(uint64_t first, const int16_t *samples,
                           size_t count);
    // Advances the card's clock by n samples (blocks and their interrupts
    // happen on the way).
    void run(uint64_t samples);
    uint64_t now() const;

    // What the card has played since power on, one entry per sample.
    size_t played_count() const;
    // Moves what the card has played into `to` as signed 16-bit samples
    // (8-bit ones shifted up by 8), so that a transmission of any length
    // is taken in pieces; played_count() starts again from 0.
    void take_played(std::vector<int16_t> *to);

    bool sixteen() const { return setup_.sixteen; }
    // The transmitter keying line (RTS of COM1, which the driver keys).
    bool keyed() const;

private:
    REGPACK call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0);
    DriverSetup setup_;
    farptr get_entry_{0, 0};
    farptr put_entry_{0, 0};
};

}  // namespace cli

#endif
