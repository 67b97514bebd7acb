#pragma once

#include <cstddef>
#include <string_view>
#include <variant>
#include <vector>

namespace korvanel {

// The settings file cut into lines, as the reader and the writer both see them: the writer
// replaces the bytes of a value and must find exactly the value the reader took.
//
//   - A line ends at '\n'; a '\r' before it belongs to the ending. A UTF-8 byte-order mark at
//     the start of the file is no part of the first line.
//   - Blanks (spaces, tabs) around a line, a name, a key and a value do not count.
//   - `;` or `#` first on a line makes it a comment. After a section's `]` or within a value,
//     `;` starts a comment when a blank comes before it: `shot_ms=2500 ; one cycle` holds
//     2500, `semi=a;b` holds `a;b` and `color=#fff` holds `#fff`.
//   - `[name]` starts a section; `key=value` is a key of the section above (the first '=' ends
//     the key). A value in double quotes, followed by nothing but a comment, is the text
//     between them: `alice="120,10 ;"` holds `120,10 ;`. No escapes: every other byte is
//     itself, whatever it is (not UTF-8, NUL, `@`, `\`).
//   - Any other line, such as a key without '=' or an unclosed `[`, makes the file no INI file.
struct IniLine {
    enum class Kind { Blank, Comment, Section, Key };

    Kind kind = Kind::Blank;
    std::size_t begin = 0; // the first byte of the line
    std::size_t end = 0;   // where its ending ("\n", "\r\n" or none on a last line) starts
    std::size_t next = 0;  // the first byte of the next line
    std::string_view name; // a section's name or a key
    std::string_view value;
    // The bytes of the value as written, quotes included: what a writer replaces.
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
};

// The number (from 1) of the first line that is none of the above.
struct BadIniLine {
    std::size_t number = 0;
};

// The lines of `content`, pointing into it. Linear in the size of the content.
std::variant<std::vector<IniLine>, BadIniLine> iniLines(std::string_view content);

} // namespace korvanel
