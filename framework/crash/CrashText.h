#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Kivo {

// Text built into memory reserved beforehand, with no allocation, locale or stdio, so that it can
// be written inside a fault handler. What does not fit is dropped and Truncated() says so.
class CrashText {
public:
    CrashText(char* buffer, size_t capacity) : buffer(buffer), capacity(capacity) {}

    void Add(std::string_view text);
    void Add(char c);
    // Upper-case hexadecimal, zero-padded to at least `digits`.
    void AddHex(uint64_t value, int digits = 1);
    // Lower-case hexadecimal without padding.
    void AddLowerHex(uint64_t value);
    // Decimal, zero-padded to at least `digits`.
    void AddDecimal(int64_t value, int digits = 1);
    // Ends a line the way every report line ends, "\r\n".
    void EndLine() { Add("\r\n"); }

    const char* Data() const { return buffer; }
    size_t Size() const { return size; }
    bool Truncated() const { return truncated; }
    void Clear() { Cut(0); }
    // Drops everything after the first `newSize` characters.
    void Cut(size_t newSize) {
        if (newSize <= size) {
            size = newSize;
            truncated = false;
        }
    }

private:
    void AddDigits(uint64_t value, unsigned base, bool upper, int digits);

    char* buffer;
    size_t capacity;
    size_t size = 0;
    bool truncated = false;
};

} // namespace Kivo
