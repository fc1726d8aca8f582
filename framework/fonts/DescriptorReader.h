#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/fonts/DataElement.h"

namespace Kivo {

// Splits descriptor text into statements and hands each non-blank one, with the 1-based line that
// ends it, to `execute`. Carriage returns are dropped, lines whose first non-blank character is "#"
// are comments, and a ";" outside quotes ends a statement. Stops as soon as `execute` returns false
// and then returns false.
[[nodiscard]] bool ReadDescriptorStatements(std::string_view text,
                                            const std::function<bool(const std::string&, int)>& execute);

enum class TokenizeResult {
    OK,
    UNTERMINATED_LIST,
    UNTERMINATED_DOUBLE_QUOTES,
    UNTERMINATED_SINGLE_QUOTES,
    UNEXPECTED_LIST_START,
    UNEXPECTED_LIST_END,
};

// The error message a descriptor author sees for a tokenizer result.
std::string_view TokenizeResultMessage(TokenizeResult result);

// Lists deeper than this are refused as an unexpected list start, so a damaged file cannot exhaust
// the stack.
inline constexpr int MAX_LIST_DEPTH = 64;

// Splits one statement into elements (separators, backslash escapes, quotes, nested lists) and
// appends them to `out`.
[[nodiscard]] TokenizeResult TokenizeStatement(std::string_view statement, ListDataElement& out);

// A token is a literal when it starts with a digit, "+", "-" or a quote; otherwise it is a name.
bool IsLiteral(std::string_view token);

// Strips the quotes of a quoted token: every quote character of the kind it starts with is removed,
// except that a doubled one stands for one. Other tokens come back unchanged.
std::string Unquote(std::string_view token);

// Names (defines, layers, tags) are matched without regard to case: this is their one spelling.
std::string UpperCase(std::string text);

// Decimal with an optional "-", or hexadecimal after "0x"/"0X". False for anything else or a value
// outside the int range.
[[nodiscard]] bool ParseInteger(std::string_view text, int& value);

// Optional "-", digits, optionally "." and more digits.
[[nodiscard]] bool ParseReal(std::string_view text, double& value);

} // namespace Kivo
