#include "IntegerText.h"
#include "CommandWords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korvanel {
namespace {

struct IntCase {
    std::string text;
    std::optional<std::int32_t> value;
};

class ParseIntegerTest : public testing::TestWithParam<IntCase> {};

TEST_P(ParseIntegerTest, FollowsTheDurationGrammar)
{
    EXPECT_EQ(parseInteger(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

const auto none = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Accepted, ParseIntegerTest,
    testing::Values(IntCase{"0", 0}, IntCase{"3000", 3000}, IntCase{"-500", -500},
                    IntCase{"   42", 42}, IntCase{"+42", 42}, IntCase{"0042", 42},
                    IntCase{"$2A", 42}, IntCase{"0x2a", 42}, IntCase{"0X2A", 42},
                    IntCase{"x2a", 42}, IntCase{"X2A", 42}, IntCase{"$0000002a", 42},
                    IntCase{"-0", 0}, IntCase{"+0", 0}, IntCase{"  -$10", -16},
                    IntCase{"2147483647", 2147483647}, IntCase{"-2147483648", INT32_MIN},
                    IntCase{"000000000002147483647", 2147483647}, IntCase{"$FFFFFFFF", -1},
                    IntCase{"-$FFFFFFFF", 1}, IntCase{"$80000000", INT32_MIN},
                    IntCase{"-$80000000", INT32_MIN}, IntCase{"$7FFFFFFF", 2147483647},
                    IntCase{"0x00000000FFFFFFFF", -1}));

INSTANTIATE_TEST_SUITE_P(
    Refused, ParseIntegerTest,
    testing::Values(
        IntCase{"", none}, IntCase{"   ", none}, IntCase{"3s", none}, IntCase{"12 ", none},
        IntCase{"- 42", none}, IntCase{"+ 42", none}, IntCase{"+", none}, IntCase{"-", none},
        IntCase{"+-1", none}, IntCase{"--1", none}, IntCase{"$", none}, IntCase{"0x", none},
        IntCase{"-0x", none}, IntCase{"x", none}, IntCase{"$ 2A", none}, IntCase{"$2G", none},
        IntCase{"2147483648", none}, IntCase{"-2147483649", none}, IntCase{"9999999999", none},
        IntCase{"99999999999999999999999", none}, IntCase{"$100000000", none},
        IntCase{"0x1FFFFFFFF", none}, IntCase{"\t42", none}, IntCase{"1e3", none},
        IntCase{"1.5", none}, IntCase{"0b101", none}, IntCase{"00x2A", none}, IntCase{"$$2A", none},
        IntCase{"0x-1", none}, IntCase{std::string("4\0", 2), none}, IntCase{"\xd9\xa3", none}));

// The count an option takes: plain decimal digits within the option's bounds, nothing else.
TEST(ParseCountWithin, TakesPlainDigitsWithinTheBounds)
{
    const struct {
        std::string_view text;
        std::optional<int> count;
    } rows[] = {{"1", 1},      {"+7", 7},     {"099", 99},   {"0", none},
                {"100", none}, {"-1", none},  {"", none},    {"+", none},
                {"++1", none}, {" 1", none},  {"1 ", none},  {"$10", none},
                {"0x1", none}, {"1.0", none}, {"1e1", none}, {"9999999999", none}};
    for (const auto &row : rows)
        EXPECT_EQ(parseCountWithin(row.text, 1, 99), row.count) << '"' << row.text << '"';
}

TEST(SelectorForWord, AcceptsTheSixWordsInAnyAsciiCase)
{
    struct Row {
        const char *word;
        std::uint8_t selector;
    };
    for (const Row row : {Row{"up", 0}, Row{"UP", 0}, Row{"Down", 1}, Row{"lEfT", 2},
                          Row{"right", 3}, Row{"Fire", 4}, Row{"sLoW", 5}})
        EXPECT_EQ(selectorForWord(row.word), static_cast<Selector>(row.selector)) << row.word;
}

TEST(SelectorForWord, RefusesEverythingElse)
{
    for (const char *word : {"", "upp", "fir", "lef", "p", "up down", " up", "up ", "jump", "UP\n",
                             "u\xd0\xa0", "\xc4\xb0up"})
        EXPECT_EQ(selectorForWord(word), std::nullopt) << word;
}

} // namespace
} // namespace korvanel
