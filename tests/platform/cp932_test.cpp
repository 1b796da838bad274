/*
 * Checks the conversion of text between UTF-8 and code page 932, and how the bytes of a file are
 * decoded when either encoding may turn up. The strict conversions return an empty optional for
 * input they cannot convert, while the lossy one and the file decoder put U+FFFD in its place and
 * go on.
 */
#include "platform/cp932.h"

#include <gtest/gtest.h>

namespace kx::platform {
namespace {

TEST(Cp932Test, LeadByteTable) {
    struct Case {
        int byte;
        bool lead;
    };
    // The rows sit on both sides of each range edge: 0x81 to 0x9F and 0xE0 to 0xFC lead a two-byte
    // character. The bytes between, such as 0xB1, are single-byte half-width katakana.
    const Case cases[] = {{0x00, false}, {0x5C, false}, {0x80, false}, {0x81, true},
                          {0x9F, true},  {0xA0, false}, {0xB1, false}, {0xDF, false},
                          {0xE0, true},  {0xFC, true},  {0xFD, false}, {0xFF, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsCp932LeadByte(static_cast<unsigned char>(c.byte)), c.lead) << c.byte;
}

TEST(Cp932Test, StrictUtf8) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("\xE8\xA1\xA8\xE3\x81\x82"));  // 表あ
    EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));          // an emoji
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));                 // overlong NUL
    EXPECT_FALSE(IsValidUtf8("\xE0\x80\xAF"));             // overlong slash
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));             // surrogate
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));         // above U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xE3\x81"));                 // cut short
    EXPECT_FALSE(IsValidUtf8("\x95\x5C"));                 // code page 932 表
}

TEST(Cp932Test, ConversionsBothWays) {
    // The second byte of 表 is 0x5C, the ASCII backslash, so this text breaks if it is handled byte
    // by byte.
    const std::string cp932 = "\x95\x5C\x82\xA0x";
    const std::string utf8 = "\xE8\xA1\xA8\xE3\x81\x82x";
    EXPECT_EQ(Cp932ToUtf8(cp932), utf8);
    EXPECT_EQ(Utf8ToCp932(utf8), cp932);
    EXPECT_EQ(Utf8ToCp932("\xEF\xBD\xB1"), std::string("\xB1"));  // half-width katakana
    EXPECT_FALSE(Utf8ToCp932("\xF0\x9F\x98\x80").has_value());    // no form in code page 932
    EXPECT_FALSE(Cp932ToUtf8("a\x82").has_value());               // lead byte at the end
    // The literal is split because a hex escape would otherwise take the b as a further digit.
    EXPECT_FALSE(Cp932ToUtf8("a\xFF"
                             "b")
                     .has_value());
    // Each unreadable byte becomes one U+FFFD, including the lead byte left without its second
    // byte at the end.
    EXPECT_EQ(Cp932ToUtf8Lossy("a\xFF"
                               "b\x82"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

TEST(Cp932Test, FileTextIsUtf8OrConvertedFromCp932) {
    // The byte order mark is dropped from the text.
    FileText t = DecodeFileText("\xEF\xBB\xBFTOOL=1\n");
    EXPECT_EQ(t.text, "TOOL=1\n");
    EXPECT_FALSE(t.fromCp932);

    // 0x95 cannot start a UTF-8 character, so the text is taken as code page 932.
    t = DecodeFileText("NAME=\x95\x5C\n");
    EXPECT_EQ(t.text, "NAME=\xE8\xA1\xA8\n");
    EXPECT_TRUE(t.fromCp932);
    EXPECT_FALSE(t.lossy);

    // 0xFF is valid in neither encoding, which leaves a replacement character and sets lossy.
    t = DecodeFileText(
        "A\xFF"
        "B");
    EXPECT_TRUE(t.lossy);
    EXPECT_EQ(t.text,
              "A\xEF\xBF\xBD"
              "B");
}

TEST(Cp932Test, ByteCountAsCp932Would) {
    EXPECT_EQ(Cp932ByteCount("abc"), 3u);
    EXPECT_EQ(Cp932ByteCount("\xE8\xA1\xA8"), 2u);              // 表
    EXPECT_EQ(Cp932ByteCount("\xEF\xBD\xB1\xEF\xBE\x9F"), 2u);  // ｱﾟ: half-width, one byte each
    EXPECT_EQ(Cp932ByteCount("\xEF\xBC\xBC"), 2u);              // full-width backslash
}

}  // namespace
}  // namespace kx::platform
