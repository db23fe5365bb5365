/*
 * Turns values into text and sends finished lines to stderr. Item lists and integer lists are
 * joined into one string and a time point is formatted as local time, then all of them pass
 * through Write, which adds the newline. Floating-point items and the public format functions
 * share one formatter, so a number looks the same wherever it is shown. One mutex guards the
 * output, the capture switch and the captured lines.
 */
#include "foundation/Logger.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace {

std::mutex g_mutex;
bool g_capture = false;
std::vector<std::string> g_captured;

// Writes `value` the way C# prints a float or double: the shortest round-trip digits, plain
// unless the exponent runs past the type's round-trip precision or below 1e-4, then "E+XX".
size_t FormatNet(char* out, double value, bool isFloat) {
    // No size is checked and no terminator is written; the caller gets the length and must bring
    // enough room. The longest double, 17 digits with a sign and a three-digit negative exponent,
    // takes 24 characters.
    char* start = out;
    if (std::isnan(value)) {
        for (char c : std::string_view("NaN"))
            *out++ = c;
        return out - start;
    }
    // signbit also catches negative zero, which prints as "-0".
    if (std::signbit(value)) *out++ = '-';
    if (std::isinf(value)) {
        for (char c : std::string_view("Infinity"))
            *out++ = c;
        return out - start;
    }
    if (value == 0) {
        *out++ = '0';
        return out - start;
    }

    char sci[48];
    // A float is narrowed back before conversion, so 0.1f gives "0.1" and not the longer digits of
    // its double value.
    std::to_chars_result result =
        isFloat
            ? std::to_chars(sci, sci + sizeof sci, std::fabs(static_cast<float>(value)),
                            std::chars_format::scientific)
            : std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific);
    std::string_view text(sci, result.ptr - sci);
    size_t e = text.find('e');
    char digits[24];
    int digitCount = 0;
    for (char c : text.substr(0, e)) {
        if (c != '.') digits[digitCount++] = c;
    }
    // to_chars writes the exponent as e+XX or e-XX.
    int exponent = 0;
    // The offset of 2 skips the 'e' and the sign, since from_chars does not accept a '+'.
    std::from_chars(text.data() + e + 2, text.data() + text.size(), exponent);
    if (text[e + 1] == '-') exponent = -exponent;

    // scale counts the digits before the decimal point: 1234.5 is 1.2345e+03, so 4; 0.005 is
    // 5e-03, so -2.
    int scale = exponent + 1;
    int maxDigits = std::max(digitCount, isFloat ? 9 : 17);
    // For a double, 1e16 has scale 17 and prints plain, while 1e17 becomes "1E+17". At the small
    // end 0.0001 stays plain and 0.00001 becomes "1E-05".
    bool scientific = scale > maxDigits || scale < -3;
    int digPos = scientific ? 1 : scale;
    int next = 0;
    if (digPos > 0) {
        // Zeros fill in once the digits run out: "12" with scale 4 gives "1200".
        for (; digPos > 0; --digPos)
            *out++ = next < digitCount ? digits[next++] : '0';
    } else {
        *out++ = '0';
    }
    if (next < digitCount || digPos < 0) {
        *out++ = '.';
        // A negative position is the number of zeros after the point: 0.005 has -2, giving "0.00"
        // and then the 5.
        for (; digPos < 0; ++digPos)
            *out++ = '0';
        while (next < digitCount)
            *out++ = digits[next++];
    }
    if (scientific) {
        int shown = scale - 1;
        *out++ = 'E';
        *out++ = shown < 0 ? '-' : '+';
        int magnitude = std::abs(shown);
        // The exponent has at least two digits, so 5 is shown as "05" and 308 as it is.
        if (magnitude < 10) *out++ = '0';
        out = std::to_chars(out, out + 8, magnitude).ptr;
    }
    return out - start;
}

}  // namespace

LogItem::LogItem(float value) : m_owned(true) {
    m_length = static_cast<uint8_t>(FormatNet(m_buffer, value, true));
}

LogItem::LogItem(double value) : m_owned(true) {
    m_length = static_cast<uint8_t>(FormatNet(m_buffer, value, false));
}

void LogItem::SetInteger(int64_t value) {
    // The smallest int64_t needs 20 characters, so the conversion cannot run out of buffer.
    m_length = static_cast<uint8_t>(std::to_chars(m_buffer, m_buffer + sizeof m_buffer, value).ptr -
                                    m_buffer);
}

void LogItem::SetUnsigned(uint64_t value) {
    m_length = static_cast<uint8_t>(std::to_chars(m_buffer, m_buffer + sizeof m_buffer, value).ptr -
                                    m_buffer);
}

std::string Logger::FormatFloat(float value) {
    char buffer[40];
    return std::string(buffer, FormatNet(buffer, value, true));
}

std::string Logger::FormatDouble(double value) {
    char buffer[40];
    return std::string(buffer, FormatNet(buffer, value, false));
}

void Logger::Write(std::string_view line) {
    std::string out;
    out.reserve(line.size() + 1);
    out.append(line);
    out.push_back('\n');
    std::lock_guard lock(g_mutex);
    // One fwrite per line so lines from different threads never interleave.
    std::fwrite(out.data(), 1, out.size(), stderr);
    // Kept without the newline, and under the same lock as the output, so the captured order
    // matches stderr.
    if (g_capture) g_captured.emplace_back(line);
}

std::string Logger::Join(std::initializer_list<LogItem> items) {
    std::string line;
    for (const LogItem& item : items) {
        line.append(item.Text());
        line.push_back(' ');
    }
    return line;
}

std::string Logger::JoinInts(std::string_view title, std::span<const int> values) {
    std::string line(title);
    line.append(": ");
    char buffer[16];
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) line.append(" - ");
        line.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, values[i]).ptr);
    }
    return line;
}

// The d, e and w forms write alike: no level mark is added and no level is filtered out.
void Logger::d(std::string_view message) {
    Write(message);
}
void Logger::e(std::string_view message) {
    Write(message);
}
void Logger::w(std::string_view message) {
    Write(message);
}

void Logger::d(std::initializer_list<LogItem> items) {
    Write(Join(items));
}
void Logger::e(std::initializer_list<LogItem> items) {
    Write(Join(items));
}
void Logger::w(std::initializer_list<LogItem> items) {
    Write(Join(items));
}

void Logger::d(std::chrono::system_clock::time_point time) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    // localtime_r fills this local struct, so threads do not share a result.
    localtime_r(&seconds, &local);
    char text[32];
    size_t length = std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
    Write(std::string_view(text, length));
}

void Logger::d(std::string_view title, const std::vector<int>& list) {
    Write(JoinInts(title, list));
}

void Logger::d(std::string_view title, std::span<const int> array) {
    Write(JoinInts(title, array));
}

void Logger::SetCapture(bool on) {
    std::lock_guard lock(g_mutex);
    // Switching capture off keeps the lines already held until they are taken.
    g_capture = on;
}

std::vector<std::string> Logger::TakeCapturedLines() {
    std::lock_guard lock(g_mutex);
    std::vector<std::string> lines;
    // The swap empties the held list, so each line is handed out once.
    lines.swap(g_captured);
    return lines;
}
