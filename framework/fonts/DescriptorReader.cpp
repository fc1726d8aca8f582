/*
 * Splits descriptor text into statements ended by semicolons, turns a statement into a tree of
 * tokens and nested lists, and reads single tokens as strings or numbers. ReadDescriptorStatements
 * passes each statement to a callback with its quotes and backslashes intact, because
 * TokenizeStatement applies the same quoting rules again to find the tokens. Unquote and the
 * number parsers then work on one token's text. Nothing is kept between calls, and failures come
 * back as return values.
 */
#include "framework/fonts/DescriptorReader.h"

#include "framework/core/HexDigits.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <vector>

namespace Kivo {

namespace {

// Commas count as blank because the tokenizer treats them as separators too.
bool IsBlankStatement(const std::string& statement) {
    for (char c : statement) {
        if (c != ' ' && c != '\t' && c != '\n' && c != ',')
            return false;
    }
    return true;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool ReadDescriptorStatements(std::string_view text,
                              const std::function<bool(const std::string&, int)>& execute) {
    int line = 1;
    bool atLineStart = true;
    bool singleQuoted = false;
    bool doubleQuoted = false;
    std::string statement;
    auto finish = [&]() {
        bool ok = IsBlankStatement(statement) || execute(statement, line);
        statement.clear();
        return ok;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r')
            continue;
        if (atLineStart) {
            if (c == ' ' || c == '\t')
                continue;
            if (c == '\n') {
                ++line;
                continue;
            }
            // A comment starts only at the first non-blank character of a line; after "a;" on the
            // same line, "#" is ordinary text. Such a line may also stand in the middle of a
            // statement, which then continues below it.
            if (c == '#') {
                while (i + 1 < text.size() && text[i + 1] != '\n')
                    ++i;
                // Steps onto the line end, which the loop then passes; `atLineStart` stays true,
                // so the next line can be a comment as well.
                if (i + 1 < text.size()) {
                    ++i;
                    ++line;
                }
                continue;
            }
            atLineStart = false;
        }
        if (c == '\n') {
            ++line;
            // Inside quotes a new line is still part of the string, so no comment can start there.
            atLineStart = !singleQuoted && !doubleQuoted;
        } else if (c == '\\') {
            // An escaped character is ordinary for the tokenizer, so it must not end the statement
            // or toggle quoting here either.
            statement += c;
            // Carriage returns are dropped everywhere, so in "\r\n" the backslash must escape the
            // line feed behind them.
            while (i + 1 < text.size() && text[i + 1] == '\r')
                ++i;
            if (i + 1 < text.size()) {
                c = text[++i];
                if (c == '\n')
                    ++line;
            } else {
                // The trailing backslash has been added already; going on would add it twice.
                continue;
            }
        } else if (c == '\'' && !doubleQuoted) {
            singleQuoted = !singleQuoted;
        } else if (c == '"' && !singleQuoted) {
            doubleQuoted = !doubleQuoted;
        } else if (c == ';' && !singleQuoted && !doubleQuoted) {
            if (!finish())
                return false;
            continue;
        }
        statement += c;
    }
    // The last statement needs no semicolon.
    return finish();
}

std::string_view TokenizeResultMessage(TokenizeResult result) {
    switch (result) {
    case TokenizeResult::OK:
        return "";
    case TokenizeResult::UNTERMINATED_LIST:
        return "Unterminated List";
    case TokenizeResult::UNTERMINATED_DOUBLE_QUOTES:
        return "Unterminated Double Quotes";
    case TokenizeResult::UNTERMINATED_SINGLE_QUOTES:
        return "Unterminated Single Quotes";
    case TokenizeResult::UNEXPECTED_LIST_START:
        return "Unexpected List Start";
    case TokenizeResult::UNEXPECTED_LIST_END:
        return "Unexpected List End";
    }
    return "";
}

TokenizeResult TokenizeStatement(std::string_view statement, ListDataElement& out) {
    // The stack of lists still open, with `out` at the bottom, never popped. The plain pointers
    // stay valid because each list is held by a unique_ptr, so a growing vector moves only the
    // owner.
    std::vector<ListDataElement*> open{&out};
    // Null means that the next character starts a new token.
    SingleDataElement* current = nullptr;
    bool singleQuoted = false;
    bool doubleQuoted = false;
    auto append = [&](char c) {
        if (current == nullptr) {
            auto element = std::make_unique<SingleDataElement>();
            current = element.get();
            open.back()->elements.push_back(std::move(element));
        }
        current->value += c;
    };
    for (size_t i = 0; i < statement.size(); ++i) {
        char c = statement[i];
        if (c == '\\') {
            // The escaped character joins the token without its backslash, inside quotes as well,
            // and so loses its special meaning: "a\,b" is the single token "a,b".
            if (i + 1 < statement.size())
                append(statement[++i]);
            continue;
        }
        if (singleQuoted || doubleQuoted) {
            if (c == '\'' && singleQuoted)
                singleQuoted = false;
            else if (c == '"' && doubleQuoted)
                doubleQuoted = false;
            // A closing quote does not end the token, so the doubled quote in 'it''s' closes and
            // reopens the string within one token, which Unquote turns into it's.
            append(c);
            continue;
        }
        switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case ',':
            current = nullptr;
            break;
        case '\'':
            singleQuoted = true;
            append(c);
            break;
        case '"':
            doubleQuoted = true;
            append(c);
            break;
        case '(': {
            // A list must not touch the token before it: "a (b)" is accepted, "a(b)" is not. As
            // `open` also counts `out`, up to MAX_LIST_DEPTH lists can be nested; deeper ones give
            // the same error.
            if (current != nullptr || open.size() > MAX_LIST_DEPTH)
                return TokenizeResult::UNEXPECTED_LIST_START;
            auto list = std::make_unique<ListDataElement>();
            ListDataElement* inner = list.get();
            open.back()->elements.push_back(std::move(list));
            open.push_back(inner);
            break;
        }
        case ')':
            if (open.size() == 1)
                return TokenizeResult::UNEXPECTED_LIST_END;
            open.pop_back();
            current = nullptr;
            break;
        default:
            append(c);
            break;
        }
    }
    // Quotes are checked before lists because an unclosed quote swallows the closing brackets
    // after it and is the real cause.
    if (doubleQuoted)
        return TokenizeResult::UNTERMINATED_DOUBLE_QUOTES;
    if (singleQuoted)
        return TokenizeResult::UNTERMINATED_SINGLE_QUOTES;
    if (open.size() > 1)
        return TokenizeResult::UNTERMINATED_LIST;
    return TokenizeResult::OK;
}

// Decides by the first character alone; the rest of the token is not checked.
bool IsLiteral(std::string_view token) {
    if (token.empty())
        return false;
    char c = token[0];
    return IsDigit(c) || c == '+' || c == '-' || c == '\'' || c == '"';
}

std::string UpperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string Unquote(std::string_view token) {
    if (token.empty() || (token[0] != '\'' && token[0] != '"'))
        return std::string(token);
    char quote = token[0];
    std::string value;
    for (size_t i = 1; i < token.size(); ++i) {
        if (token[i] != quote) {
            value += token[i];
        } else if (i + 1 < token.size() && token[i + 1] == quote) {
            value += quote;
            ++i;
        }
    }
    return value;
}

bool ParseInteger(std::string_view text, int& value) {
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    int base = 10;
    // The sign is removed first, so "-0x10" gives -16. A bare "0x" is too short to count as
    // hexadecimal and fails at the "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return false;
    int64_t magnitude = 0;
    for (char c : text) {
        int digit = base == 16 ? HexDigitValue(c) : (IsDigit(c) ? c - '0' : -1);
        if (digit < 0)
            return false;
        magnitude = magnitude * base + digit;
        // The limit is one above INT_MAX so that -2147483648 can be read; the range check below
        // rejects it without the sign. Testing after each digit keeps the 64-bit value from
        // overflowing however long the text is.
        if (magnitude > int64_t(INT_MAX) + 1)
            return false;
    }
    int64_t result = negative ? -magnitude : magnitude;
    if (result > INT_MAX || result < INT_MIN)
        return false;
    value = static_cast<int>(result);
    return true;
}

bool ParseReal(std::string_view text, double& value) {
    // The scan admits only a minus, digits and one point, since from_chars would also take
    // exponents, "inf" and "nan". Both "5." and ".5" pass, a lone "." does not.
    size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (size_t i = start; i < text.size(); ++i) {
        if (IsDigit(text[i]))
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    if (!digits)
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace Kivo
