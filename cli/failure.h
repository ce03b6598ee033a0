// The one kind of error the command reports: a single line for the user,
// after which it exits with a non-zero code and leaves no output behind.
#ifndef KAVIX_CLI_FAILURE_H
#define KAVIX_CLI_FAILURE_H

#include <stdexcept>
#include <string>

namespace cli {

struct Failure : std::runtime_error {
    explicit Failure(const std::string &line) : std::runtime_error(line) {}
};

}  // namespace cli

#endif
