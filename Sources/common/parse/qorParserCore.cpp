/*
 * Implements the base scanner shared by the parsers and the SQL-level additions of
 * TCustomSQLParser. ParseFile or ParseScript turns the input into text, and StartBuffer wraps it
 * in a TParseBuffer and reads the first character. NextChar then keeps ch, fCurPos, ix, Line and
 * ChPos in step. NextSymbol skips white space and calls ScanSymbol, which sets Sy and its values
 * (Ident, StrVal, IntVal, FloatVal). TResWordList maps words to symbol codes and back.
 * TParseContext snapshots and restores scanner state so that a lookahead can be undone. Errors go
 * through ErrMsg, which caps how many are reported per text, and other events go to optional
 * callbacks.
 */
#include "qorParserCore.h"

#include "qorExtract.h"
#include "qorObjs.h"
#include "qorParseBuffer.h"
#include "qorUtils.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace qor {

// ---- TResWordList ----

void TResWordList::AddResWord(std::string_view aResWord, int sy) {
    // Words are stored upper-cased, so lookups ignore case, and a later add of the same word
    // replaces its code. Negative codes enter only the word map, so GetWordBySymbol cannot name
    // them.
    fByWord[qorUpperCase(aResWord)] = sy;
    if (sy >= 0) {
        // Grows the vector to fit the code; skipped codes stay empty and are reported as the
        // placeholder.
        if (static_cast<std::size_t>(sy) >= fBySymbol.size()) fBySymbol.resize(static_cast<std::size_t>(sy) + 1);
        fBySymbol[static_cast<std::size_t>(sy)] = std::string(aResWord);
    }
}

int TResWordList::GetSymbolByWord(std::string_view aWord) const {
    const auto it = fByWord.find(qorUpperCase(aWord));
    // Unknown words give 0, which FindResWord, like any code below FixedSymbolCount, turns into
    // syIdent.
    return it == fByWord.end() ? 0 : it->second;
}

const std::string& TResWordList::GetWordBySymbol(int aSy) const {
    // The placeholder for codes with no word; the escaped '?' keeps the literal from forming a
    // trigraph.
    static const std::string unknown = "<?\?\?>";
    if (aSy < 0 || static_cast<std::size_t>(aSy) >= fBySymbol.size() || fBySymbol[static_cast<std::size_t>(aSy)].empty())
        return unknown;
    return fBySymbol[static_cast<std::size_t>(aSy)];
}

void TResWordList::Clear() {
    fByWord.clear();
    fBySymbol.clear();
}

// ---- TParseContext ----

TParseContext::TParseContext(TCustomParser* aParser) : fParser(aParser) { SetContext(); }

// Captures position, line, column, current character, symbol and its values; the buffer is not
// part of the snapshot, so restoring only makes sense within the same text.
void TParseContext::SetContext() {
    const TCustomParser& p = *fParser;
    SaveLine = p.Line, SaveChPos = p.ChPos, SaveIx = p.ix, SaveCurPos = p.fCurPos, SaveSy = p.Sy;
    SaveSyBegPos = p.SyBegPos, SaveCh = p.ch, SaveIdent = p.Ident, SaveStrVal = p.StrVal, SaveIntVal = p.IntVal;
    SaveFloatVal = p.FloatVal, SaveStrQuoteCh = p.StrQuoteCh, SaveQuotedIdent = p.QuotedIdent;
}

void TParseContext::GotoContext() {
    TCustomParser& p = *fParser;
    p.Line = SaveLine, p.ChPos = SaveChPos, p.ix = SaveIx, p.fCurPos = SaveCurPos, p.Sy = SaveSy;
    p.SyBegPos = SaveSyBegPos, p.ch = SaveCh, p.Ident = SaveIdent, p.StrVal = SaveStrVal, p.IntVal = SaveIntVal;
    p.FloatVal = SaveFloatVal, p.StrQuoteCh = SaveStrQuoteCh, p.QuotedIdent = SaveQuotedIdent;
    // SyResWord is derived from the restored Sy rather than saved.
    p.SyResWord = p.SymbolName(p.Sy);
}

// ---- TCustomParser: construction and input ----

TCustomParser::TCustomParser(TCustomExtract* aExtractor) : fExtractor(aExtractor) {
    // dynamic_cast leaves Objs null when the structure's objects are not a TObjs.
    if (aExtractor && aExtractor->DBStructure())
        Objs = dynamic_cast<TObjs*>(aExtractor->DBStructure()->Objs());
    // A qualified call runs this class's table setup; during construction an override in a derived
    // class would not run anyway.
    TCustomParser::InitResWords();
    // Set before any buffer exists, so fTermUnits is the byte count until StartBuffer measures it
    // again.
    SetTerm(";");
}

TCustomParser::~TCustomParser() = default;

void TCustomParser::InitResWords() {
    // names[i] is registered as symbol code i, so the order must follow the fixed symbol constants
    // for SymbolName to report the right text.
    static constexpr const char* names[FixedSymbolCount] = {
        "<EOF>", "<Ident>", "<Float value>", "<String value>", "<Integer value>", "<(>", "<)>", "<,>",
        "<->",   "<+>",     "<*>",           "</>",            "<Terminator>",    "<;>", "<=>", "<.>",
        "<:>",   "<||>",    "\"<\"",         "\">\"",          "\"<=\"",          "\">=\"", "[<>]", "<==>",
        "<[>",   "<]>",     "<@>",           "\\",             "%",               "<&>"};
    fResWordList.Clear();
    for (int i = 0; i < FixedSymbolCount; ++i) fResWordList.AddResWord(names[i], i);
}

void TCustomParser::StartBuffer(std::unique_ptr<TParseBuffer> aBuffer) {
    fBuffer = std::move(aBuffer);
    fTextLength = fBuffer->Length();
    // ix, fCurPos and Line are 1-based; ChPos starts at 0 so that the first character read becomes
    // column 1.
    ix = 1;
    fCurPos = 1;
    Line = 1;
    ChPos = 0;
    Sy = syEOF;
    SyBegPos = StBegPos = 1;
    // The terminator's length depends on the buffer kind: "§" is 2 units in a string buffer but 1
    // in a UTF-16 one.
    fTermUnits = fBuffer->UnitsOf(fTermStr);
    // Loads the first character into ch, which ScanSymbol reads before anything else.
    NextChar();
}

void TCustomParser::ParseScript(const std::vector<std::string>& aScript, TObjs* aObjs) {
    Objs = aObjs;
    std::string text;
    for (std::size_t i = 0; i < aScript.size(); ++i) {
        std::string_view line = aScript[i];
        // Lines are joined with CRLF; a CR already at the end of a line is dropped so it is not
        // doubled.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (i) text += "\r\n";
        text += line;
    }
    // Only pb_String selects the byte buffer here; every other setting uses the memory buffer.
    StartBuffer(ParseBuffer == pb_String ? NewStringBuffer(std::move(text)) : NewMemoryBuffer(text));
    fLinesCount = static_cast<int>(aScript.size());
    DoProgress();
    DoLogLine("Parse Script: " + fScriptFileName);
    ParseTextCounted();
    FreeBuffer();
}

void TCustomParser::ParseFile(const std::string& aFileName, TObjs* aObjs) {
    Objs = aObjs;
    FreeBuffer();
    fScriptFileName = aFileName;
    // Only a plain file: a device or a pipe named by a script (INPUT '/dev/zero') never ends.
    std::error_code ec;
    std::ifstream in;
    // When the path is not a regular file the stream stays unopened and the error branch below
    // runs.
    if (std::filesystem::is_regular_file(aFileName, ec)) in.open(aFileName, std::ios::binary);
    if (!in.is_open()) {
        ErrMsg("Cannot open file: " + aFileName);
        return;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    // CharacterSetNamed lets an earlier file's character-set statement keep this file's bytes as
    // they are.
    std::string text = DecodeScriptBytes(bytes.str(), CharacterSetNamed());
    fLinesCount = 0;
    // The progress total is the number of line feeds in the text.
    for (char c : text)
        if (c == '\n') ++fLinesCount;
    switch (ParseBuffer) {
        case pb_String: StartBuffer(NewStringBuffer(std::move(text))); break;
        case pb_Memory: StartBuffer(NewMemoryBuffer(text)); break;
        case pb_File: StartBuffer(NewFileBuffer(text)); break;
    }
    DoProgress();
    DoLogLine("Parse file: " + aFileName);
    ParseTextCounted();
    FreeBuffer();
}

namespace {

constexpr int kMaxReportedErrors = 100;  // a text that far off says nothing more by further errors

}  // namespace

void TCustomParser::ParseTextCounted() {
    // Both counters start at 0 for each text, so the 100-error limit applies per file or script.
    fTextErrors = 0;
    fUnreportedErrors = 0;
    ParseText();
    // Reports the errors that ErrMsg only counted, at the position where parsing ended.
    if (fUnreportedErrors > 0)
        fMsgMngr.AddScriptMsg("Too many errors: " + std::to_string(fUnreportedErrors) + " more not reported.",
                              fScriptFileName, PosX(), PosY(), mt_Err);
}

void TCustomParser::ParseText() {
    // The base walk only reads symbols until the end of the text.
    NextSymbol();
    while (Sy != syEOF) NextSymbol();
}

std::string TCustomParser::GetText(int aIndex, int aCount) const {
    return fBuffer ? fBuffer->Text(aIndex, aCount) : std::string();
}

// The text from aPos up to the start of the current symbol, trimmed; AddStatement uses it to pass
// a statement's source.
std::string TCustomParser::TextFrom(int aPos) const { return qorTrim(GetText(aPos, SyBegPos - aPos)); }

// ---- characters ----

char32_t TCustomParser::NextChar() {
    // Past the end, ch becomes 0 and both positions rest at Length+1, so repeated calls stay
    // there.
    if (ix > fTextLength) {
        fCurPos = TextLength() + 1;
        ix = fCurPos;
        ch = 0;
        return 0;
    }
    char32_t c = fBuffer->At(ix);
    // fCurPos is the position of ch, and ix is the position of the next unit to read.
    fCurPos = ix++;
    if (c == '\n') {
        ++Line;
        ChPos = 0;
        DoProgress();
    } else if (!fBuffer->IsContinuation(c)) {
        ++ChPos;
    }
    if (c == 26 || c == 0) c = ' ';  // an end-of-file mark (or a NUL) inside the text reads as a space
    ch = c;
    return ch;
}

// PeekChar is the unit after ch and PeekChar2 the one after that; both give 0 past the end or
// without a buffer.
char32_t TCustomParser::PeekChar() const { return fBuffer ? fBuffer->At(ix) : 0; }
char32_t TCustomParser::PeekChar2() const { return fBuffer ? fBuffer->At(ix + 1) : 0; }

namespace {
bool IsBlank(char32_t c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char32_t Upper(char32_t c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
}  // namespace

bool TCustomParser::IsIdentChar(char32_t c) { return IsLetter(c) || IsDigit(c) || c == '$' || c == '_'; }

// The return value tells NextSymbol whether anything was skipped, so it can keep looping until
// nothing is.
bool TCustomParser::SkipWhite() {
    bool skipped = false;
    while (!AtEnd() && IsBlank(ch)) {
        NextChar();
        skipped = true;
    }
    return skipped;
}

void TCustomParser::SkipBlanks() {
    Ident.clear();
    while (!AtEnd() && IsBlank(ch)) NextChar();
}

// Stops when the unit two ahead is '\n' and then reads two more, leaving ch on that line feed with
// Line already advanced; for "ab\r\ncd" starting at 'a', ch ends on '\n'.
void TCustomParser::SkipLine() {
    while (!AtEnd() && PeekChar2() != '\n') NextChar();
    NextChar();
    NextChar();
}

// ---- symbols ----

void TCustomParser::NextSymbol() {
    for (;;) {
        Sy = syEOF;
        SyBegPos = fCurPos;
        if (AtEnd()) break;
        // Repeats until neither this class nor an override (such as SQL comment skipping) consumes
        // anything.
        while (SkipWhite()) {
        }
        SyBegPos = fCurPos;
        if (AtEnd()) break;
        const int before = fCurPos;
        SkipBlanks();
        fNoSymbol = false;
        ScanSymbol();
        AfterSymbol();
        // When a scan consumed nothing, the parser reports it and forces one character forward;
        // otherwise the loop would never end.
        if (fCurPos == before && !AtEnd()) {
            ReportStuck();
            NextChar();
            continue;
        }
        // An invalid character was reported and skipped: the symbol is the next one.
        if (fNoSymbol) continue;
        break;
    }
    // SyResWord and the debug line are set only for the symbol finally kept, not for skipped
    // invalid characters.
    SyResWord = SymbolName(Sy);
    if (DebugLogOptions.Contains(dlSymbol)) {
        std::string line = "(" + std::to_string(Line) + "," + std::to_string(ChPos) + ") " + SyResWord + ": " +
                           std::to_string(Sy);
        if (Sy == syIdent) line += " =" + Ident;
        if (Sy == syInteger) line += " =" + std::to_string(IntVal);
        if (Sy == syString) {
            std::string q;
            if (StrQuoteCh) q = static_cast<char>(StrQuoteCh);
            line += " =" + q + StrVal + q;
        }
        DoDebugMessage(line);
    }
}

void TCustomParser::ReportStuck() { DoErrorMessage("Parser " + ClassName() + " deadlock."); }

void TCustomParser::InvalidChar() {
    int count = 1;
    while (fBuffer && fBuffer->IsContinuation(fBuffer->At(fCurPos + count))) ++count;
    ErrMsg("Invalid char in source text: \"" + GetText(fCurPos, count) + "\".");
    for (int i = 0; i < count; ++i) NextChar();
    fNoSymbol = true;
}

void TCustomParser::ScanSymbol() {
    SyBegPos = fCurPos;
    StrQuoteCh = 0;
    QuotedIdent = false;
    const char32_t c = ch;
    // All three quote characters produce syString, and StrQuoteCh records which one was used.
    if (c == '"' || c == '\'' || c == '`') {
        Sy = syString;
        StrQuoteCh = c;
        StrVal = ScanString();
        return;
    }
    // A dot followed by a digit starts a number, so ".5" is read as a float.
    if (IsDigit(c) || (c == '.' && IsDigit(PeekChar()))) {
        ScanNumber();
        return;
    }
    // Only ASCII letters start identifiers; any other character ends in InvalidChar.
    if (IsLetter(c)) {
        ScanIdent();
        Sy = FindResWord();
        // Only plain identifiers are upper-cased; reserved words keep their source spelling in
        // Ident, which IsIdent compares without case.
        if (Sy == syIdent) Ident = qorUpperCase(Ident);
        return;
    }
    switch (c) {
        case '!':
            // '!' is valid only as part of "!="; the early returns skip the final NextChar because
            // InvalidChar has already advanced.
            if (PeekChar() != '=') return InvalidChar();
            NextChar();
            Sy = syNotEqual;
            break;
        case '%': Sy = syPercent; break;
        case '&': Sy = syAmpersand; break;
        case '(': Sy = syLParen; break;
        case ')': Sy = syRParen; break;
        case '*': Sy = syStar; break;
        case '+': Sy = syPlus; break;
        case ',': Sy = syComma; break;
        case '-': Sy = syMinus; break;
        case '.': Sy = syDot; break;
        case '/': Sy = sySlash; break;
        case ':': Sy = syColon; break;
        case ';': Sy = sySemicolon; break;
        case '@': Sy = syAt; break;
        case '[': Sy = syLBracket; break;
        case '\\': Sy = syBackslash; break;
        case ']': Sy = syRBracket; break;
        case '<':
            if (PeekChar() == '=') {
                NextChar();
                Sy = syLessEqual;
            } else if (PeekChar() == '>') {
                NextChar();
                Sy = syNotEqual;
            } else {
                Sy = syLess;
            }
            break;
        case '=':
            if (PeekChar() == '=') {
                NextChar();
                Sy = syEqualEqual;
            } else {
                Sy = syEqual;
            }
            break;
        case '>':
            if (PeekChar() == '=') {
                NextChar();
                Sy = syGreaterEqual;
            } else {
                Sy = syGreater;
            }
            break;
        default: return InvalidChar();
    }
    // Consumes the last character of the symbol; two-character operators consumed their first
    // character above.
    NextChar();
}

void TCustomParser::ScanIdent() {
    const int begin = fCurPos;
    while (!AtEnd() && IsIdentChar(ch)) NextChar();
    Ident = GetText(begin, fCurPos - begin);
}

// Collects the text segment by segment. For 'it''s' the first segment is "it"; at the doubled
// quote the next segment starts at the second quote, giving "'s", so the result is "it's".
std::string TCustomParser::ScanString() {
    const char32_t quote = ch;
    NextChar();
    std::string result;
    int segment = fCurPos;
    while (!AtEnd()) {
        if (ch == quote) {
            result += GetText(segment, fCurPos - segment);
            if (PeekChar() == quote) {  // a doubled quote is one quote character
                NextChar();
                segment = fCurPos;
                NextChar();
                continue;
            }
            NextChar();
            return result;
        }
        NextChar();
    }
    return result + GetText(segment, fCurPos - segment);  // unterminated: ends at the end of the text
}

void TCustomParser::ScanNumber() {
    const int begin = fCurPos;
    // dot stays allowed until a dot or an E is seen, exponent until an E, and sign only directly
    // after the E.
    bool dot = true, exponent = true, sign = false, isFloat = false;
    for (;;) {
        const char32_t c = Upper(ch);
        if (c == '.') {
            isFloat = true;
            dot = false;
        } else if (c == 'E') {
            exponent = dot = false;
            sign = true;
        } else if (c == '+' || c == '-') {
            sign = false;
        }
        const char32_t next = Upper(PeekChar());
        // Each pass consumes ch and then decides from the next unit whether the number goes on.
        // The PeekChar2 test leaves "1..5" as the integer 1 followed by dots.
        const bool more = IsDigit(next) || (next == '.' && dot && PeekChar2() != '.') || (next == 'E' && exponent) ||
                          ((next == '+' || next == '-') && sign);
        NextChar();
        if (!more || AtEnd()) break;
    }
    StrVal = GetText(begin, fCurPos - begin);
    if (StrVal.empty()) {
        ErrMsg("Missing: Integer(Float) value...");
        return;
    }
    // FloatVal is always set. A number without a dot is an integer even with an exponent: "1E5"
    // gives syInteger with IntVal 100000.
    FloatVal = std::strtod(StrVal.c_str(), nullptr);
    if (isFloat) {
        Sy = syFloat;
    } else {
        Sy = syInteger;
        IntVal = IntOfText(StrVal);
    }
}

// Returns 0 for text that does not parse completely or does not fit in 64 bits, e.g.
// "99999999999999999999". A leading '+' is accepted, and '-' is left to from_chars.
std::int64_t TCustomParser::IntOfText(const std::string& aText) {
    std::string_view text = aText;
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Exponent forms go through double: "1E3" gives 1000, and "1.9E0" truncates to 1.
    if (text.find_first_of("eE") != std::string_view::npos) {
        const double d = std::strtod(std::string(text).c_str(), nullptr);
        // 2^63 itself does not fit; every double below it converts exactly enough
        if (std::isfinite(d) && d > -9.2233720368547758e18 && d < 9.2233720368547758e18)
            return static_cast<std::int64_t>(d);
        return 0;
    }
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) return 0;
    return value;
}

int TCustomParser::FindResWord() {
    const int code = fResWordList.GetSymbolByWord(Ident);
    // Codes below FixedSymbolCount (including 0 for unknown words) are treated as identifiers, so
    // punctuation names cannot be matched as words.
    return code >= FixedSymbolCount ? code : syIdent;
}

std::string TCustomParser::SymbolName(int aSy) const { return fResWordList.GetWordBySymbol(aSy); }

bool TCustomParser::CheckTerm() {
    if (fTermStr.empty() || AtEnd()) return false;
    const auto first = static_cast<unsigned char>(fTermStr[0]);
    // Quick reject when the terminator starts with an ASCII character that differs from ch; for a
    // non-ASCII start the full text comparison decides.
    if (first < 0x80 && ch != first) return false;
    if (GetText(fCurPos, fTermUnits) != fTermStr) return false;
    Sy = syTerm;
    // Consumes exactly the terminator's length in buffer units.
    for (int i = 0; i < fTermUnits; ++i) NextChar();
    return true;
}

void TCustomParser::SetTerm(const std::string& aTerm) {
    fTermStr = aTerm;
    // Without a buffer the length is counted in bytes; StartBuffer measures it again in the
    // buffer's units.
    fTermUnits = fBuffer ? fBuffer->UnitsOf(aTerm) : static_cast<int>(aTerm.size());
}

// ---- expectations ----

void TCustomParser::Expect(int aSy) {
    if (Sy == aSy) return;
    // A sign before an expected number is folded into it. For "- 5" with syInteger expected,
    // StrVal becomes "-5", IntVal -5 and Sy stays syInteger; "+5" only gains the '+' in StrVal.
    if ((aSy == syInteger || aSy == syFloat) && (Sy == syMinus || Sy == syPlus)) {
        const bool negative = Sy == syMinus;
        TParseContext saved(this);
        NextSymbol();
        if (Sy == aSy) {
            StrVal = (negative ? "-" : "+") + StrVal;
            if (negative) {
                IntVal = IntOfText(StrVal);  // a negative literal reaches the caller negative
                FloatVal = -FloatVal;
            }
            return;
        }
        // No number followed, so the scanner goes back to the sign as if no lookahead had
        // happened.
        saved.GotoContext();
    }
    std::string found = SymbolName(Sy);
    if (Sy == syIdent) found += ": " + Ident;
    // Names both the expected symbol and the one found, adding the identifier text when an
    // identifier was found.
    ErrMsg("Missing: " + (aSy == syTerm ? std::string("<TERM>") : SymbolName(aSy)) + " (" + found + ")");
}

void TCustomParser::ExpectNext(int aSy) {
    Expect(aSy);
    NextSymbol();
}

void TCustomParser::NextExpect(int aSy) {
    NextSymbol();
    Expect(aSy);
}

bool TCustomParser::IsIdent(std::string_view aWord) const {
    // A quoted identifier never matches a word; reserved-word symbols match by their Ident text,
    // and fixed punctuation symbols never match.
    if (Sy == syIdent) return !QuotedIdent && qorSameText(Ident, aWord);
    return Sy >= FixedSymbolCount && qorSameText(Ident, aWord);
}

void TCustomParser::ExpectIdent(std::string_view aWord) {
    if (!IsIdent(aWord)) ErrMsg("Must be: " + qorUpperCase(aWord));
}

void TCustomParser::SkipToSymbols(std::initializer_list<int> aSymbols) {
    for (;;) {
        for (int s : aSymbols)
            if (Sy == s) return;
        // Stopping at syEOF keeps the search from looping forever when none of the symbols
        // appears.
        if (Sy == syEOF) return;
        NextSymbol();
    }
}

std::string TCustomParser::ReadParenExpr() {
    NextSymbol();
    // When the next symbol is not '(', only that symbol's text is returned.
    if (Sy != syLParen) return GetText(SyBegPos, CurPos() - SyBegPos);
    return ReadParenSymbols();
}

// Starts at the current symbol and counts parentheses until the matching ')'. Sy is left on that
// ')', and its text is included: "(a,(b))" is returned whole.
std::string TCustomParser::ReadParenSymbols() {
    const int start = SyBegPos;
    int depth = 0;
    for (;;) {
        if (Sy == syLParen) ++depth;
        if (Sy == syRParen) --depth;
        if (depth <= 0 || Sy == syEOF || Sy == syTerm) break;
        NextSymbol();
    }
    // At the end of the text or at a terminator, the text stops before that symbol.
    const int end = (Sy == syEOF || Sy == syTerm) ? SyBegPos : CurPos();
    std::string text = qorTrim(GetText(start, end - start));
    if (DebugLogOptions.Contains(dlExpr)) DoDebugMessage("Expression: " + text);
    return text;
}

namespace {
// Index of the ")" that closes the "(" at aOpen; npos when none. Quoted text is skipped.
std::size_t MatchingClose(const std::string& s, std::size_t aOpen) {
    // Quoted text is skipped with its closing quote, so parentheses inside quotes are not counted;
    // an unclosed quote gives npos.
    int depth = 0;
    for (std::size_t i = aOpen; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            const std::size_t close = s.find(c, i + 1);
            if (close == std::string::npos) return std::string::npos;
            i = close;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return i;
        }
    }
    return std::string::npos;
}
}  // namespace

std::string TCustomParser::ExprRemoveParents(const std::string& aValue) {
    std::string s = aValue;
    // Removes one outer pair at a time while the text starts with "((", ends with "))" and the
    // first '(' closes at the very end, so one outer pair always stays. "((a))" gives "(a)",
    // "((a)+(b))" gives "(a)+(b)", and "((a)) + ((b))" stays as it is.
    while (s.size() >= 4 && s.compare(0, 2, "((") == 0 && s.compare(s.size() - 2, 2, "))") == 0 &&
           MatchingClose(s, 0) == s.size() - 1)
        s = s.substr(1, s.size() - 2);
    return s;
}

// ---- reporting ----

void TCustomParser::ErrMsg(const std::string& aMsg) {
    // Past kMaxReportedErrors an error is only counted, and ParseTextCounted reports the count at
    // the end.
    if (++fTextErrors > kMaxReportedErrors) {
        ++fUnreportedErrors;
        return;
    }
    // The callback or message box fires only while fMsgMngr.IsErr() is false; every reported error
    // still goes to fMsgMngr with its position.
    if (!fMsgMngr.IsErr()) DoErrorMessage(aMsg + GetScriptInfo());
    fMsgMngr.AddScriptMsg(aMsg, fScriptFileName, PosX(), PosY(), mt_Err);
}

void TCustomParser::WrnMsg(const std::string& aWrnStr) {
    // Warnings do not count toward the error limit.
    fMsgMngr.AddScriptMsg(aWrnStr, fScriptFileName, PosX(), PosY(), mt_Wrn);
}

std::string TCustomParser::GetScriptInfo() const {
    return "\r\nScript: " + fScriptFileName + " Line:" + std::to_string(Line) + " Pos:" + std::to_string(ChPos) +
           "\r\n";
}

void TCustomParser::DoErrorMessage(const std::string& aText) {
    // Without a handler the error is shown with ShowMessage.
    if (OnErrorMessage)
        OnErrorMessage(this, aText);
    else
        ShowMessage("Error: " + aText);
}

bool TCustomParser::LogWanted() const {
    // The extractor's handler is reached through Objs and its structure, so it is only used while
    // each link is set.
    return OnLogNextLine || (Objs && Objs->DBStructure() && Objs->DBStructure()->Extractor() &&
                             Objs->DBStructure()->Extractor()->OnLogNextLine);
}

void TCustomParser::DoLogLine(const std::string& aText) {
    if (OnLogNextLine)
        OnLogNextLine(this, aText);
    else if (LogWanted())
        Objs->DBStructure()->Extractor()->OnLogNextLine(this, aText);
}

void TCustomParser::DoDebugMessage(const std::string& aText) {
    if (OnDebugMessage) OnDebugMessage(this, aText);
}

void TCustomParser::DoProgress() {
    // NextChar calls this at every line feed, so UpdateProgress gates a callback that otherwise
    // runs once per line.
    if (!UpdateProgress) return;
    if (OnProgressUpdate)
        OnProgressUpdate(this, Line, fLinesCount);
    else if (fExtractor && fExtractor->OnProgressUpdate)
        fExtractor->OnProgressUpdate(this, Line, fLinesCount);
}

// ---- TCustomSQLParser ----

TCustomSQLParser::TCustomSQLParser(TCustomExtract* aExtractor) : TCustomParser(aExtractor) {}

void TCustomSQLParser::ParseScript(const std::vector<std::string>& aScript, TObjs* aObjs) {
    TCustomParser::ParseScript(aScript, aObjs);
    // The connection options gathered while parsing are copied into Objs once the script is done.
    if (Objs) Objs->ConnectionOptions.Assign(fConnectionOptions);
}

bool TCustomSQLParser::SkipWhite() {
    // Comments count as white space, and returning true makes NextSymbol try skipping again.
    if ((ch == '-' && PeekChar() == '-') || (ch == '/' && PeekChar() == '*')) {
        ScanComment();
        return true;
    }
    return TCustomParser::SkipWhite();
}

void TCustomSQLParser::ScanComment() {
    // Comment keeps the text between the markers. An unclosed block comment runs to the end of the
    // text.
    const bool block = ch == '/';
    NextChar();
    NextChar();
    const int begin = CurPos();
    if (block) {
        while (!AtEnd() && !(ch == '*' && PeekChar() == '/')) NextChar();
        Comment = GetText(begin, CurPos() - begin);
        if (!AtEnd()) {
            NextChar();
            NextChar();
        }
    } else {
        while (!AtEnd() && ch != '\n') NextChar();
        // The line comment stops before the '\n', which is left for the next skip; a trailing '\r'
        // from CRLF is dropped.
        Comment = GetText(begin, CurPos() - begin);
        if (!Comment.empty() && Comment.back() == '\r') Comment.pop_back();
    }
    if (DebugLogOptions.Contains(dlComment)) DoDebugMessage("Comment: " + Comment);
}

void TCustomSQLParser::ScanSymbol() {
    SyBegPos = CurPos();
    // The terminator is checked before any other symbol, so with the default ";" a semicolon scans
    // as syTerm rather than sySemicolon.
    if (CheckTerm()) return;
    if (ch == '|' && PeekChar() == '|') {
        NextChar();
        NextChar();
        Sy = syConcat;
        return;
    }
    TCustomParser::ScanSymbol();
}

TDbObj* TCustomSQLParser::AddParsedObj(std::unique_ptr<TDbObj> aObj) {
    if (!aObj) return nullptr;
    // The extractor takes the object when there is one; otherwise Objs does, and a null object or
    // neither owner gives nullptr.
    if (Extractor()) return Extractor()->AddObj(std::move(aObj));
    if (Objs) return Objs->AddObj(aObj, true);
    return nullptr;
}

TStatement* TCustomSQLParser::AddStatement(TStatType aTyp, const std::string& aObjName, const std::string& aOwnName,
                                           TDbOperation aOperation, TDbObject aObjType) {
    // Stays null unless an OnAddStatement handler supplies a statement.
    TStatement* statement = nullptr;
    if (OnAddStatement)
        OnAddStatement(this, TextFrom(StBegPos), aTyp, aObjName, aObjType, aOperation, aOwnName, statement);
    return statement;
}

}  // namespace qor
