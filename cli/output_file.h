// An output file that appears only when it is complete: written under a
// temporary name beside its final one, renamed into place by commit().  If
// the command fails or is interrupted before, the temporary file is removed
// and whatever was at the final name stays as it was.  The name "-" is
// standard output, written as it goes.
#ifndef KAVIX_CLI_OUTPUT_FILE_H
#define KAVIX_CLI_OUTPUT_FILE_H

#include <string>

namespace cli {

class OutputFile {
public:
    // Creates the temporary file (mode 0666 less the umask); throws Failure
    // when its folder cannot take it, or for "-" when standard output is a
    // terminal.
    explicit OutputFile(const std::string &path);
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // The open descriptor of the temporary file and its name.
    int fd() const { return fd_; }
    const std::string &temporary() const { return temp_; }
    const std::string &path() const { return path_; }
    bool standard_output() const { return path_ == "-"; }
    // Closes the descriptor when the writer did not (libraries that take it
    // over close it themselves: call released() then).
    void released() { fd_ = -1; }
    // Moves the finished file to its name.
    void commit();

private:
    std::string path_, temp_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace cli

#endif
