// Text chosen by another program, printed: no control character gets through, nothing is
// lost or ambiguous, and printable UTF-8 is left alone.
#include "PrintableText.h"

#include <gtest/gtest.h>

#include <string>

namespace korvanel {
namespace {

TEST(Printable, EscapesControlsAndBrokenUtf8Only)
{
    struct Row {
        std::string text;
        std::string printed;
    };
    for (const Row &row : {
             Row{"", ""},
             Row{"/dev/hidraw3", "/dev/hidraw3"},
             Row{" ~!\"$%&'()*+,-./09:;<=>?@AZ[]^_`az{|}",
                 " ~!\"$%&'()*+,-./09:;<=>?@AZ[]^_`az{|}"},
             // A process name that sets the terminal's title and starts a line of its own.
             Row{"\x1b]0;PWN\a\nok", "\\x1b]0;PWN\\x07\\x0aok"},
             Row{std::string("a\0b", 3), "a\\x00b"},
             Row{"\t\r\x1f\x7f", "\\x09\\x0d\\x1f\\x7f"},
             // Without this an escape in the text could not be told from one of ours.
             Row{"a\\x41\\", "a\\\\x41\\\\"},
             // C1 controls as UTF-8 (CSI, NEL) and their edges; NBSP is printable.
             Row{"\xc2\x9b"
                 "2J\xc2\x85",
                 "\\xc2\\x9b2J\\xc2\\x85"},
             Row{"\xc2\x80\xc2\x9f\xc2\xa0", "\\xc2\\x80\\xc2\\x9f\xc2\xa0"},
             Row{"caf\xc3\xa9 \xe2\x82\xac \xe6\x97\xa5 \xf0\x9f\x98\x80",
                 "caf\xc3\xa9 \xe2\x82\xac \xe6\x97\xa5 \xf0\x9f\x98\x80"},
             // The edges of well-formed UTF-8: U+0800, U+D7FF, U+E000, U+10000, U+10FFFF.
             Row{"\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
                 "\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
             // Not UTF-8, byte by byte: a stray continuation, bytes never used, overlong
             // forms (of '/' and of ESC), a surrogate, past U+10FFFF.
             Row{"\x80\xfe\xff", "\\x80\\xfe\\xff"},
             Row{"\xc0\xaf\xc0\x9b", "\\xc0\\xaf\\xc0\\x9b"},
             Row{"\xe0\x80\x9b", "\\xe0\\x80\\x9b"},
             Row{"\xed\xa0\x80", "\\xed\\xa0\\x80"},
             Row{"\xf4\x90\x80\x80\xf5\x80", "\\xf4\\x90\\x80\\x80\\xf5\\x80"},
             // A character cut short: what follows it is kept.
             Row{"\xe2\x82", "\\xe2\\x82"},
             Row{"\xe2\x82"
                 "A\xc3\xc3\xa9",
                 "\\xe2\\x82A\\xc3\xc3\xa9"},
             Row{"\xf0\x9f\x98\n", "\\xf0\\x9f\\x98\\x0a"},
         }) {
        EXPECT_EQ(printable(row.text), row.printed) << testing::PrintToString(row.text);
    }
}

} // namespace
} // namespace korvanel
