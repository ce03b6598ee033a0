/*
 * Draws a one-line bar that show() overwrites in place by returning to the line's start; finish()
 * erases it and turns drawing off, so the destructor's second call does nothing.
 */
#include "cli/progress.h"

#include <stdio.h>
#include <unistd.h>

namespace cli {

Progress::Progress(const std::string &what)
    : what_(what), on_(isatty(STDERR_FILENO) != 0),
      last_(std::chrono::steady_clock::now())
{
}

Progress::~Progress()
{
    finish();
}

void Progress::finish()
{
    if (drawn_)
        fprintf(stderr, "\r\033[K");
    drawn_ = false;
    on_ = false;
}

void Progress::show(double share, double seconds)
{
    if (!on_)
        return;
    auto t = std::chrono::steady_clock::now();
    // The first call draws at once, however soon it follows the constructor.
    if (drawn_ && t - last_ < std::chrono::milliseconds(100))
        return;
    last_ = t;
    drawn_ = true;
    int s = (int)seconds;
    if (share < 0) {
        fprintf(stderr, "\r%s  %d:%02d of audio", what_.c_str(), s / 60,
                s % 60);
        fflush(stderr);
        return;
    }
    enum { WIDTH = 30 };
    // Rounded to the nearest cell: a share of 0.5 fills 15 of 30, 0.99 already all 30. A share
    // above 1 is capped below.
    int filled = (int)(share * WIDTH + 0.5);
    if (filled > WIDTH)
        filled = WIDTH;
    char bar[WIDTH + 1];
    for (int k = 0; k < WIDTH; k++)
        bar[k] = k < filled ? '#' : '.';
    bar[WIDTH] = 0;
    fprintf(stderr, "\r%s [%s] %3d%%  %d:%02d of audio", what_.c_str(), bar,
            (int)(share * 100 + 0.5), s / 60, s % 60);
    fflush(stderr);
}

}  // namespace cli
