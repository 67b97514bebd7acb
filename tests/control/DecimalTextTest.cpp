// Decimal numbers of the settings file, the command line and the table: '.' only, finite only,
// no exponent, and the text written reads back as the same double.
#include "DecimalText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace korvanel {
namespace {

TEST(ParseDecimal, ReadsPlainDecimalsOnly)
{
    struct Row {
        const char *text;
        std::optional<double> value;
    };
    const auto none = std::nullopt;
    for (const Row &row : {
             Row{"0", 0.0},      Row{"120", 120.0},     Row{"120.5", 120.5}, Row{"-1.25", -1.25},
             Row{".5", 0.5},     Row{"-.5", -0.5},      Row{"5.", 5.0},      Row{"1e2", none},
             Row{"007", 7.0},    Row{"", none},         Row{"-", none},      Row{".", none},
             Row{"+5", none},    Row{" 5", none},       Row{"5 ", none},     Row{"5,5", none},
             Row{"1.2.3", none}, Row{"0x10", none},     Row{"inf", none},    Row{"-inf", none},
             Row{"nan", none},   Row{"infinity", none}, Row{"1e999", none},  Row{"--5", none},
             Row{"5deg", none},  Row{"\xd9\xa5", none}, Row{"e5", none},     Row{"1E2", none},
             Row{"5e-1", none},
         }) {
        EXPECT_EQ(parseDecimal(row.text), row.value) << '"' << row.text << '"';
    }
}

TEST(DecimalText, WritesTheShortestFixedForm)
{
    struct Row {
        double value;
        const char *text;
    };
    for (const Row &row : {Row{0, "0"}, Row{120, "120"}, Row{120.5, "120.5"}, Row{-0.25, "-0.25"},
                           Row{1e-7, "0.0000001"}, Row{1e21, "1000000000000000000000"},
                           Row{0.1 + 0.2, "0.30000000000000004"}})
        EXPECT_EQ(decimalText(row.value), row.text);
}

// Lines show degrees as typed, and a size no one types in a few characters, always exactly.
TEST(ShortDecimalText, IsShortAndReadsBackExactly)
{
    struct Row {
        double value;
        const char *text;
    };
    for (const Row &row : {
             Row{120.5, "120.5"},
             Row{10, "10"},
             Row{0.25, "0.25"},
             Row{-0.5, "-0.5"},
             Row{0, "0"},
             Row{270.001, "270.001"},
             Row{0.00001, "0.00001"},
             Row{99999999999999.9, "99999999999999.9"},
             Row{1e15, "1e+15"},
             Row{1e308, "1e+308"},
             Row{-1e308, "-1e+308"},
             // Not "0" or "-0": the line judges a number below the span.
             Row{-1e-300, "-1e-300"},
             Row{0.000001, "1e-06"},
             Row{5e-324, "5e-324"},
             Row{std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
         }) {
        EXPECT_EQ(shortDecimalText(row.value), row.text);
    }
    for (double value = 5e-324; std::isfinite(value); value *= 7.389) {
        for (const double signed_ : {value, -value}) {
            const std::string text = shortDecimalText(signed_);
            EXPECT_LE(text.size(), 24u) << text;
            EXPECT_EQ(std::strtod(text.c_str(), nullptr), signed_) << text;
        }
    }
}

TEST(DecimalText, ReadsBackExactly)
{
    for (const double value : {1.0 / 3, 269.99999999999997, 5e-324, -5e-324,
                               std::numeric_limits<double>::max(), 44.99999999999999})
        EXPECT_EQ(parseDecimal(decimalText(value)), value) << decimalText(value);
}

} // namespace
} // namespace korvanel
