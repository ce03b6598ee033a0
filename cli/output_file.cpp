#include "cli/output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "cli/failure.h"

namespace cli {
namespace {

// Temporary names still to be removed if a signal ends the command: fixed
// storage, so that the handler only reads memory and calls unlink().
enum { MAX_PENDING = 8, NAME_BYTES = 4096 };
char pending[MAX_PENDING][NAME_BYTES];
volatile sig_atomic_t pending_used[MAX_PENDING];

void remove_pending_and_die(int sig)
{
    for (int k = 0; k < MAX_PENDING; k++)
        if (pending_used[k])
            unlink(pending[k]);
    signal(sig, SIG_DFL);
    raise(sig);
}

int remember(const std::string &name)
{
    static bool handlers = false;
    if (!handlers) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            signal(sig, remove_pending_and_die);
        handlers = true;
    }
    for (int k = 0; k < MAX_PENDING; k++) {
        if (!pending_used[k] && name.size() < NAME_BYTES) {
            memcpy(pending[k], name.c_str(), name.size() + 1);
            pending_used[k] = 1;
            return k;
        }
    }
    return -1;
}

void forget(const std::string &name)
{
    for (int k = 0; k < MAX_PENDING; k++)
        if (pending_used[k] && name == pending[k])
            pending_used[k] = 0;
}

std::string folder_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

OutputFile::OutputFile(const std::string &path) : path_(path)
{
    if (standard_output()) {
        if (isatty(STDOUT_FILENO))
            throw Failure("standard output is a terminal; redirect it or give "
                          "a file name");
        fd_ = STDOUT_FILENO;
        committed_ = true;
        return;
    }
    struct stat st;
    if (path.empty() || path.back() == '/' ||
        (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
        throw Failure(path + ": is a folder, not a file name");
    size_t slash = path.rfind('/');
    std::string base =
        slash == std::string::npos ? path : path.substr(slash + 1);
    std::string name = folder_of(path) + "/." + base + ".XXXXXX";
    std::vector<char> t(name.begin(), name.end());
    t.push_back(0);
    fd_ = mkstemp(t.data());
    if (fd_ < 0)
        throw Failure(path + ": cannot write there (" + strerror(errno) + ")");
    temp_ = t.data();
    remember(temp_);
    // mkstemp makes the file private; an output file gets the usual mode.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
}

OutputFile::~OutputFile()
{
    if (standard_output())
        return;
    if (fd_ >= 0)
        close(fd_);
    if (!committed_) {
        unlink(temp_.c_str());
        forget(temp_);
    }
}

void OutputFile::commit()
{
    if (standard_output())
        return;
    if (fd_ >= 0) {
        if (close(fd_) != 0) {
            fd_ = -1;
            throw Failure(path_ + ": writing failed (" + strerror(errno) + ")");
        }
        fd_ = -1;
    }
    if (rename(temp_.c_str(), path_.c_str()) != 0)
        throw Failure(path_ + ": cannot put the file there (" +
                      strerror(errno) + ")");
    committed_ = true;
    forget(temp_);
}

}  // namespace cli
