// The command's two verbs and what each is told on the command line.
#ifndef KAVIX_CLI_VERBS_H
#define KAVIX_CLI_VERBS_H

#include <stdint.h>

#include <string>

namespace cli {

// Limits of what the driver and the files can take.
enum : uint32_t {
    RX_LOWEST_RATE = 2,      // the driver raises 0 and 1 to 2
    RX_HIGHEST_RATE = 5000,  // above, the driver runs at 400 a second
    TX_LOWEST_RATE = 2,
    TX_HIGHEST_RATE = 6553,     // the driver's rate in tenths is 16-bit
    FIXED_TX_RATE = 4800,       // AM and 8-bit FM always send at this pace
    LONGEST_LINE = 1000000,     // libpng's default limit for readers
    TALLEST_PICTURE = 1000000,  // the same for the number of lines
    MOST_TX_VALUES = 1u << 24,  // about an hour at 4800 values a second
};

struct ReceiveOptions {
    std::string input;       // "-": standard input
    int raw_rate = 0;        // headerless input at this rate (0: a header)
    int channels = 1;        // of headerless input
    std::string values_out;  // raw bytes, one value each ("-": stdout)
    std::string png_out;
    bool picture = false;  // the PNG in picture levels, not raw values
    // Values per line of the PNG (0: none), fractional when the sender's
    // line is not a whole number of values: row r starts at the value
    // nearest r * line.
    double line = 0;
    uint32_t lines = 0;  // keep at most this many lines (0: all)
    uint64_t skip = 0;   // values dropped before the first row
    // The channel heard (1 is the left): 0 mixes them all.
    int channel = 0;
    std::string mode = "fm";  // am, fm, fm2
    uint32_t rate = 4800;
    int card = 16;
    bool correction_given = false;
    int correction = 0;  // tenths of Hz
    double gain_db = 0;
    // -g auto: the gain that brings the recording to the level the mode's
    // demodulator reads best at (cli/receive.cpp), printed for reuse.
    bool gain_auto = false;
    bool marker = false;
    bool quiet = false;  // no summary
};

struct TransmitOptions {
    std::string input;        // raw values or a PNG; "-": standard input
    std::string output;       // "-": standard output, as AU
    bool raw_out = false;     // headerless signed 16-bit samples
    std::string mode = "fm";  // am, fm
    uint32_t rate = 4800;
    int card = 16;
    bool correction_given = false;
    int correction = 0;
    bool marker = false;
    // Pixels 0-255 become values 0-63 unless --no-scale; raw values only
    // with an explicit --scale.
    bool scale_given = false;
    bool no_scale = false;
    bool force = false;  // send raw values that look like another format
    int out_rate = 0;    // the card's output resampled to this (0: as played)
    bool quiet = false;  // no summary, no warnings
};

// Each returns the exit code; a problem throws Failure.
int receive(const ReceiveOptions &o);
int transmit(const TransmitOptions &o);

}  // namespace cli

#endif
