#include "model/text_helpers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

namespace kx {
namespace {

using namespace std::string_view_literals;

TEST(TextHelpersTest, PrefixFromAPositionIgnoresOnlyAsciiCase) {
    struct Case {
        std::string_view text;
        std::size_t pos;
        std::string_view word;
        bool expected;
    };
    const Case cases[] = {
        {"facet normal 0 0 1", 0, "FACET", true},
        {"FaCeT", 0, "facet", true},
        {"endsolid x", 0, "end solid", false},  // the blank counts
        {"end solid x", 0, "END SOLID", true},
        {"X=$MAXX2E", 2, "$maxx2e", true},  // from a position inside the text
        {"X=$MAXX2E", 2, "$MAXX2EE", false},  // the word runs past the end
        {"abc", 3, "", true},                 // an empty word at the very end
        {"abc", 4, "", false},                // a position beyond the text
        {"abc", 4, "c", false},
        {"", 0, "", true},
        {"", 0, "a", false},
        {"[x]", 0, "{X}", false},  // '[' and '{' are 32 apart like the letters: no folding there
        {"@a", 0, "`A", false},
        // Bytes above 127 (a UTF-8 "é" and its upper-case form) are compared as they stand.
        {"\xc3\xa9t\xc3\xa9", 0, "\xc3\x89T", false},
        {"\xc3\xa9t\xc3\xa9", 0, "\xc3\xa9T", true},
        {"\x82\xa0z"sv, 0, "\x82\xa0Z"sv, true},  // a code page 932 character before a letter
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartsWithNoCase(c.text, c.pos, c.word), c.expected) << c.text << " @" << c.pos << " " << c.word;
        if (c.pos == 0) {
            EXPECT_EQ(StartsWithNoCase(c.text, c.word), c.expected) << c.text << " " << c.word;
        }
    }
}

TEST(TextHelpersTest, SuffixIgnoresOnlyAsciiCase) {
    struct Case {
        std::string_view text;
        std::string_view ending;
        bool expected;
    };
    const Case cases[] = {
        {"part.dmf", ".DMF", true},
        {"PART.Stl", ".stl", true},
        {"part.STL,b2", ".STL,b", false},
        {"part.stl,B", ".STL,b", true},
        {"dmf", ".dmf", false},  // longer than the name
        {".lnk", ".LNK", true},   // the whole name
        {"name", "", true},
        {"", "", true},
        {"a.dmf ", ".dmf", false},  // a trailing blank is part of the name
        {"a.dm[", ".DM{", false},
        {"\xe5\x9b\xb3.DMF", "\xe5\x9b\xb3.dmf", true},
        {"\xc3\xa9", "\xc3\x89", false},
    };
    for (const Case& c : cases) EXPECT_EQ(EndsWithNoCase(c.text, c.ending), c.expected) << c.text << " " << c.ending;
}

TEST(TextHelpersTest, UpperFoldsTheAsciiLettersAlone) {
    int folded = 0;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const char u = AsciiUpper(c);
        if (b >= 'a' && b <= 'z') {
            EXPECT_EQ(u, static_cast<char>(b - 32)) << b;
            ++folded;
        } else {
            EXPECT_EQ(u, c) << b;
        }
    }
    EXPECT_EQ(folded, 26);
}

}  // namespace
}  // namespace kx
