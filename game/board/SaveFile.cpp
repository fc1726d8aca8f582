/*
 * Turns values into bytes and back, least significant byte first whatever the machine's own order,
 * with floats carried as their bit patterns. The typed reads go through Take, which checks the
 * length and moves the offset on, and the numeric ones then test the range. The error text is also
 * the failed state: once it is set, Take hands out nothing and the offset stays put, so the first
 * problem is the one reported.
 */
#include "game/board/SaveFile.h"

#include <bit>
#include <cmath>
#include <cstdio>

namespace {

// Each byte is widened to unsigned before its shift, so a high byte of 0x80 or more does not run
// into a sign bit. The bytes 2B 04 00 00 give 0x042B, which is 1067.
uint32_t LittleEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

} // namespace

void SaveWriter::Int16(int16_t value) {
    const auto bits = static_cast<uint16_t>(value);
    data.push_back(static_cast<uint8_t>(bits));
    data.push_back(static_cast<uint8_t>(bits >> 8));
}

void SaveWriter::Int32(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int byte = 0; byte < 4; ++byte) {
        data.push_back(static_cast<uint8_t>(bits >> (8 * byte)));
    }
}

void SaveWriter::F32(float value) {
    Int32(std::bit_cast<int32_t>(value));
}

void SaveWriter::Bool(bool value) {
    data.push_back(value ? 1 : 0);
}

void SaveWriter::Byte(uint8_t value) {
    data.push_back(value);
}

void SaveWriter::Bytes(std::span<const uint8_t> values) {
    data.insert(data.end(), values.begin(), values.end());
}

const uint8_t* SaveReader::Take(std::string_view field, std::size_t size) {
    if (Failed()) {
        return nullptr;
    }
    // The offset does not pass the data's end, so Remaining cannot wrap, and comparing it with
    // size avoids a sum that could overflow.
    if (Remaining() < size) {
        error = "the file ends at byte " + std::to_string(data.size()) + ", before its " +
                std::string(field) + " (is it cut short?)";
        return nullptr;
    }
    const uint8_t* at = data.data() + offset;
    offset += size;
    return at;
}

void SaveReader::OutOfRange(std::string_view field, std::size_t at, const std::string& value) {
    error = "its " + std::string(field) + " at byte " + std::to_string(at) + " is " + value +
            ", which no game has";
}

int16_t SaveReader::Int16(std::string_view field, int16_t min, int16_t max) {
    // Kept before Take moves the offset on, so that a range error names the field's first byte.
    const std::size_t at = offset;
    const uint8_t* bytes = Take(field, 2);
    if (bytes == nullptr) {
        return min;
    }
    const auto value = static_cast<int16_t>(uint16_t(bytes[0] | bytes[1] << 8));
    if (value < min || value > max) {
        OutOfRange(field, at, std::to_string(value));
        return min;
    }
    return value;
}

int32_t SaveReader::Int32(std::string_view field, int32_t min, int32_t max) {
    const std::size_t at = offset;
    const uint8_t* bytes = Take(field, 4);
    if (bytes == nullptr) {
        return min;
    }
    const auto value = static_cast<int32_t>(LittleEndian32(bytes));
    if (value < min || value > max) {
        OutOfRange(field, at, std::to_string(value));
        return min;
    }
    return value;
}

float SaveReader::F32(std::string_view field, float min, float max) {
    const std::size_t at = offset;
    const uint8_t* bytes = Take(field, 4);
    if (bytes == nullptr) {
        return min;
    }
    const auto value = std::bit_cast<float>(LittleEndian32(bytes));
    // A NaN compares false with both limits and would pass them, hence the separate finiteness
    // test.
    if (!std::isfinite(value) || value < min || value > max) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", double(value));
        OutOfRange(field, at, text);
        return min;
    }
    return value;
}

bool SaveReader::Bool(std::string_view field) {
    const uint8_t* bytes = Take(field, 1);
    return bytes != nullptr && *bytes != 0;
}

uint8_t SaveReader::Byte(std::string_view field, uint8_t max) {
    const std::size_t at = offset;
    const uint8_t* bytes = Take(field, 1);
    if (bytes == nullptr) {
        return 0;
    }
    if (*bytes > max) {
        OutOfRange(field, at, std::to_string(*bytes));
        return 0;
    }
    return *bytes;
}

// After a failure the values are filled with zeros, so the caller's array does not keep its
// earlier contents.
void SaveReader::Bytes(std::string_view field, std::span<uint8_t> values) {
    const uint8_t* bytes = Take(field, values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = bytes != nullptr ? bytes[i] : 0;
    }
}

void SaveReader::Fail(std::string_view why) {
    // A later complaint is often only a result of the first failure's substitute values, so it
    // must not replace that message.
    if (!Failed()) {
        error = std::string(why);
    }
}

void SaveReader::ExpectEnd() {
    if (!Failed() && Remaining() > 0) {
        error = "it has " + std::to_string(Remaining()) + " bytes more than its atoms need";
    }
}
