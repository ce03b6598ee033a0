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
    MOST_TX_VALUES = 1u << 24,  // about an hour at 4800 values a second
};

struct ReceiveOptions {
    std::string input;
    std::string values_out;  // raw bytes, one value each
    std::string png_out;
    uint32_t line = 0;        // values per line of the PNG
    uint32_t lines = 0;       // keep at most this many lines (0: all)
    std::string mode = "fm";  // am, fm, fm2
    uint32_t rate = 4800;
    int card = 16;
    bool correction_given = false;
    int correction = 0;  // tenths of Hz
    double gain_db = 0;
    bool marker = false;
};

struct TransmitOptions {
    std::string input;  // raw values or a greyscale PNG
    std::string output;
    std::string mode = "fm";  // am, fm
    uint32_t rate = 4800;
    int card = 16;
    bool correction_given = false;
    int correction = 0;
    bool marker = false;
    bool scale = false;  // pixels 0-255 become values 0-63
};

// Each returns the exit code; a problem throws Failure.
int receive(const ReceiveOptions &o);
int transmit(const TransmitOptions &o);

}  // namespace cli

#endif
