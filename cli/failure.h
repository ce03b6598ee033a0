// The errors the command reports: a single line for the user, after which
// it exits with a non-zero code (2 for a wrong command line, 1 for anything
// else) and leaves no output file behind.
#ifndef KAVIX_CLI_FAILURE_H
#define KAVIX_CLI_FAILURE_H

#include <stdexcept>
#include <string>

namespace cli {

struct Failure : std::runtime_error {
    explicit Failure(const std::string &line) : std::runtime_error(line) {}
};

// A command line the command cannot act on, whatever the files hold.
struct usage_error : Failure {
    explicit usage_error(const std::string &line) : Failure(line) {}
};

}  // namespace cli

#endif
