#include "cli/output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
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
enum { MAX_PENDING = 8, NAME_BYTES = 4096, MOST_LINKS = 40 };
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

std::string base_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name a chain of symlinks ends at, which need not exist yet (a
// dangling link names the file to create).
std::string final_target(const std::string &path)
{
    std::string name = path;
    for (int k = 0; k < MOST_LINKS; k++) {
        struct stat st;
        if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return name;
        std::vector<char> to((size_t)PATH_MAX + 1);
        ssize_t n = readlink(name.c_str(), to.data(), PATH_MAX);
        if (n < 0)
            throw Failure(path + ": " + strerror(errno));
        std::string link(to.data(), (size_t)n);
        name = link[0] == '/' ? link : folder_of(name) + "/" + link;
    }
    throw Failure(path + ": " + strerror(ELOOP));
}

// The final target with its folder made absolute, for comparing names of
// files that do not exist yet.
std::string canonical(const std::string &path)
{
    std::string target = final_target(path);
    char *folder = realpath(folder_of(target).c_str(), nullptr);
    if (!folder)
        return target;
    std::string name = std::string(folder) + "/" + base_of(target);
    free(folder);
    return name;
}

bool same_inode(const std::string &a, const std::string &b)
{
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

void handle_ending_signals()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Each of these ends the command by default; SIGXFSZ comes with
    // `ulimit -f`, SIGXCPU with `ulimit -t`.  One the command was started
    // with ignored (nohup's SIGHUP, a shell's SIGINT for a background job)
    // stays ignored.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGXFSZ, SIGXCPU,
                    SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF}) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction a;
        memset(&a, 0, sizeof a);
        a.sa_handler = remove_pending_and_die;
        sigemptyset(&a.sa_mask);
        sigaction(sig, &a, nullptr);
    }
}

void refuse_same_output(const std::string &a, const std::string &b,
                        const std::string &what)
{
    if (a.empty() || b.empty() || a == "-" || b == "-")
        return;
    if (same_inode(a, b) || canonical(a) == canonical(b))
        throw usage_error(what + ": " + a + " and " + b +
                          " are the same file; give each its own name");
}

OutputFile::OutputFile(const std::string &path, const std::string &input)
    : path_(path)
{
    if (standard_output()) {
        if (isatty(STDOUT_FILENO))
            throw Failure("standard output is a terminal; redirect it or give "
                          "a file name");
        fd_ = STDOUT_FILENO;
        straight_ = true;
        pipe_ = lseek(fd_, 0, SEEK_CUR) < 0;
        committed_ = true;
        return;
    }
    if (path.empty() || path.back() == '/')
        throw Failure(path + ": is a folder, not a file name");
    struct stat st;
    bool exists = stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        throw Failure(path + ": is a folder, not a file name");
    if (exists && !input.empty() && input != "-" && same_inode(input, path))
        throw Failure(path + ": is the input itself; give the output another "
                             "name");
    // Opened by its own name: /dev/stdout leads to a pipe through links
    // that name no file.
    if (exists && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
        fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0)
            throw Failure(path + ": " + strerror(errno));
        straight_ = true;
        pipe_ = lseek(fd_, 0, SEEK_CUR) < 0;
        committed_ = true;
        return;
    }
    if (exists && !S_ISREG(st.st_mode))
        throw Failure(path + ": not a file, a FIFO or a character device");
    target_ = final_target(path);
    // Without write permission the file is refused, even where the folder
    // would let the rename replace it (and for root, as cp does without
    // -f when no one may write it).
    if (exists && ((st.st_mode & 0222) == 0 || access(path.c_str(), W_OK)))
        throw Failure(path + ": the file is read-only; remove it or make it "
                             "writable first");
    std::string name = folder_of(target_) + "/." + base_of(target_) + ".XXXXXX";
    std::vector<char> t(name.begin(), name.end());
    t.push_back(0);
    // The handlers first, so that no signal finds the file created but
    // not yet remembered.
    handle_ending_signals();
    fd_ = mkstemp(t.data());
    if (fd_ < 0)
        throw Failure(path + ": cannot write there (" + strerror(errno) + ")");
    temp_ = t.data();
    remember(temp_);
    // mkstemp makes the file private; an output file gets the mode of the
    // file it replaces (less set-user and set-group ID), else the usual.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, exists ? st.st_mode & 01777 : 0666 & ~mask);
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
        int closed = close(fd_);
        fd_ = -1;
        if (closed != 0)
            throw Failure(path_ + ": writing failed (" + strerror(errno) + ")");
    }
    if (straight_)
        return;
    if (rename(temp_.c_str(), target_.c_str()) != 0)
        throw Failure(path_ + ": cannot put the file there (" +
                      strerror(errno) + ")");
    committed_ = true;
    forget(temp_);
}

}  // namespace cli
