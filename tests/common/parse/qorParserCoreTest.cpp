// The tokenizer: symbols of every kind from every buffer kind and file encoding, positions,
// comments, the terminator, signed numbers, error reporting and the parenthesis rule.
#include "qorDBStructure.h"
#include "qorIbParser.h"
#include "qorObjs.h"
#include "qorParseBuffer.h"
#include "qorParserCore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qor;

namespace {

// Reads every symbol of the text and records it as "code:text".
class TSymbolRecorder : public TCustomSQLParser {
public:
    TSymbolRecorder() : TCustomSQLParser(nullptr) { OnErrorMessage = [this](TObject*, const std::string& t) { Shown.push_back(t); }; }
    void ParseText() override {
        NextSymbol();
        while (Sy != syEOF) {
            std::string text = Sy == syIdent ? Ident : (Sy == syString || Sy == syInteger || Sy == syFloat) ? StrVal : "";
            Symbols.push_back(std::to_string(Sy) + (text.empty() ? "" : ":" + text));
            Ints.push_back(IntVal);
            NextSymbol();
        }
    }
    std::vector<std::string> Read(const std::string& aText) {
        Symbols.clear();
        ParseScript({aText}, nullptr);
        return Symbols;
    }
    // The position of each symbol's first character.
    void ScanSymbol() override {
        Lines.push_back(std::to_string(Line) + "," + std::to_string(ChPos));
        TCustomSQLParser::ScanSymbol();
    }
    using TCustomParser::SetTerm;
    std::vector<std::string> Symbols, Lines, Shown;
    std::vector<std::int64_t> Ints;
};

using Syms = std::vector<std::string>;

struct SymbolCase {
    const char* Input;
    Syms Expected;
};

// The input is printed by the assertions; test names and listings keep to one plain word.
void PrintTo(const SymbolCase&, std::ostream* os) { *os << "case"; }

class ParserCoreSymbols : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(ParserCoreSymbols, GivesTheSymbols) {
    for (TParseBufferType kind : {pb_String, pb_Memory}) {
        TSymbolRecorder p;
        p.ParseBuffer = kind;
        EXPECT_EQ(p.Read(GetParam().Input), GetParam().Expected) << GetParam().Input << " buffer " << kind;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParserCoreSymbols,
    ::testing::Values(SymbolCase{"1.5E+3", {"2:1.5E+3"}},            // one float
                      SymbolCase{"1E5", {"4:1E5"}},                  // no ".": an integer
                      SymbolCase{"1..a", {"4:1", "15", "15", "1:A"}},  // two full stops end the number
                      SymbolCase{".5 5.", {"2:.5", "2:5."}},
                      SymbolCase{"'It''s'", {"3:It's"}},
                      SymbolCase{"'open", {"3:open"}},               // ends at the end of the text
                      SymbolCase{"\"a\"\"b\" `q`", {"3:a\"b", "3:q"}},
                      SymbolCase{"<> != <= >= == < > =", {"22", "22", "20", "21", "23", "18", "19", "14"}},
                      SymbolCase{"( ) , - + * / ; . : [ ] @ \\ % &",
                                 {"5", "6", "7", "8", "9", "10", "11", "12", "15", "16", "24", "25", "26", "27", "28", "29"}},
                      SymbolCase{"a||b", {"1:A", "17", "1:B"}},
                      SymbolCase{"/* a */", {}},
                      SymbolCase{"x -- note ; y\ny", {"1:X", "1:Y"}},
                      SymbolCase{"x\x1Ay", {"1:X", "1:Y"}},             // an end-of-file mark reads as a space
                      SymbolCase{"My_Name$1 _x", {"1:MY_NAME$1", "1:X"}},  // "_" alone is invalid, skipped
                      SymbolCase{"a # b", {"1:A", "1:B"}},           // an invalid character is skipped
                      SymbolCase{"9223372036854775807", {"4:9223372036854775807"}}),
    [](const auto& aInfo) { return "Case" + std::to_string(aInfo.index); });

TEST(ParserCore, IntegersAreSixtyFourBitAndTooLargeOnesAreZero) {
    TSymbolRecorder p;
    p.Read("9000000000 9223372036854775807 99999999999999999999");
    EXPECT_EQ(p.Ints, (std::vector<std::int64_t>{9000000000, 9223372036854775807, 0}));
}

TEST(ParserCore, CommentTextAndPositions) {
    TSymbolRecorder p;
    EXPECT_TRUE(p.Read("/* a */").empty());
    EXPECT_EQ(p.Comment, " a ");
    p.Read("a\r\n  bc\n'\xD0\x96' d");  // a two-byte character takes one column
    EXPECT_EQ(p.Lines, (Syms{"1,1", "2,3", "3,1", "3,5"}));
}

TEST(ParserCore, TerminatorIsItsOwnSymbolAndOthersAreInvalid) {
    TSymbolRecorder p;
    p.SetTerm("^");
    EXPECT_EQ(p.Read("END^"), (Syms{"1:END", "12"}));
    p.SetTerm(";");
    EXPECT_EQ(p.Read("END^ x"), (Syms{"1:END", "1:X"}));
    ASSERT_EQ(p.Shown.size(), 1u);
    EXPECT_EQ(p.Shown[0].rfind("Invalid char in source text: \"^\".\r\n", 0), 0u);
}

TEST(ParserCore, OnlyTheFirstErrorIsShownAndAllAreRecorded) {
    TSymbolRecorder p;
    p.Read("# $ #");
    EXPECT_EQ(p.Shown.size(), 1u);
    EXPECT_EQ(p.MsgManager().ErrCount(), 3);
    EXPECT_EQ(p.Shown[0], "Invalid char in source text: \"#\".\r\nScript:  Line:1 Pos:1\r\n");
}

// Past a hundred errors of one text the rest are only counted, and one error says how many; the
// next text starts counting afresh.
TEST(ParserCore, ErrorsPastAHundredAreCountedNotRecorded) {
    TSymbolRecorder p;
    std::string text;
    for (int i = 0; i < 250; ++i) text += "# ";
    p.Read(text);
    EXPECT_EQ(p.Shown.size(), 1u);
    ASSERT_EQ(p.MsgManager().ErrCount(), 101);
    EXPECT_EQ(p.MsgManager().Messages().back()->Msg, "Too many errors: 150 more not reported.");
    p.MsgManager().Clear();
    p.Read("# #");
    EXPECT_EQ(p.MsgManager().ErrCount(), 2);
}

// A signed number where a number is expected reaches the caller with its sign.
class TExpectProbe : public TCustomSQLParser {
public:
    TExpectProbe() : TCustomSQLParser(nullptr) { OnErrorMessage = [](TObject*, const std::string&) {}; }
    void ParseText() override {
        NextSymbol();
        Expect(syInteger);
        Text = StrVal;
        Value = IntVal;
        NextSymbol();
        After = Sy;
    }
    std::string Text;
    std::int64_t Value = 0;
    int After = -1;
};

TEST(ParserCore, ExpectTakesASignedNumber) {
    TExpectProbe p;
    p.ParseScript({"- 5 x"}, nullptr);
    EXPECT_EQ(p.Text, "-5");
    EXPECT_EQ(p.Value, -5);
    EXPECT_EQ(p.After, syIdent);
    p.ParseScript({"-9223372036854775808"}, nullptr);
    EXPECT_EQ(p.Value, INT64_MIN);
    p.ParseScript({"- x"}, nullptr);  // no number after the sign: the position is restored
    EXPECT_EQ(p.MsgManager().Items(p.MsgManager().MsgCount() - 1)->Msg, "Missing: <Integer value> (<->)");
}

TEST(ParserCore, OuterParenthesesGoOnlyWhenOnePairEnclosesAll) {
    const std::pair<const char*, const char*> cases[] = {
        {"((a))", "(a)"},
        {"(((a)))", "(a)"},
        {"((a) or (b)) and ((c))", "((a) or (b)) and ((c))"},
        {"((a) or (b))", "(a) or (b)"},
        {"((x = ')(' ))", "(x = ')(' )"},
        {"(a)", "(a)"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(TCustomParser::ExprRemoveParents(in), out) << in;
}

// The same script as UTF-16 with its mark, as UTF-8 and as 8-bit text gives the same symbols
// from every buffer kind.
TEST(ParserCore, FileEncodingsAndBufferKindsGiveTheSameSymbols) {
    const std::string utf8 = "CREATE TABLE \"\xD0\x96\" ('\xD0\xB0' || x);\r\n";
    std::string utf16 = "\xFF\xFE";
    for (unsigned char c : std::string("CREATE TABLE \"")) utf16 += static_cast<char>(c), utf16 += '\0';
    utf16 += "\x16\x04";  // U+0416
    for (unsigned char c : std::string("\" ('")) utf16 += static_cast<char>(c), utf16 += '\0';
    utf16 += "\x30\x04";  // U+0430
    for (unsigned char c : std::string("' || x);\r\n")) utf16 += static_cast<char>(c), utf16 += '\0';
    const std::string cp1251 = "CREATE TABLE \"\xC6\" ('\xE0' || x);\r\n";
    const auto dir = std::filesystem::temp_directory_path();
    Syms first;
    int n = 0;
    for (const std::string& bytes : {utf8, utf16, cp1251}) {
        const auto file = dir / ("qor-parser-enc-" + std::to_string(n++) + ".sql");
        std::ofstream(file, std::ios::binary) << bytes;
        for (TParseBufferType kind : {pb_String, pb_Memory, pb_File}) {
            TSymbolRecorder p;
            p.ParseBuffer = kind;
            p.ParseFile(file.string(), nullptr);
            if (first.empty()) first = p.Symbols;
            EXPECT_EQ(p.Symbols, first) << "encoding " << n << " buffer " << kind;
        }
        std::filesystem::remove(file);
    }
    EXPECT_EQ(first, (Syms{"1:CREATE", "1:TABLE", "3:\xD0\x96", "5", "3:\xD0\xB0", "17", "1:X", "6", "12"}));
}

// A script that names its character set keeps its bytes (its texts are in that set, the one its
// statements are sent in); 8-bit text that names none is read in the system code page.
TEST(ParserCore, AScriptThatNamesItsCharacterSetKeepsItsBytes) {
    const std::pair<std::string, bool> statesSetNames[] = {
        {"SET NAMES WIN1251;\r\n", true},        {"  set\tnames win1251;\n", true},
        {"X;\nSET\r\nNAMES WIN1251;", true},      {"/* SET NAMES WIN1251 */", false},
        {"SET NAMESAKE;", false},                  {"RESET NAMES WIN1251;", false},
        {"SET NAMES", false},                      {"", false},
    };
    for (const auto& [text, named] : statesSetNames) EXPECT_EQ(StatesSetNames(text), named) << text;

    const std::string named = "SET NAMES WIN1251;\r\nCOMMENT ON TABLE T IS '\xE0';\r\n";
    EXPECT_EQ(DecodeScriptBytes(named), named);
    EXPECT_EQ(DecodeScriptBytes("'\xE0';"), "'\xD0\xB0';") << "no SET NAMES: the system code page";
    EXPECT_EQ(DecodeScriptBytes("'\xE0';", true), "'\xE0';") << "an earlier file named the set";
    EXPECT_EQ(DecodeScriptBytes("\xEF\xBB\xBFSET NAMES WIN1251;"), "SET NAMES WIN1251;") << "a mark decides";
}

TEST(ParserCore, ProgressFollowsTheLines) {
    TSymbolRecorder p;
    std::vector<int> lines;
    p.OnProgressUpdate = [&lines](TObject*, int aValue, int aMax) {
        lines.push_back(aValue);
        EXPECT_EQ(aMax, 3);
    };
    p.ParseScript({"a", "b", "c"}, nullptr);
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3}));
}

}  // namespace
