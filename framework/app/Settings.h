#pragma once

#include "framework/core/FileSystem.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kivo {

// The program's settings: one "Name=value" per line, values as text, kept in the order they were
// first set. Lines that are not of that form are dropped when the file is read.
class Settings {
public:
    // Replaces the values by those of the text.
    void Parse(std::string_view text);
    [[nodiscard]] std::string Format() const;

    // Reads the file; false (and no values) when it is missing or unreadable.
    bool Load(const std::filesystem::path& file);
    // Writes all values atomically; the old file stays when that fails.
    [[nodiscard]] FileResult Save(const std::filesystem::path& file) const;

    [[nodiscard]] std::optional<std::string> Get(std::string_view name) const;
    void Set(std::string_view name, std::string_view value);
    // A value written in decimal (or, with hex, in hexadecimal) that fits 32 bits; nothing when the
    // value is missing or malformed.
    [[nodiscard]] std::optional<uint32_t> GetInteger(std::string_view name, bool hex = false) const;
    void SetInteger(std::string_view name, uint32_t value, bool hex = false);

private:
    std::vector<std::pair<std::string, std::string>> values;
};

} // namespace Kivo
