/*
 * Provides the three kinds of input buffer the parser reads from, the UTF-8/UTF-16 conversions
 * they use, and the decoding of script-file bytes into UTF-8 text. Each buffer is created through
 * a New…Buffer function and used through TParseBuffer. Positions are 1-based, and At returns 0
 * outside 1..Length. IsContinuation marks the units that do not start a character, so the parser
 * counts columns in characters. UnitsOf measures a text in the buffer's own units. The file buffer
 * keeps only one block of its temporary file in memory. When that file cannot be written or
 * reopened, NewFileBuffer falls back to the memory buffer.
 */
#include "qorParseBuffer.h"

#include "qorEncoding.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qor {

namespace {

// Decodes one UTF-8 character at aPos; aPos moves past it. U+FFFD for an invalid sequence.
char32_t DecodeUtf8(std::string_view s, std::size_t& aPos) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(aPos);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        ++aPos;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        // The lead byte gives the number of continuation bytes and the high bits of the code
        // point; e.g. C3 gives extra=1 and cp=3, and C3 A9 then yields (3<<6)|0x29 = 0xE9.
        extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, cp = c & 0x07;
    } else {
        ++aPos;
        return 0xFFFD;
    }
    // The last continuation byte is at aPos+extra, so this catches a sequence cut off by the end
    // of the text. Here and on a bad continuation byte only the lead byte is consumed, so the
    // bytes after it are decoded again as new characters.
    if (aPos + extra >= s.size()) {
        ++aPos;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((b(aPos + k) & 0xC0) != 0x80) {
            ++aPos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(aPos + k) & 0x3F);
    }
    aPos += extra + 1;
    // aPos is already past the whole sequence here. minOf rejects overlong forms: C0 80 decodes to
    // 0, which is below 0x80, and so gives U+FFFD. Values above U+10FFFF and surrogate values are
    // rejected as well.
    static constexpr char32_t minOf[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minOf[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

// Picks 1 to 4 bytes by range; its only caller passes at most 0x10FFFF, which is the largest value
// a surrogate pair can form.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// DecodeUtf8 reports errors as U+FFFD, so a genuinely encoded U+FFFD (the three bytes EF BF BD) is
// told apart from an error by its length and bytes.
bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t at = i;
        const char32_t cp = DecodeUtf8(s, i);
        if (cp == 0xFFFD && !(i - at == 3 && s.substr(at, 3) == "\xEF\xBF\xBD")) return false;
    }
    return true;
}

// Units are the raw bytes, so At returns 0 to 255. Bytes of the form 10xxxxxx count as
// continuations, so NextChar advances the column once per UTF-8 character. UnitsOf is the byte
// count.
class TStringParseBuffer : public TParseBuffer {
public:
    explicit TStringParseBuffer(std::string aText) : fText(std::move(aText)) {}
    int Length() const override { return static_cast<int>(fText.size()); }
    char32_t At(int aIndex) const override {
        if (aIndex < 1 || aIndex > Length()) return 0;
        return static_cast<unsigned char>(fText[static_cast<std::size_t>(aIndex - 1)]);
    }
    std::string Text(int aIndex, int aCount) const override {
        // substr clamps aCount at the end of the text, so a count that runs past the end returns
        // the tail.
        if (aIndex < 1 || aCount <= 0 || aIndex > Length()) return {};
        return fText.substr(static_cast<std::size_t>(aIndex - 1), static_cast<std::size_t>(aCount));
    }
    bool IsContinuation(char32_t aUnit) const override { return (aUnit & 0xC0) == 0x80; }
    int UnitsOf(std::string_view aText) const override { return static_cast<int>(aText.size()); }

private:
    std::string fText;
};

// The text is converted once on construction. Low surrogates count as continuations, so a
// surrogate pair is one column. Text converts back to UTF-8, and a range that cuts a pair in half
// yields U+FFFD.
class TMemoryParseBuffer : public TParseBuffer {
public:
    explicit TMemoryParseBuffer(std::string_view aText) : fText(Utf8ToUtf16(aText)) {}
    int Length() const override { return static_cast<int>(fText.size()); }
    char32_t At(int aIndex) const override {
        if (aIndex < 1 || aIndex > Length()) return 0;
        return fText[static_cast<std::size_t>(aIndex - 1)];
    }
    std::string Text(int aIndex, int aCount) const override {
        if (aIndex < 1 || aCount <= 0 || aIndex > Length()) return {};
        return Utf16ToUtf8(std::u16string_view(fText).substr(static_cast<std::size_t>(aIndex - 1),
                                                             static_cast<std::size_t>(aCount)));
    }
    bool IsContinuation(char32_t aUnit) const override { return aUnit >= 0xDC00 && aUnit <= 0xDFFF; }
    // Measures the text in UTF-16 units: "é" is 2 bytes but 1 unit here, while TStringParseBuffer
    // counts it as 2.
    int UnitsOf(std::string_view aText) const override { return static_cast<int>(Utf8ToUtf16(aText).size()); }

private:
    std::u16string fText;
};

// UTF-16 LE code units in a temporary file; one block of it is kept in memory.
class TFileParseBuffer : public TParseBuffer {
public:
    // The size of one cached block; index 5121 falls in block 1 at offset 0.
    static constexpr int BlockUnits = 5120;  // 10240 bytes

    // Members are initialised in declaration order, and fPath comes before fIn, so fIn opens the
    // path that was already moved in.
    explicit TFileParseBuffer(std::filesystem::path aPath, int aLength)
        : fPath(std::move(aPath)), fLength(aLength), fIn(fPath, std::ios::binary) {}
    // The stream is closed before the file is removed.
    ~TFileParseBuffer() override {
        fIn.close();
        std::error_code ec;
        std::filesystem::remove(fPath, ec);
    }
    bool Ok() const { return static_cast<bool>(fIn); }
    int Length() const override { return fLength; }
    char32_t At(int aIndex) const override {
        if (aIndex < 1 || aIndex > fLength) return 0;
        const int block = (aIndex - 1) / BlockUnits;
        // Only one block is cached, so reads that alternate across a block boundary reload the
        // block each time.
        if (block != fBlock) Load(block);
        return fCache[static_cast<std::size_t>((aIndex - 1) % BlockUnits)];
    }
    std::string Text(int aIndex, int aCount) const override {
        if (aIndex < 1 || aCount <= 0 || aIndex > fLength) return {};
        // Clipped so that At is never asked for positions past fLength.
        aCount = std::min(aCount, fLength - aIndex + 1);
        std::u16string units;
        units.reserve(static_cast<std::size_t>(aCount));
        // Rebuilt through At, so a call can replace the cached block.
        for (int i = 0; i < aCount; ++i) units += static_cast<char16_t>(At(aIndex + i));
        return Utf16ToUtf8(units);
    }
    bool IsContinuation(char32_t aUnit) const override { return aUnit >= 0xDC00 && aUnit <= 0xDFFF; }
    int UnitsOf(std::string_view aText) const override { return static_cast<int>(Utf8ToUtf16(aText).size()); }

private:
    void Load(int aBlock) const {
        // Zero-filling first leaves the units past a short read of the last block as 0.
        fCache.assign(BlockUnits, 0);
        std::string bytes(static_cast<std::size_t>(BlockUnits) * 2, '\0');
        // A previous read that reached end of file leaves eof/fail set, and seekg does nothing
        // until those flags are cleared.
        fIn.clear();
        fIn.seekg(static_cast<std::streamoff>(aBlock) * BlockUnits * 2);
        fIn.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Bytes are paired low byte first; an odd trailing byte is ignored.
        const std::size_t got = static_cast<std::size_t>(fIn.gcount()) / 2;
        for (std::size_t i = 0; i < got; ++i)
            fCache[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                              (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        fBlock = aBlock;
    }

    std::filesystem::path fPath;
    int fLength;
    mutable std::ifstream fIn;
    mutable std::u16string fCache;
    // -1 means no block is loaded, so the first At loads one. The cache members are mutable so
    // that the const At can load blocks.
    mutable int fBlock = -1;
};

}  // namespace

// Code points above U+FFFF become surrogate pairs: U+1F600 gives 0xF600, which splits into
// 0xD800+0x3D = D83D and 0xDC00+0x200 = DE00. Invalid input arrives here already as U+FFFD.
std::u16string Utf8ToUtf16(std::string_view aText) {
    std::u16string out;
    out.reserve(aText.size());
    for (std::size_t i = 0; i < aText.size();) {
        const char32_t cp = DecodeUtf8(aText, i);
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view aText) {
    std::string out;
    out.reserve(aText.size());
    for (std::size_t i = 0; i < aText.size(); ++i) {
        char32_t cp = aText[i];
        // A high surrogate followed by a low one is joined; D83D DE00 gives 0x10000 + (0x3D<<10) +
        // 0x200 = U+1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < aText.size() && aText[i + 1] >= 0xDC00 && aText[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (aText[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate without its partner becomes U+FFFD.
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// Checks each line: after leading spaces or tabs it needs SET, whitespace, NAMES and then a
// whitespace character. "  set\tnames utf8" matches; "SETNAMES" does not, nor does "SET NAMES" at
// the very end of the text with nothing after it.
bool StatesSetNames(std::string_view aBytes) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const auto word = [&](std::size_t& aPos, std::string_view aWord) {
        if (aBytes.size() - aPos < aWord.size()) return false;
        for (std::size_t i = 0; i < aWord.size(); ++i)
            if ((aBytes[aPos + i] & ~0x20) != aWord[i]) return false;
        aPos += aWord.size();
        return true;
    };
    for (std::size_t line = 0; line < aBytes.size();) {
        std::size_t pos = line;
        while (pos < aBytes.size() && (aBytes[pos] == ' ' || aBytes[pos] == '\t')) ++pos;
        if (word(pos, "SET") && pos < aBytes.size() && isSpace(aBytes[pos])) {
            while (pos < aBytes.size() && isSpace(aBytes[pos])) ++pos;
            if (word(pos, "NAMES") && pos < aBytes.size() && isSpace(aBytes[pos])) return true;
        }
        // The next line starts after the next '\n'; a text without one ends the scan.
        const std::size_t end = aBytes.find('\n', line);
        if (end == std::string_view::npos) break;
        line = end + 1;
    }
    return false;
}

std::string DecodeScriptBytes(std::string_view aBytes, bool aSetNamed) {
    // The bytes FF FE start UTF-16 LE.
    if (aBytes.size() >= 2 && static_cast<unsigned char>(aBytes[0]) == 0xFF &&
        static_cast<unsigned char>(aBytes[1]) == 0xFE) {
        std::u16string units;
        // Units start after the mark and are read low byte first; an odd last byte is dropped.
        for (std::size_t i = 2; i + 1 < aBytes.size(); i += 2)
            units += static_cast<char16_t>(static_cast<unsigned char>(aBytes[i]) |
                                           (static_cast<unsigned char>(aBytes[i + 1]) << 8));
        return Utf16ToUtf8(units);
    }
    if (aBytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(aBytes.substr(3));
    // aSetNamed is checked first, so the validity check and the SET NAMES scan are skipped for it.
    if (aSetNamed || IsValidUtf8(aBytes) || StatesSetNames(aBytes)) return std::string(aBytes);
    // Reached only for unmarked bytes that are not valid UTF-8 in a script that names no character
    // set.
    return TqorEncoding::qorGetString(aBytes, encANSI);
}

std::unique_ptr<TParseBuffer> NewStringBuffer(std::string aText) {
    return std::make_unique<TStringParseBuffer>(std::move(aText));
}

std::unique_ptr<TParseBuffer> NewMemoryBuffer(std::string_view aText) {
    return std::make_unique<TMemoryParseBuffer>(aText);
}

std::unique_ptr<TParseBuffer> NewFileBuffer(std::string_view aText) {
    std::error_code ec;
    // A missing temporary directory leads straight to the memory fallback.
    const auto dir = std::filesystem::temp_directory_path(ec);
    if (!ec) {
        // The counter is shared by all calls in the process; together with the process id it gives
        // each buffer its own file name.
        static std::atomic<int> counter{0};
        const auto path = dir / ("qor-parse-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp");
        // Removes any leftover file with the same name before writing.
        std::filesystem::remove(path, ec);
        const std::u16string units = Utf8ToUtf16(aText);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            std::string block;
            // Written one block at a time; the loop stops once the stream fails.
            for (std::size_t i = 0; i < units.size() && out; i += TFileParseBuffer::BlockUnits) {
                block.clear();
                const std::size_t end = std::min(units.size(), i + TFileParseBuffer::BlockUnits);
                for (std::size_t k = i; k < end; ++k) {
                    // Low byte first, matching the order in which TFileParseBuffer::Load reads it.
                    block += static_cast<char>(units[k] & 0xFF);
                    block += static_cast<char>(units[k] >> 8);
                }
                out.write(block.data(), static_cast<std::streamsize>(block.size()));
            }
            if (out) {
                // Closed before the buffer reopens the file, so all data is flushed; the length
                // passed is in UTF-16 units.
                out.close();
                auto buffer = std::make_unique<TFileParseBuffer>(path, static_cast<int>(units.size()));
                if (buffer->Ok()) return buffer;
            }
        }
        // Reached when writing or reopening failed; removes whatever was written.
        std::filesystem::remove(path, ec);
    }
    return NewMemoryBuffer(aText);
}

}  // namespace qor
