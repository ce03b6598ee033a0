// An output file that appears only when it is complete: written under a
// temporary name beside its final one, renamed into place by commit().  If
// the command fails or is interrupted before, the temporary file is removed
// and whatever was at the final name stays as it was.
//
// What stands at the name decides how it is written:
//  - "-" is standard output, written as it goes;
//  - a FIFO or a character device is opened and written straight;
//  - a symlink is followed, and its final target replaced (the temporary
//    file lies in the target's folder, so the rename stays atomic);
//  - a file without write permission is refused, as cp without -f does;
//  - a file with other hard links has this name replaced: the other names
//    keep the old contents;
//  - a file that is replaced keeps its mode.
#ifndef KAVIX_CLI_OUTPUT_FILE_H
#define KAVIX_CLI_OUTPUT_FILE_H

#include <string>

namespace cli {

class OutputFile {
public:
    // Creates the temporary file (mode 0666 less the umask, or the mode of
    // the file it replaces) or opens the FIFO or device; throws Failure
    // when its folder cannot take it, when the target is read-only or is
    // `input` itself (same device and inode; "" or "-": no input file to
    // guard), or for "-" when standard output is a terminal.
    explicit OutputFile(const std::string &path, const std::string &input = "");
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // The open descriptor written to and the names.
    int fd() const { return fd_; }
    const std::string &temporary() const { return temp_; }
    const std::string &path() const { return path_; }
    bool standard_output() const { return path_ == "-"; }
    // Written as it goes, without a temporary file: standard output, a FIFO
    // or a character device.
    bool straight() const { return straight_; }
    // True when the descriptor cannot seek (a pipe): a format whose header
    // is completed at the end cannot go there.
    bool pipe() const { return pipe_; }
    // Closes the descriptor when the writer did not (libraries that take it
    // over close it themselves: call released() then).
    void released() { fd_ = -1; }
    // Moves the finished file to its name.
    void commit();

private:
    std::string path_, target_, temp_;
    int fd_ = -1;
    bool committed_ = false, straight_ = false, pipe_ = false;
};

// Throws usage_error when the two output names would be the same file (the
// same name after symlinks, or the same device and inode).
void refuse_same_output(const std::string &a, const std::string &b,
                        const std::string &what);

// Installs the handlers that remove temporary files on the signals that end
// the command; a signal inherited as ignored stays ignored.
void handle_ending_signals();

}  // namespace cli

#endif
