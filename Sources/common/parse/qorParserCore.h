// The tokenizer and parser core shared by the script and body parsers: the input buffer in its
// three storage kinds, the character reader with line and column, the symbol scanners, the
// statement terminator, saved positions for look-ahead, error and progress reporting.
#pragma once

#include "qorComponent.h"
#include "qorEvents.h"
#include "qorIBOptions.h"
#include "qorMsgManager.h"
#include "qorTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qor {

class TObjs;
class TDbObj;
class TFldData;
class TCustomExtract;

// Where the text being parsed is held.
enum TParseBufferType : int { pb_String, pb_Memory, pb_File };
// Character width of a stream buffer (sc_Unicode: two bytes per character).
enum TScriptCodingType : int { sc_Ansi, sc_Unicode, scUtf8 };
enum TDebugLogOption : int { dlSymbol, dlComment, dlExpr };
using TDebugLogOptions = TSet<TDebugLogOption>;

// The fixed symbol codes; keywords take the codes from 30 on.
enum TParserSymbol : int {
    syEOF = 0,
    syIdent = 1,
    syFloat = 2,
    syString = 3,
    syInteger = 4,
    syLParen = 5,
    syRParen = 6,
    syComma = 7,
    syMinus = 8,
    syPlus = 9,
    syStar = 10,
    sySlash = 11,
    syTerm = 12,
    sySemicolon = 13,
    syEqual = 14,
    syDot = 15,
    syColon = 16,
    syConcat = 17,
    syLess = 18,
    syGreater = 19,
    syLessEqual = 20,
    syGreaterEqual = 21,
    syNotEqual = 22,
    syEqualEqual = 23,
    syLBracket = 24,
    syRBracket = 25,
    syAt = 26,
    syBackslash = 27,
    syPercent = 28,
    syAmpersand = 29,
};
inline constexpr int FixedSymbolCount = 30;

// Words and their symbol codes; lookups ignore case.
class TResWordList {
public:
    void AddResWord(std::string_view aResWord, int sy);
    // The code of the word, 0 when absent.
    int GetSymbolByWord(std::string_view aWord) const;
    // The word of the last entry that carries the code, "<???>" when none.
    const std::string& GetWordBySymbol(int aSy) const;
    void Clear();

private:
    std::unordered_map<std::string, int> fByWord;  // upper-cased word -> code
    std::vector<std::string> fBySymbol;             // code -> last word added with it
};

// Where the input is read from: one unit is a byte (UTF-8 text) or a UTF-16 code unit.
class TParseBuffer {
public:
    virtual ~TParseBuffer() = default;
    // Number of units.
    virtual int Length() const = 0;
    // The unit at the 1-based index (0 outside).
    virtual char32_t At(int aIndex) const = 0;
    // aCount units from the 1-based aIndex as UTF-8, clipped at the end.
    virtual std::string Text(int aIndex, int aCount) const = 0;
    // Whether the unit continues a character begun before it (no column of its own).
    virtual bool IsContinuation(char32_t aUnit) const = 0;
    // The number of units the UTF-8 text takes in this buffer.
    virtual int UnitsOf(std::string_view aText) const = 0;
};

class TCustomParser;

// A saved tokenizer state for look-ahead; GotoContext restores it.
class TParseContext : public TObject {
public:
    explicit TParseContext(TCustomParser* aParser);
    std::string ClassName() const override { return "TParseContext"; }
    void SetContext();
    void GotoContext();

    std::vector<std::string> SelectTables;   // filled by the body parser
    std::vector<std::string> SelectAliases;
    bool SecondPass = false;

private:
    TCustomParser* fParser;
    int SaveLine = 0, SaveChPos = 0, SaveIx = 0, SaveCurPos = 0, SaveSy = 0, SaveSyBegPos = 0;
    char32_t SaveCh = 0;
    std::string SaveIdent, SaveStrVal;
    std::int64_t SaveIntVal = 0;
    double SaveFloatVal = 0;
    char32_t SaveStrQuoteCh = 0;
    bool SaveQuotedIdent = false;
};

class TCustomParser : public TObject {
public:
    explicit TCustomParser(TCustomExtract* aExtractor);
    ~TCustomParser() override;
    TCustomParser(const TCustomParser&) = delete;
    TCustomParser& operator=(const TCustomParser&) = delete;
    std::string ClassName() const override { return "TCustomParser"; }

    // ---- input ----
    // Parses the lines (joined with CR LF) into aObjs.
    virtual void ParseScript(const std::vector<std::string>& aScript, TObjs* aObjs);
    // Parses a file: UTF-16 LE with its mark, UTF-8 (with or without mark), a script that names
    // its character set as its bytes are, else 8-bit text in the system code page.
    virtual void ParseFile(const std::string& aFileName, TObjs* aObjs);
    // Whether the script read so far named its character set (its texts are in that set).
    virtual bool CharacterSetNamed() { return false; }
    // The base reads symbols to the end; the dialect parsers run their statement loop.
    virtual void ParseText();

    // ---- reporting ----
    // Shown only when it is the first error; recorded with file name and position up to the
    // hundredth error of a text, then only counted: the end of the text adds one error that
    // says how many more there were.
    virtual void ErrMsg(const std::string& aMsg);
    void WrnMsg(const std::string& aWrnStr);
    virtual std::string GetScriptInfo() const;
    virtual void DoErrorMessage(const std::string& aText);
    virtual void DoLogLine(const std::string& aText);
    // Someone takes log lines: texts that cost a definition are built only then.
    bool LogWanted() const;
    virtual void DoDebugMessage(const std::string& aText);
    virtual void DoProgress();

    // ---- symbols ----
    virtual void NextSymbol();
    // The name of a symbol code for messages.
    virtual std::string SymbolName(int aSy) const;
    virtual int FindResWord();
    void Expect(int aSy);
    void ExpectNext(int aSy);
    void NextExpect(int aSy);
    // The symbol is an identifier (or a keyword) written as aWord (ignoring case); a quoted
    // identifier never counts.
    bool IsIdent(std::string_view aWord) const;
    void ExpectIdent(std::string_view aWord);
    // NextSymbol until the code is one of aSymbols (or the end).
    void SkipToSymbols(std::initializer_list<int> aSymbols);
    // The parenthesised text from the current character to its matching ")".
    std::string ReadParenExpr();
    // From the current "(" symbol to its matching ")" (which stays the current symbol), as text;
    // a terminator or the end stops it.
    std::string ReadParenSymbols();
    void SetTerm(const std::string& aTerm);
    const std::string& TermStr() const { return fTermStr; }
    // The trimmed source from aPos to the start of the current symbol.
    std::string TextFrom(int aPos) const;
    std::string GetText(int aIndex, int aCount) const;
    int TextLength() const { return fTextLength; }

    static std::string GenTerm() { return ";"; }
    static std::string GenComment(const std::string& aComment) { return "/* " + aComment + " */"; }
    // Removes an outer pair of parentheses while one pair encloses the whole text.
    static std::string ExprRemoveParents(const std::string& aValue);

    // ---- properties ----
    TCustomExtract* Extractor() const { return fExtractor; }
    TObjs* Objs = nullptr;  // the collection being filled; not owned
    TMsgManager& MsgManager() { return fMsgMngr; }
    const TMsgManager& MsgManager() const { return fMsgMngr; }
    const std::string& ScriptFileName() const { return fScriptFileName; }
    void SetScriptFileName(std::string aName) { fScriptFileName = std::move(aName); }
    int PosX() const { return ChPos - 1; }
    int PosY() const { return Line; }
    bool UpdateProgress = true;
    TParseBufferType ParseBuffer = pb_String;
    TScriptCodingType ScriptCoding = sc_Unicode;
    TDatabaseType DatabaseType = dbAbstract;
    TDebugLogOptions DebugLogOptions;

    TErrorMessageEvent OnErrorMessage;
    TLogNextLineEvent OnLogNextLine;
    TLogNextLineEvent OnDebugMessage;
    TProgressUpdateEvent OnProgressUpdate;
    TAddStatementEvent OnAddStatement;

    // ---- tokenizer state (read by the dialect parsers) ----
    char32_t ch = 0;     // the current character; 0 at the end
    int fLinesCount = 0;
    int Line = 1;        // line of the current character, from 1
    int ChPos = 1;       // column of the current character, from 1
    int ix = 1;          // 1-based index of the unit after ch
    int Sy = syEOF;
    std::string SyResWord;
    int SyBegPos = 1;    // index of the first unit of the current symbol
    int StBegPos = 1;    // index where the current statement began
    int StEndPos = 0;
    std::string Ident;
    bool QuotedIdent = false;  // the identifier was written in double quotes
    std::int64_t IntVal = 0;   // 64-bit: Firebird integers and generator values are BIGINT
    std::string StrVal;
    char32_t StrQuoteCh = 0;
    double FloatVal = 0;

protected:
    friend class TParseContext;
    virtual bool CheckTerm();
    virtual void ScanSymbol();
    virtual bool SkipWhite();
    virtual void InitResWords();
    virtual void AfterSymbol() {}
    char32_t NextChar();
    char32_t PeekChar() const;
    char32_t PeekChar2() const;
    void SkipBlanks();
    void SkipLine();
    void ScanIdent();
    std::string ScanString();
    void ScanNumber();
    // Index of the current character (TextLength + 1 at the end).
    int CurPos() const { return fCurPos; }
    bool AtEnd() const { return fCurPos > TextLength(); }
    // Integer value of a number's text: 0 when it does not fit 64 bits.
    static std::int64_t IntOfText(const std::string& aText);
    // Prepares the buffer for a new parse and reads the first character.
    void StartBuffer(std::unique_ptr<TParseBuffer> aBuffer);
    void FreeBuffer() {
        fBuffer.reset();
        fTextLength = 0;
    }
    static bool IsIdentChar(char32_t c);

    TResWordList fResWordList;
    TMsgManager fMsgMngr;
    std::string fTermStr;
    int fTermUnits = 0;  // the terminator's length in units of the buffer

private:
    // ParseText with the error count of one text: started at none, its overflow reported at the end.
    void ParseTextCounted();
    int fTextErrors = 0;      // errors of the text being parsed
    int fUnreportedErrors = 0;  // of them, those past the limit, only counted

    void ReportStuck();
    // Reports the current character as invalid and skips it.
    void InvalidChar();
    bool fNoSymbol = false;

    TCustomExtract* fExtractor = nullptr;
    std::unique_ptr<TParseBuffer> fBuffer;
    int fTextLength = 0;  // the buffer's length, asked for at every character
    std::string fScriptFileName;
    int fCurPos = 1;
};

// The SQL layer: comments, the terminator and "||", connection options, the dependency linking
// after a script.
class TCustomSQLParser : public TCustomParser {
public:
    explicit TCustomSQLParser(TCustomExtract* aExtractor);
    std::string ClassName() const override { return "TCustomSQLParser"; }

    void ParseScript(const std::vector<std::string>& aScript, TObjs* aObjs) override;
    // The links the catalogue would give, made after a whole script was read.
    virtual void Link_Depend();
    virtual std::string QuoteIdent(const std::string& aIdent) const { return aIdent; }

    TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
    std::string Comment;  // text of the last comment

    // Records that aUser uses aUsed (at column aFldName) unless that link exists.
    void LinkObjects(TDbObj* aUser, TDbObj* aUsed, const std::string& aFldName = {});

protected:
    bool SkipWhite() override;
    void ScanSymbol() override;
    void ScanComment();
    // Hands the object to the extractor (name rules) or the collection; what is not filed is
    // destroyed. The filed object, or nullptr.
    TDbObj* AddParsedObj(std::unique_ptr<TDbObj> aObj);
    // Fires OnAddStatement with the source from StBegPos to the current symbol.
    TStatement* AddStatement(TStatType aTyp, const std::string& aObjName, const std::string& aOwnName,
                             TDbOperation aOperation, TDbObject aObjType);

    TConnectionOptions fConnectionOptions;
};

}  // namespace qor
