// Common start for the signal tests: the driver as loaded and calibrated
// with the default settings on a 16-bit card (realsamplerate 432104),
// an empty queue, the receive and transmit state at rest, and the blocks
// laid out in the transfer storage with an 80-sample history.
#ifndef KAVIX_TESTS_SIGNAL_FIXTURE_H
#define KAVIX_TESTS_SIGNAL_FIXTURE_H

#include <gtest/gtest.h>

#include <vector>

#include "config/calib.h"
#include "config/settings.h"
#include "host/hostcalls.h"
#include "signal/demod.h"
#include "signal/modulate.h"
#include "signal/queue.h"
#include "signal/rxblock.h"
#include "session/session.h"
#include "sb/buffers.h"
#include "sb/setup.h"
#include "tests/support/signal.h"

class Signal : public ::testing::Test {
protected:
    void SetUp() override { calibrated(1, 0); }

    // Calibrates for this card width and correction, and puts everything
    // else back where a freshly loaded driver has it, with the tables a
    // transmit start makes.
    void calibrated(int16_t sixteen, int16_t correction)
    {
        card.use16bit = sixteen;
        corfactor = correction;
        calibrate(sixteen);
        prepare_tx_tables();
        reset_session_state();
        sig::layout8();
        sig::layout16();
    }

    static std::vector<uint8_t> drain()
    {
        std::vector<uint8_t> out;
        while (!queue_empty(session.queue))
            out.push_back(dequeueb(session.queue));
        return out;
    }
};

#endif
