#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One piece of an item-list log line. Strings are viewed, not copied, so items must not outlive
// the statement that builds them (which is how the list form is used).
class LogItem {
public:
    LogItem(const char* text) : m_view(text ? text : "") {}
    LogItem(const std::string& text) : m_view(text) {}
    LogItem(std::string_view text) : m_view(text) {}
    LogItem(char c) : m_length(1), m_owned(true) { m_buffer[0] = c; }

    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) LogItem(T value) : m_owned(true) {
        if constexpr (std::is_signed_v<T>) {
            SetInteger(static_cast<int64_t>(value));
        } else {
            SetUnsigned(static_cast<uint64_t>(value));
        }
    }

    // A template so that pointers do not quietly turn into "True".
    template <std::same_as<bool> T>
    LogItem(T value) : m_view(value ? "True" : "False") {}

    LogItem(float value);
    LogItem(double value);
    LogItem(long double value) : LogItem(static_cast<double>(value)) {}

    std::string_view Text() const {
        return m_owned ? std::string_view(m_buffer, m_length) : m_view;
    }

private:
    void SetInteger(int64_t value);
    void SetUnsigned(uint64_t value);

    // Numbers are formatted in place; the view is rebuilt from the buffer so copies stay valid.
    char m_buffer[40];
    uint8_t m_length = 0;
    bool m_owned = false;
    std::string_view m_view;
};

// Diagnostics: each call writes exactly one line to stderr (stdout belongs to script output).
class Logger {
public:
    static void d(std::string_view message);
    static void e(std::string_view message);
    static void w(std::string_view message);

    // Each item's text followed by one space: d({"Target: ", 5}) writes "Target:  5 ".
    static void d(std::initializer_list<LogItem> items);
    static void e(std::initializer_list<LogItem> items);
    static void w(std::initializer_list<LogItem> items);

    // Local time as "MM/DD/YYYY HH:MM:SS".
    static void d(std::chrono::system_clock::time_point time);

    // "title: 1 - 2 - 3".
    static void d(std::string_view title, const std::vector<int>& list);
    static void d(std::string_view title, std::span<const int> array);

    // With capture on, every line is also kept until taken, so tests can read the log.
    static void SetCapture(bool on);
    static std::vector<std::string> TakeCapturedLines();

    // Shortest text that reads back to the same value, in the style of a C# ToString.
    static std::string FormatFloat(float value);
    static std::string FormatDouble(double value);

private:
    static void Write(std::string_view line);
    static std::string Join(std::initializer_list<LogItem> items);
    static std::string JoinInts(std::string_view title, std::span<const int> values);
};
