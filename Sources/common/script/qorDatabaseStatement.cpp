/*
 * Reads CONNECT and CREATE DATABASE statements from plain text. TTextTokens implements the token
 * interface over a string_view with a single cursor and skips blanks and comments before each
 * symbol. qorReadDatabaseStatement uses that cursor for the leading keywords, then hands it on to
 * qorReadDatabaseClauses, the clause grammar shared with other token sources.
 */
#include "qorDatabaseStatement.h"

#include "qorStatement.h"
#include "qorUtils.h"

namespace qor {

namespace {

// The symbols of a statement's text.
class TTextTokens final : public TDatabaseStatementTokens {
public:
    // Holds only a view, so aText must outlive the tokens.
    explicit TTextTokens(std::string_view aText) : fText(aText) {}

    bool AtEnd() override {
        Skip();
        return fPos >= fText.size() || fText[fPos] == ';';
    }
    // The cursor moves only on a match, which lets callers try alternatives one after another.
    bool TakeWord(std::string_view aWord) override {
        const std::string_view word = PeekWord();
        if (word.empty() || !qorSameText(word, aWord)) return false;
        fPos += word.size();
        return true;
    }
    bool TakeString(std::string& aValue) override {
        Skip();
        if (fPos >= fText.size() || (fText[fPos] != '\'' && fText[fPos] != '"')) return false;
        aValue = qorReadQuoted(fText, fPos);
        return true;
    }
    // A double-quoted name loses its quotes and keeps its letter case; a bare word is taken as
    // written, not upper-cased.
    bool TakeName(std::string& aValue) override {
        Skip();
        if (fPos < fText.size() && fText[fPos] == '"') {
            aValue = qorReadQuoted(fText, fPos);
            return true;
        }
        const std::string_view word = PeekWord();
        if (word.empty()) return false;
        aValue = std::string(word);
        fPos += word.size();
        return true;
    }
    // The cursor stays put when the current word does not convert to an integer.
    bool TakeInteger(int& aValue) override {
        const std::string_view word = PeekWord();
        if (!qorTryStrToInt(word, aValue)) return false;
        fPos += word.size();
        return true;
    }
    void SkipEqualSign() override {
        Skip();
        if (fPos < fText.size() && fText[fPos] == '=') ++fPos;
    }

private:
    void Skip() { fPos = qorSkipBlanksAndComments(fText, fPos); }
    std::string_view PeekWord() {
        Skip();
        return fText.substr(fPos, qorWordEnd(fText, fPos) - fPos);
    }

    std::string_view fText;
    std::size_t fPos = 0;
};

}  // namespace

// aStatement is filled in place: members whose clauses are absent keep whatever they held before
// the call.
bool qorReadDatabaseClauses(TDatabaseStatementTokens& aTokens, TDatabaseStatement& aStatement) {
    if (!aTokens.TakeString(aStatement.DatabaseName)) return false;
    while (!aTokens.AtEnd()) {
        std::string value;
        if (aTokens.TakeWord("PAGE_SIZE")) {
            aTokens.SkipEqualSign();
            if (!aTokens.TakeInteger(aStatement.PageSize)) return false;
        } else if (aTokens.TakeWord("DEFAULT")) {
            // CHARACTER SET and a name must follow DEFAULT; a DEFAULT followed by anything else
            // fails the whole read.
            if (!aTokens.TakeWord("CHARACTER") || !aTokens.TakeWord("SET") || !aTokens.TakeName(value)) return false;
            aStatement.CharSet = qorUpperCase(value);
        } else if (aTokens.TakeWord("COLLATION")) {
            // The collation name is read and discarded; TDatabaseStatement has no member for it.
            if (!aTokens.TakeName(value)) return false;
        } else {
            // USER, PASSWORD and ROLE share one path: target points at the optional to fill. It
            // stays null for an unknown word, which ends the read with false.
            std::optional<std::string>* target = nullptr;
            if (aTokens.TakeWord("USER"))
                target = &aStatement.UserName;
            else if (aTokens.TakeWord("PASSWORD"))
                target = &aStatement.Password;
            else if (aTokens.TakeWord("ROLE"))
                target = &aStatement.RoleName;
            if (!target || !aTokens.TakeString(value)) return false;
            *target = std::move(value);
        }
    }
    return true;
}

// CONNECT may omit DATABASE, but CREATE must be followed by DATABASE or SCHEMA, otherwise false is
// returned with CREATE already consumed. For example, "create schema 'x.fdb' page_size 8192" sets
// Create, DatabaseName and PageSize 8192.
bool qorReadDatabaseStatement(std::string_view aText, TDatabaseStatement& aStatement) {
    TTextTokens tokens(aText);
    if (tokens.TakeWord("CONNECT")) {
        aStatement.Create = false;
        tokens.TakeWord("DATABASE");
    } else if (tokens.TakeWord("CREATE") && (tokens.TakeWord("DATABASE") || tokens.TakeWord("SCHEMA"))) {
        aStatement.Create = true;
    } else {
        return false;
    }
    return qorReadDatabaseClauses(tokens, aStatement);
}

}  // namespace qor
