// A progress bar on standard error, drawn only when standard error is a
// terminal (a log file or a pipe gets nothing), redrawn at most ten times a
// second.
#ifndef KAVIX_CLI_PROGRESS_H
#define KAVIX_CLI_PROGRESS_H

#include <chrono>
#include <string>

namespace cli {

class Progress {
public:
    explicit Progress(const std::string &what);
    ~Progress();  // clears the bar's line if finish() did not
    // share: 0..1 of the work (negative when not known: no bar then);
    // seconds: how much audio that is.
    void show(double share, double seconds);
    // Clears the bar's line, before the command prints its report there.
    void finish();

private:
    std::string what_;
    bool on_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace cli

#endif
