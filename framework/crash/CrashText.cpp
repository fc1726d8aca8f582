/*
 * Appends text and numbers to a caller-owned buffer of fixed size. Each append ends in the
 * single-character Add, the one place that checks the capacity.
 */
#include "framework/crash/CrashText.h"

namespace Kivo {

void CrashText::Add(std::string_view text) {
    for (char c : text) {
        Add(c);
    }
}

void CrashText::Add(char c) {
    if (size < capacity) {
        buffer[size++] = c;
    } else {
        truncated = true;
    }
}

void CrashText::AddDigits(uint64_t value, unsigned base, bool upper, int digits) {
    const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Digits come out lowest first, so they are stored and replayed backwards; 64 places suffice
    // even for base 2.
    char reversed[64];
    int count = 0;
    do {
        reversed[count++] = symbols[value % base];
        value /= base;
    } while (value != 0);
    for (int i = count; i < digits && i < 64; ++i) {
        Add('0');
    }
    while (count > 0) {
        Add(reversed[--count]);
    }
}

void CrashText::AddHex(uint64_t value, int digits) {
    AddDigits(value, 16, true, digits);
}

void CrashText::AddLowerHex(uint64_t value) {
    AddDigits(value, 16, false, 1);
}

void CrashText::AddDecimal(int64_t value, int digits) {
    if (value < 0) {
        Add('-');
        // Negating as unsigned keeps INT64_MIN well defined. The sign is not counted in `digits`.
        AddDigits(uint64_t(0) - uint64_t(value), 10, false, digits);
    } else {
        AddDigits(uint64_t(value), 10, false, digits);
    }
}

} // namespace Kivo
