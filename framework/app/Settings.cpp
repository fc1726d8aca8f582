/*
 * Keeps settings as name and value pairs in one vector and converts them to and from text. Loading
 * reads the file's bytes and parses them line by line, each usable line going through Set, and
 * saving writes out what Format builds. Lookups are linear and case-sensitive, and the integer
 * calls are a layer over Get and Set.
 */
#include "framework/app/Settings.h"

#include <charconv>
#include <cstdio>

namespace Kivo {

void Settings::Parse(std::string_view text) {
    values.clear();
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Without this, Set would refuse every value from a file with CRLF line ends, because it
        // rejects "\r".
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0) {
            continue;
        }
        // Only the first "=" splits, so "a=b=c" gives name "a" and value "b=c". A repeated name
        // keeps its first position but takes the last value.
        Set(line.substr(0, eq), line.substr(eq + 1));
    }
}

std::string Settings::Format() const {
    std::string text;
    for (const auto& [name, value] : values) {
        text += name + "=" + value + "\n";
    }
    return text;
}

bool Settings::Load(const std::filesystem::path& file) {
    values.clear();
    const auto bytes = ReadFileBytes(file);
    if (!bytes) {
        return false;
    }
    Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    return true;
}

FileResult Settings::Save(const std::filesystem::path& file) const {
    const std::string text = Format();
    return WriteFileAtomically(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<std::string> Settings::Get(std::string_view name) const {
    for (const auto& [key, value] : values) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

void Settings::Set(std::string_view name, std::string_view value) {
    // A name or value with a line break or a name with "=" would not read back as written.
    if (name.empty() || name.find_first_of("=\r\n") != std::string_view::npos ||
        value.find_first_of("\r\n") != std::string_view::npos) {
        return;
    }
    for (auto& [key, old] : values) {
        if (key == name) {
            old = value;
            return;
        }
    }
    values.emplace_back(name, value);
}

std::optional<uint32_t> Settings::GetInteger(std::string_view name, bool hex) const {
    const auto text = Get(name);
    if (!text || text->empty()) {
        return std::nullopt;
    }
    uint32_t value = 0;
    const char* first = text->data();
    const char* last = first + text->size();
    const auto [ptr, ec] = std::from_chars(first, last, value, hex ? 16 : 10);
    // from_chars stops at the first character it can't use, so the end check rejects "12x", and
    // "0x1F" even in hex.
    if (ec != std::errc() || ptr != last) {
        return std::nullopt;
    }
    return value;
}

void Settings::SetInteger(std::string_view name, uint32_t value, bool hex) {
    // The longest text is 4294967295, ten digits and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, hex ? "%X" : "%u", value);
    Set(name, text);
}

} // namespace Kivo
