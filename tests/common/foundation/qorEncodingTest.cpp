/*
 * Tests the conversions of TqorEncoding between the program's UTF-8 strings and the bytes of each
 * supported encoding. qorGetBytes writes without a byte-order mark and qorGetString reads the
 * bytes back, while qorDecodeText and qorDecodeScript let a leading mark choose the encoding.
 * qorGetEncoding hands out one shared object per encoding. The ANSI code page is process-wide
 * state that SetAnsiCodePage may change only while no 8-bit encoding object exists. So the last
 * test frees the objects before each change and ends by setting CP1251 again, the page
 * SharedObjectsAndPreambles expects.
 */
#include "qorEncoding.h"

#include <gtest/gtest.h>

#include <string>

using namespace qor;

namespace {
// Holds letters of both cases, punctuation outside ASCII, a CR LF pair and single quotes, so a
// conversion that loses any of them fails the round trip.
const std::string kCyrillic = "Обновяване на базата: ЯБЪЛКА, ябълка – Ёё № 42;\r\n'Велмора'";
}

TEST(EncodingTest, EveryEncodingRoundTripsCyrillic) {
    for (TqorEncode e : {encDefault, encANSI, encUnicode, encBigEndianUnicode, encUTF8, encUTF7}) {
        const std::string bytes = TqorEncoding::qorGetBytes(kCyrillic, e);
        EXPECT_EQ(TqorEncoding::qorGetString(bytes, e), kCyrillic) << int(e);
        EXPECT_EQ(TqorEncoding::qorGetEncoding(e)->Encode(), e);
    }
}

// No mark is written here, and encDefault gives the same bytes as encANSI while the code page is
// CP1251.
TEST(EncodingTest, BytesOfEachEncodingWithoutPreamble) {
    struct Case {
        TqorEncode encode;
        std::string bytes;  // of "Яa"
    };
    // The 16-bit cases are built with an explicit length of 4 because they contain zero bytes,
    // where a plain literal would stop.
    const Case cases[] = {
        {encDefault, "\xDF" "a"},
        {encANSI, "\xDF" "a"},
        {encUnicode, std::string("\x2F\x04\x61\x00", 4)},
        {encBigEndianUnicode, std::string("\x04\x2F\x00\x61", 4)},
        {encUTF8, "\xD0\xAF" "a"},
        {encUTF7, "+BC8-a"},
    };
    for (const Case& c : cases) EXPECT_EQ(TqorEncoding::qorGetBytes("Яa", c.encode), c.bytes) << int(c.encode);
}

TEST(EncodingTest, SharedObjectsAndPreambles) {
    // Equal pointers show that repeated calls return one shared object.
    EXPECT_EQ(TqorEncoding::qorGetEncoding(encUTF8), TqorEncoding::qorGetEncoding(encUTF8));
    EXPECT_EQ(TqorEncoding::qorGetEncoding(encANSI)->CharsetName(), "CP1251");
    EXPECT_EQ(TqorEncoding::qorGetEncoding(encUTF8)->Preamble(), "\xEF\xBB\xBF");
    EXPECT_EQ(TqorEncoding::qorGetEncoding(encUnicode)->Preamble(), "\xFF\xFE");
    EXPECT_EQ(TqorEncoding::qorGetEncoding(encBigEndianUnicode)->Preamble(), "\xFE\xFF");
    EXPECT_EQ(TqorEncoding::qorGetEncoding(encANSI)->Preamble(), "");
    EXPECT_EQ(TqorEncoding::qorGetEncoding(encUTF7)->Preamble(), "");
}

TEST(EncodingTest, UnmappableAndInvalidInputIsReplaced) {
    // A character the code page cannot hold becomes "?"; the rest survives.
    EXPECT_EQ(TqorEncoding::qorGetBytes("Я中a", encANSI), "\xDF?a");
    // Invalid UTF-8 input does not stop the conversion.
    EXPECT_EQ(TqorEncoding::qorGetBytes("a\xFF" "b", encUTF8), "a?b");
    EXPECT_EQ(TqorEncoding::qorGetString("+BC8-a", encUTF7), "Яa");
    // Invalid bytes read back become U+FFFD.
    EXPECT_EQ(TqorEncoding::qorGetString("a\xFF" "b", encUTF8), "a\xEF\xBF\xBD" "b");
    // Invalid 16-bit input is replaced in the same way, and the unit after it still reads.
    EXPECT_EQ(TqorEncoding::qorGetString(std::string("\x00\xD8\x61\x00", 4), encUnicode), "\xEF\xBF\xBD" "a");
    EXPECT_EQ(TqorEncoding::qorGetBytes("", encUTF7), "");
}

// A mark wins over the fallback; unmarked bytes are read with the fallback.
TEST(EncodingTest, DecodeTextFollowsPreamble) {
    struct Case {
        std::string bytes;
        TqorEncode fallback;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF" + TqorEncoding::qorGetBytes(kCyrillic, encUTF8), encANSI},
        {"\xFF\xFE" + TqorEncoding::qorGetBytes(kCyrillic, encUnicode), encANSI},
        {"\xFE\xFF" + TqorEncoding::qorGetBytes(kCyrillic, encBigEndianUnicode), encANSI},
        {TqorEncoding::qorGetBytes(kCyrillic, encANSI), encANSI},
        {TqorEncoding::qorGetBytes(kCyrillic, encUTF8), encUTF8},
    };
    for (const Case& c : cases) EXPECT_EQ(TqorEncoding::qorDecodeText(c.bytes, c.fallback), kCyrillic);
}

// A script's bytes stay as they are without a mark (they are in the set its SET NAMES names);
// a mark decides the encoding and is dropped.
TEST(EncodingTest, DecodeScriptKeepsUnmarkedBytes) {
    const std::string cp1251 = TqorEncoding::qorGetBytes(kCyrillic, encANSI);
    EXPECT_EQ(TqorEncoding::qorDecodeScript(cp1251), cp1251);
    // Unmarked UTF-8 comes back unchanged too.
    EXPECT_EQ(TqorEncoding::qorDecodeScript(kCyrillic), kCyrillic);
    EXPECT_EQ(TqorEncoding::qorDecodeScript("\xEF\xBB\xBF" + kCyrillic), kCyrillic);
    EXPECT_EQ(TqorEncoding::qorDecodeScript("\xFF\xFE" + TqorEncoding::qorGetBytes(kCyrillic, encUnicode)), kCyrillic);
}

TEST(EncodingTest, AnsiCodePageIsASetting) {
    // Frees the shared objects so that the code page may be set; an unknown page name is refused.
    TqorEncoding::FreeEncodings();
    EXPECT_FALSE(TqorEncoding::SetAnsiCodePage("NO-SUCH-CODEPAGE"));
    ASSERT_TRUE(TqorEncoding::SetAnsiCodePage("KOI8-R"));
    EXPECT_EQ(TqorEncoding::qorGetBytes("Я", encANSI), "\xF1");
    // Fixed once the 8-bit encodings exist.
    EXPECT_FALSE(TqorEncoding::SetAnsiCodePage("CP1251"));
    TqorEncoding::FreeEncodings();
    ASSERT_TRUE(TqorEncoding::SetAnsiCodePage("CP1251"));
    EXPECT_EQ(TqorEncoding::qorGetBytes("Я", encDefault), "\xDF");
}
