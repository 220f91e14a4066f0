/*
 * Converts text between UTF-8 and the encodings of TqorEncode through iconv, and decodes file
 * bytes by their byte-order mark. A process-wide registry lazily creates one TqorEncoding per
 * encoding value, naming fixed charsets for the Unicode forms and the configurable ANSI code page
 * for the default and ANSI values. Each object opens its two iconv converters on first use and
 * keeps them, guarded by its own lock. Transcode drives a converter through RunIconv and replaces
 * units it cannot convert instead of failing.
 */
#include "qorEncoding.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>
#include <optional>

namespace qor {

namespace {

// iconv_open reports failure with this value, cast from -1.
const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);

struct TEncodingRegistry {
    std::mutex Lock;
    std::string AnsiCodePage = "CP1251";
    // One slot per encoding value, indexed by the enum through at(), which throws
    // std::out_of_range for a value of 6 or more.
    std::array<std::unique_ptr<TqorEncoding>, 6> Encodings;
};

TEncodingRegistry& Registry() {
    static TEncodingRegistry registry;
    return registry;
}

// The default and ANSI values get nullptr, so both fall back to the registry's code page.
const char* FixedCharsetName(TqorEncode aEncode) {
    switch (aEncode) {
        case encUnicode: return "UTF-16LE";
        case encBigEndianUnicode: return "UTF-16BE";
        case encUTF8: return "UTF-8";
        case encUTF7: return "UTF-7";
        case encDefault:
        case encANSI: break;
    }
    return nullptr;
}

bool IsKnownCharset(const std::string& aName) {
    // A name is accepted when iconv can open a converter from it to UTF-8; the converter is closed
    // at once.
    iconv_t cd = iconv_open("UTF-8", aName.c_str());
    if (cd == kNoHandle) return false;
    iconv_close(cd);
    return true;
}

// Runs the conversion over the rest of the input (or flushes the shift state when aIn is null),
// appending to aOut. Returns 0 when done, else the errno of the stop (EILSEQ, EINVAL).
int RunIconv(iconv_t cd, const char** aIn, std::size_t* aInLeft, std::string& aOut) {
    std::array<char, 4096> buf;
    for (;;) {
        char* out = buf.data();
        std::size_t outLeft = buf.size();
        const std::size_t r = iconv(cd, aIn ? const_cast<char**>(aIn) : nullptr, aInLeft, &out, &outLeft);
        // errno is read right after the call, before append could change it.
        const int err = errno;
        aOut.append(buf.data(), static_cast<std::size_t>(out - buf.data()));
        if (r != static_cast<std::size_t>(-1)) return 0;
        // E2BIG only means the buffer filled: the chunk is already appended and the loop goes on;
        // any other stop returns to the caller with the input pointer at the failing unit.
        if (err != E2BIG) return err;
    }
}

// Length of the UTF-8 sequence at p when it is well formed, else 1 (skip the stray byte).
std::size_t Utf8SequenceLength(const char* p, std::size_t aLeft) {
    const auto lead = static_cast<unsigned char>(p[0]);
    // A two-byte lead as the last byte gives n 2 > aLeft 1, so 1 is returned and only the lead is
    // skipped; a missing continuation byte does the same.
    std::size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    if (n > aLeft) return 1;
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
    return n;
}

// Converts aIn through cd. A unit it cannot convert is replaced: when encoding, by "?" fed
// through cd itself (so a stateful encoding stays consistent); when decoding, by U+FFFD.
std::string Transcode(iconv_t cd, std::string_view aIn, bool aEncoding, std::size_t aUnitSize) {
    std::string out;
    // Twice the input size is only a starting guess; append still grows the string beyond it.
    out.reserve(aIn.size() * 2);
    // The converter is kept across calls, so it is reset before each conversion in case an earlier
    // one left it mid-sequence.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // initial shift state
    const char* in = aIn.data();
    std::size_t inLeft = aIn.size();
    // RunIconv returns 0 only after all input is consumed, so the body runs once per unconvertible
    // unit: decoding UTF-8 "a", an invalid byte, "b" converts "a", skips one byte and appends
    // U+FFFD, then converts "b".
    while (inLeft > 0 && RunIconv(cd, &in, &inLeft, out) != 0) {
        std::size_t skip = aEncoding ? Utf8SequenceLength(in, inLeft) : aUnitSize;
        // A truncated last unit, such as one odd byte of UTF-16 with aUnitSize 2, is skipped only
        // as far as the input reaches.
        if (skip > inLeft) skip = inLeft;
        in += skip;
        inLeft -= skip;
        if (aEncoding) {
            const char* q = "?";
            std::size_t qLeft = 1;
            // If the target charset cannot hold "?" either, RunIconv stops and nothing is written
            // for that unit.
            RunIconv(cd, &q, &qLeft, out);
        } else {
            out += "\xEF\xBF\xBD";
        }
    }
    RunIconv(cd, nullptr, nullptr, out);  // close an open shift sequence (UTF-7)
    return out;
}

}  // namespace

TqorEncoding::TqorEncoding(TqorEncode aEncode, std::string aCharsetName)
    : fEncode(aEncode), fCharsetName(std::move(aCharsetName)) {}

TqorEncoding::~TqorEncoding() {
    // Only converters that were actually opened are closed; either may still be null.
    if (fToBytes) iconv_close(static_cast<iconv_t>(fToBytes));
    if (fToText) iconv_close(static_cast<iconv_t>(fToText));
}

TqorEncoding* TqorEncoding::qorGetEncoding(TqorEncode aEncode) {
    TEncodingRegistry& reg = Registry();
    std::lock_guard guard(reg.Lock);
    auto& slot = reg.Encodings.at(static_cast<std::size_t>(aEncode));
    // Objects are made on first request; the default and ANSI objects take the code page current
    // at that moment.
    if (!slot) {
        const char* fixed = FixedCharsetName(aEncode);
        slot.reset(new TqorEncoding(aEncode, fixed ? std::string(fixed) : reg.AnsiCodePage));
    }
    // The registry lock ends on return; conversions lock only their own object.
    return slot.get();
}

std::string TqorEncoding::qorGetBytes(std::string_view aValue, TqorEncode aEncode) {
    return qorGetEncoding(aEncode)->GetBytes(aValue);
}

std::string TqorEncoding::qorGetString(std::string_view aBytes, TqorEncode aEncode) {
    return qorGetEncoding(aEncode)->GetString(aBytes);
}

namespace {

// The UTF-8 text of bytes that begin with a byte-order mark; nothing without one.
std::optional<std::string> DecodeMarked(std::string_view aBytes) {
    // The three marks are tried in turn, and the matched mark is stripped before decoding with its
    // encoding.
    for (TqorEncode e : {encUTF8, encUnicode, encBigEndianUnicode}) {
        const std::string bom = TqorEncoding::qorGetEncoding(e)->Preamble();
        if (aBytes.starts_with(bom)) return TqorEncoding::qorGetString(aBytes.substr(bom.size()), e);
    }
    return std::nullopt;
}

}  // namespace

std::string TqorEncoding::qorDecodeText(std::string_view aBytes, TqorEncode aDefault) {
    if (std::optional<std::string> text = DecodeMarked(aBytes)) return std::move(*text);
    return qorGetString(aBytes, aDefault);
}

std::string TqorEncoding::qorDecodeScript(std::string_view aBytes) {
    if (std::optional<std::string> text = DecodeMarked(aBytes)) return std::move(*text);
    // Without a mark the bytes come back unchanged, where qorDecodeText would convert them from
    // aDefault.
    return std::string(aBytes);
}

void TqorEncoding::FreeEncodings() {
    TEncodingRegistry& reg = Registry();
    std::lock_guard guard(reg.Lock);
    // Resetting the slots destroys the objects and their converters; later requests create fresh
    // ones, and SetAnsiCodePage is allowed again.
    for (auto& e : reg.Encodings) e.reset();
}

std::string TqorEncoding::AnsiCodePage() {
    TEncodingRegistry& reg = Registry();
    std::lock_guard guard(reg.Lock);
    return reg.AnsiCodePage;
}

bool TqorEncoding::SetAnsiCodePage(const std::string& aCodePage) {
    TEncodingRegistry& reg = Registry();
    std::lock_guard guard(reg.Lock);
    // Once the default or ANSI object exists it has taken the code page, so a change is refused; a
    // name iconv does not know is refused too.
    if (reg.Encodings[encDefault] || reg.Encodings[encANSI] || !IsKnownCharset(aCodePage)) return false;
    reg.AnsiCodePage = aCodePage;
    return true;
}

std::string TqorEncoding::Preamble() const {
    switch (fEncode) {
        case encUnicode: return "\xFF\xFE";
        case encBigEndianUnicode: return "\xFE\xFF";
        case encUTF8: return "\xEF\xBB\xBF";
        case encDefault:
        case encANSI:
        case encUTF7: break;
    }
    // Encodings without a mark, UTF-7 among them, give an empty preamble.
    return {};
}

std::string TqorEncoding::GetBytes(std::string_view aText) const {
    // One lock per object covers both converters, so no converter's shift state is driven by two
    // threads at once.
    std::lock_guard guard(fLock);
    if (!fToBytes) {
        iconv_t cd = iconv_open(fCharsetName.c_str(), "UTF-8");
        // If iconv cannot open the charset, the text comes back unchanged and nothing is stored,
        // so the next call tries again.
        if (cd == kNoHandle) return std::string(aText);
        fToBytes = cd;
    }
    return Transcode(static_cast<iconv_t>(fToBytes), aText, true, 1);
}

std::string TqorEncoding::GetString(std::string_view aBytes) const {
    std::lock_guard guard(fLock);
    if (!fToText) {
        iconv_t cd = iconv_open("UTF-8", fCharsetName.c_str());
        if (cd == kNoHandle) return std::string(aBytes);
        fToText = cd;
    }
    // On an error, UTF-16 input is skipped two bytes at a time, every other charset one byte.
    const std::size_t unit = (fEncode == encUnicode || fEncode == encBigEndianUnicode) ? 2 : 1;
    return Transcode(static_cast<iconv_t>(fToText), aBytes, false, unit);
}

}  // namespace qor
