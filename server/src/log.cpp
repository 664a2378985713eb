/*
 * Turns an event and its fields into one line of text and hands that line over in a single call. A
 * write first passes the level check, then collects time, level, event and fields in one string,
 * with event and field values going through the quoting step. The finished line goes to the sink
 * if one was given, otherwise to stderr.
 */
#include "log.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace brimble::server {

namespace {

// Indexed by the numeric value of LogLevel, so the order here must match the enum, and the bound
// of 4 in parseLogLevel must match the length.
constexpr std::string_view kLevelNames[] = {"debug", "info", "warn", "error"};

// A value is quoted when it holds anything that would break the key=value reading of the line;
// control characters are escaped so a value can never start a new line.
void appendValue(std::string& line, std::string_view value) {
    bool plain = !value.empty();
    // Read as unsigned so that UTF-8 bytes from 0x80 up don't turn negative and count as control
    // characters.
    for (unsigned char c : value) {
        if (c <= ' ' || c == '"' || c == '=' || c == '\\' || c == 0x7f) plain = false;
    }
    if (plain) {
        line += value;
        return;
    }
    line += '"';
    for (unsigned char c : value) {
        if (c == '"' || c == '\\') {
            line += '\\';
            line += static_cast<char>(c);
        } else if (c < ' ' || c == 0x7f) {
            // Four characters and the terminator fit: a newline becomes \x0a.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            line += hex;
        } else {
            line += static_cast<char>(c);
        }
    }
    line += '"';
}

std::string timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis));
    return text;
}

}  // namespace

std::optional<LogLevel> parseLogLevel(std::string_view text) {
    for (int i = 0; i < 4; ++i) {
        if (text == kLevelNames[i]) return static_cast<LogLevel>(i);
    }
    if (text == "warning") return LogLevel::warn;
    return std::nullopt;
}

Logger::Logger(LogLevel level, Sink sink) : level_(level), sink_(std::move(sink)) {}

void Logger::write(LogLevel level, std::string_view event,
                   std::initializer_list<LogField> fields) const {
    if (!enabled(level)) return;
    std::string line = "ts=" + timestamp();
    line += " level=";
    line += kLevelNames[static_cast<int>(level)];
    line += " event=";
    appendValue(line, event);
    for (const LogField& field : fields) {
        line += ' ';
        // Keys are written as they come, unquoted, so they must be plain words without spaces or
        // equals signs.
        line += field.key;
        line += '=';
        appendValue(line, field.value);
    }
    // A sink gets the line without a newline; only the stderr path adds one.
    if (sink_) {
        sink_(line);
        return;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace brimble::server
