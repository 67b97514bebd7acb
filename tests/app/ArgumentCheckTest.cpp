#include "ArgumentCheck.h"

#include <gtest/gtest.h>

namespace korvanel {
namespace {

using Args = std::vector<std::string>;

TEST(ProgramArguments, SkipsTheProgramAndDropsEmptyArguments)
{
    const char *argv[] = {"korvanel", "", "2000", "", "left", ""};
    EXPECT_EQ(programArguments(6, argv), (Args{"2000", "left"}));
    const char *onlyEmpty[] = {"korvanel", "", ""};
    EXPECT_TRUE(programArguments(3, onlyEmpty).empty()) << "only empty arguments: interactive";
}

struct Case {
    Args args;
    const char *error; // nullptr when accepted
};

class CheckArgumentsTest : public testing::TestWithParam<Case> {};

TEST_P(CheckArgumentsTest, ReportsOnlyTheFirstError)
{
    const auto result = CheckArguments(parseInvocation(GetParam().args));
    if (GetParam().error)
        EXPECT_EQ(result, std::optional<std::string>(GetParam().error));
    else
        EXPECT_EQ(result, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckArgumentsTest,
    testing::Values(Case{{}, nullptr}, Case{{"3000"}, nullptr}, Case{{"0", "up"}, nullptr},
                    Case{{"-500"}, nullptr}, Case{{"  42", "UP", "Fire", "sLoW"}, nullptr},
                    Case{{"$2A", "left", "left"}, nullptr}, Case{{"3s"}, NotNumericText},
                    Case{{"12 "}, NotNumericText}, Case{{"   "}, NotNumericText},
                    Case{{"- 42"}, NotNumericText}, Case{{"9999999999"}, NotNumericText},
                    Case{{"3s", "jump"}, NotNumericText}, Case{{"up", "2000"}, NotNumericText},
                    Case{{"3000", "upp"}, BadCommandText}, Case{{"3000", "fir"}, BadCommandText},
                    Case{{"3000", "lef"}, BadCommandText}, Case{{"3000", "p"}, BadCommandText},
                    Case{{"3000", "up down"}, BadCommandText},
                    Case{{"3000", "   "}, BadCommandText},
                    Case{{"3000", "up", "jump", "left"}, BadCommandText},
                    Case{{"3000", "up", "42"}, BadCommandText}));

} // namespace
} // namespace korvanel
