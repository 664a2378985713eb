// Structured one-line logs: "ts=... level=... event=... key=value ...", one line per call,
// written whole so lines from many threads never interleave. Callers pass only what an operator
// may read: never an account number, a user's race file or a database address with its password.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace brimble::server {

enum class LogLevel { debug, info, warn, error };

std::optional<LogLevel> parseLogLevel(std::string_view text);

struct LogField {
    std::string_view key;
    std::string value;
};

class Logger {
  public:
    using Sink = std::function<void(std::string_view line)>;

    // Without a sink the lines go to stderr.
    explicit Logger(LogLevel level, Sink sink = {});

    bool enabled(LogLevel level) const { return level >= level_; }
    void write(LogLevel level, std::string_view event,
               std::initializer_list<LogField> fields = {}) const;

  private:
    LogLevel level_;
    Sink sink_;
};

}  // namespace brimble::server
