/*
 * Checks the descriptor parser stage by stage: text is split into statements with line numbers, a
 * statement is tokenized into a tree of elements and lists, and single tokens are classified,
 * unquoted or turned into numbers. Most tests are tables of input and expected result. Trees are
 * compared as text through Tokens, which also checks the result code. Quotes and escapes matter at
 * both the splitting and the tokenizing stage.
 */
#include "framework/fonts/DescriptorReader.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Kivo;

namespace {

using Statements = std::vector<std::pair<std::string, int>>;

// Collects each statement with its line. The callback returns true to keep the reader going; false
// would end it, as the stopping test shows.
Statements Read(std::string_view text) {
    Statements statements;
    EXPECT_TRUE(ReadDescriptorStatements(text, [&](const std::string& s, int line) {
        statements.emplace_back(s, line);
        return true;
    }));
    return statements;
}

// Tokens written back as text, lists in parentheses, so a whole tree compares in one string.
std::string Tokens(std::string_view statement, TokenizeResult expected = TokenizeResult::OK) {
    ListDataElement top;
    EXPECT_EQ(TokenizeStatement(statement, top), expected) << statement;
    return DataElementToString(top);
}

TEST(DescriptorReader, SplitsStatementsAndCountsLines) {
    struct Case {
        const char* text;
        Statements expected;
    };
    const Case cases[] = {
        {"A 1;B 2", {{"A 1", 1}, {"B 2", 1}}},
        {"A\r\n1;\nB", {{"A\n1", 2}, {"\nB", 3}}},
        {"# comment ; here\nA;", {{"A", 2}}},
        {"   \t# indented comment\nA;", {{"A", 2}}},
        {"A # not a comment;", {{"A # not a comment", 1}}},
        {"A;# after a statement is ordinary\n", {{"A", 1}, {"# after a statement is ordinary\n", 2}}},
        {"A ';' \";\";B", {{"A ';' \";\"", 1}, {"B", 1}}},
        {"A \"it's\";B", {{"A \"it's\"", 1}, {"B", 1}}},
        {"A '\n# inside quotes';", {{"A '\n# inside quotes'", 2}}},
        {"A \\; B;C", {{"A \\; B", 1}, {"C", 1}}},
        {"A \\';B", {{"A \\'", 1}, {"B", 1}}},
        {";;  ;\n\n;", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.text), c.expected) << c.text;
}

TEST(DescriptorReader, StopsWhenAStatementFails) {
    int calls = 0;
    EXPECT_FALSE(ReadDescriptorStatements("A;B;C", [&](const std::string& s, int) {
        ++calls;
        return s != "B";
    }));
    // B is delivered and refused, so C must never reach the callback.
    EXPECT_EQ(calls, 2);
}

TEST(DescriptorTokenizer, SplitsElementsAndLists) {
    const std::pair<const char*, const char*> cases[] = {
        {"Cmd a,b\tc\nd", "(Cmd, a, b, c, d)"},
        {"Cmd (a (b c)) (d)", "(Cmd, (a, (b, c)), (d))"},
        {"Cmd (a)(b)", "(Cmd, (a), (b))"},
        {"Cmd 'a b' \"c,d\"", "(Cmd, 'a b', \"c,d\")"},
        {"Cmd ('(' ')' \"(\")", "(Cmd, ('(', ')', \"(\"))"},
        {"Cmd \\( a\\ b \\\\", "(Cmd, (, a b, \\)"},
        {"Cmd 'it''s' x'y z'", "(Cmd, 'it''s', x'y z')"},
        {"Cmd \"'\"", "(Cmd, \"'\")"},
        {"Cmd ()", "(Cmd, ())"},
    };
    for (const auto& [statement, expected] : cases)
        EXPECT_EQ(Tokens(statement), expected);
}

TEST(DescriptorTokenizer, ReportsListAndQuoteErrors) {
    // A list may follow a list without a gap, but not an element, so "a(b)" is an error. In "( 'a
    // )" the closing parenthesis belongs to the open quote, and the quote error is reported ahead
    // of the unfinished list.
    const std::pair<const char*, TokenizeResult> cases[] = {
        {"Cmd (a (b)", TokenizeResult::UNTERMINATED_LIST},
        {"Cmd \"abc", TokenizeResult::UNTERMINATED_DOUBLE_QUOTES},
        {"Cmd 'abc", TokenizeResult::UNTERMINATED_SINGLE_QUOTES},
        {"Cmd ( 'a )", TokenizeResult::UNTERMINATED_SINGLE_QUOTES},
        {"Cmd a(b)", TokenizeResult::UNEXPECTED_LIST_START},
        {"Cmd a)", TokenizeResult::UNEXPECTED_LIST_END},
        {"Cmd (a))", TokenizeResult::UNEXPECTED_LIST_END},
    };
    for (const auto& [statement, expected] : cases) {
        // A fresh tree for each case, so a failed statement leaves nothing behind for the next.
        ListDataElement top;
        EXPECT_EQ(TokenizeStatement(statement, top), expected) << statement;
    }
    EXPECT_EQ(TokenizeResultMessage(TokenizeResult::UNEXPECTED_LIST_END), "Unexpected List End");
}

TEST(DescriptorTokenizer, RefusesListsNestedTooDeeply) {
    // Nesting of exactly MAX_LIST_DEPTH is still accepted.
    std::string deep = "Cmd " + std::string(MAX_LIST_DEPTH, '(') + std::string(MAX_LIST_DEPTH, ')');
    Tokens(deep);
    // These lists are never closed, yet the expected error is the one for a list start: the depth
    // limit has to stop the scan on the way in, before the missing ends are noticed.
    std::string tooDeep = "Cmd " + std::string(100000, '(');
    Tokens(tooDeep, TokenizeResult::UNEXPECTED_LIST_START);
}

TEST(DescriptorValues, LiteralsAndUnquoting) {
    for (const char* literal : {"0", "9x", "+", "-a", "'a'", "\"a\""})
        EXPECT_TRUE(IsLiteral(literal)) << literal;
    // The first character decides: a letter or underscore makes a name even if a sign follows, as
    // in "A-". Empty text is not a literal either.
    for (const char* name : {"a", "_9", "A-", ""})
        EXPECT_FALSE(IsLiteral(name)) << name;

    // A doubled quote inside quotes of the same kind stands for one, so '' between single quotes
    // gives an apostrophe, while the other kind passes through unchanged. Text after the closing
    // quote is joined on ('ab'cd gives abcd), and a lone quote gives an empty string.
    const std::pair<const char*, const char*> unquoted[] = {
        {"'A'", "A"},       {"'it''s'", "it's"},  {"''''", "'"}, {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"'ab'cd", "abcd"}, {"\"it's\"", "it's"}, {"'", ""},     {"12", "12"},
        {"name", "name"},
    };
    for (const auto& [token, value] : unquoted)
        EXPECT_EQ(Unquote(token), value) << token;
}

TEST(DescriptorValues, Numbers) {
    const std::pair<const char*, int> integers[] = {
        {"0", 0},
        {"42", 42},
        {"-7", -7},
        {"0x1F", 31},
        {"0XaB", 171},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (const auto& [text, expected] : integers) {
        // Starts at 1 so that the "0" case proves the value was really written.
        int value = 1;
        EXPECT_TRUE(ParseInteger(text, value)) << text;
        EXPECT_EQ(value, expected) << text;
    }
    // Limits are checked on both sides: -2147483648 is accepted above, while 2147483648 is one too
    // many. A bare "0x" has no digits and is refused.
    for (const char* bad : {"", "-", "+5", "1.0", "0x", "0xG", "12a", "2147483648", "99999999999999999999"}) {
        int value = 0;
        EXPECT_FALSE(ParseInteger(bad, value)) << bad;
    }

    const std::pair<const char*, double> reals[] = {{"1", 1.0}, {"0.5", 0.5}, {"-0.25", -0.25}, {"2.", 2.0}};
    for (const auto& [text, expected] : reals) {
        double value = 0;
        EXPECT_TRUE(ParseReal(text, value)) << text;
        EXPECT_DOUBLE_EQ(value, expected) << text;
    }
    // Reals take an optional minus, digits and one point. Exponents, a plus sign and hexadecimal
    // are refused, although strtod would accept them.
    for (const char* bad : {"", "-", ".", "1.2.3", "1e5", "+1", "0x1"}) {
        double value = 0;
        EXPECT_FALSE(ParseReal(bad, value)) << bad;
    }
}

} // namespace
