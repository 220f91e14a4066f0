// Text encodings of the files the engine writes and reads. Text inside the engine is UTF-8;
// an encoding turns it into the bytes of a file and back.
#pragma once

#include "qorTypes.h"

#include <mutex>
#include <string>
#include <string_view>

namespace qor {

class TqorEncoding {
public:
    // The shared encoding object of aEncode; not freed by the caller. encDefault and encANSI are
    // the system's 8-bit code page (AnsiCodePage).
    static TqorEncoding* qorGetEncoding(TqorEncode aEncode);
    // The bytes of the UTF-8 text aValue in that encoding, without a byte-order mark.
    static std::string qorGetBytes(std::string_view aValue, TqorEncode aEncode);
    // The UTF-8 text of aBytes read in that encoding (no byte-order mark expected).
    static std::string qorGetString(std::string_view aBytes, TqorEncode aEncode);
    // The UTF-8 text of a whole file's bytes: a leading byte-order mark (UTF-8, UTF-16 LE/BE)
    // decides the encoding and is dropped; without one the bytes are read in aDefault.
    static std::string qorDecodeText(std::string_view aBytes, TqorEncode aDefault);
    // A script's text: a leading byte-order mark decides as above; without one the bytes stay as they
    // are, in the character set the script's SET NAMES names (the set its statements are sent in).
    static std::string qorDecodeScript(std::string_view aBytes);
    // Releases the shared encoding objects; run once at program end (they are re-created on demand).
    static void FreeEncodings();

    // The system's 8-bit code page, an iconv name. This is a Bulgarian (Cyrillic) application,
    // so it is "CP1251" unless the host sets another before the first conversion.
    static std::string AnsiCodePage();
    // False, and nothing changed, when iconv does not know aCodePage or the 8-bit encoding
    // objects already exist (FreeEncodings first).
    static bool SetAnsiCodePage(const std::string& aCodePage);

    TqorEncoding(const TqorEncoding&) = delete;
    TqorEncoding& operator=(const TqorEncoding&) = delete;
    ~TqorEncoding();

    TqorEncode Encode() const { return fEncode; }
    const std::string& CharsetName() const { return fCharsetName; }
    // The byte-order mark written at the start of a file; empty for encodings without one.
    std::string Preamble() const;
    // UTF-8 text to bytes; a character the encoding cannot hold becomes "?".
    std::string GetBytes(std::string_view aText) const;
    // Bytes to UTF-8 text; a byte sequence that is not valid becomes U+FFFD.
    std::string GetString(std::string_view aBytes) const;

private:
    TqorEncoding(TqorEncode aEncode, std::string aCharsetName);

    TqorEncode fEncode;
    std::string fCharsetName;
    mutable std::mutex fLock;  // guards the conversion handles
    mutable void* fToBytes = nullptr;  // iconv handle UTF-8 -> charset, opened on first use
    mutable void* fToText = nullptr;   // iconv handle charset -> UTF-8
};

}  // namespace qor
