// The one exception of the system: a platform operation that failed in a way the program does
// not handle. It travels to main, which writes the message and exits with status 255.
#pragma once

#include <stdexcept>
#include <string>

class PlatformFailure : public std::runtime_error {
  public:
    explicit PlatformFailure(const std::string& what) : std::runtime_error(what) {}
};

[[noreturn]] inline void platformFailure(const std::string& what) {
    throw PlatformFailure(what);
}
