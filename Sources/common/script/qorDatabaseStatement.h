// What a CONNECT or CREATE DATABASE statement names. One grammar reads the clauses, whether the
// script parser hands it its symbols or a statement's text is read on its own (the statement
// list, the executor, the password hiding).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qor {

// The error for a token that is no clause of the statement. It never quotes the statement: an
// unquoted password would show in it.
inline constexpr std::string_view qorUnknownDatabaseClause = "Unknown token in DB-declaration.";

// What the statement names; a clause it does not hold leaves its member unset (empty, 0).
struct TDatabaseStatement {
    bool Create = false;  // CREATE DATABASE (or SCHEMA); else CONNECT
    std::string DatabaseName;
    std::optional<std::string> UserName, Password, RoleName;
    std::string CharSet;  // DEFAULT CHARACTER SET, upper-cased
    int PageSize = 0;
};

// The symbols the grammar reads. Each Take... consumes the symbol only when it is what was asked
// for, and returns whether it was.
class TDatabaseStatementTokens {
public:
    virtual ~TDatabaseStatementTokens() = default;
    // The statement's terminator or the end of the text is current.
    virtual bool AtEnd() = 0;
    // The word aWord, in any letter case.
    virtual bool TakeWord(std::string_view aWord) = 0;
    // A string literal.
    virtual bool TakeString(std::string& aValue) = 0;
    // A name: a word, or a quoted name as written.
    virtual bool TakeName(std::string& aValue) = 0;
    virtual bool TakeInteger(int& aValue) = 0;
    // An "=" when one is current.
    virtual void SkipEqualSign() = 0;
};

// The database name (a string literal), then the clauses in any order up to the end:
// PAGE_SIZE [=] n, DEFAULT CHARACTER SET name, COLLATION name, USER 'u', PASSWORD 'p', ROLE 'r';
// a clause named twice keeps the later value. False at the first symbol that is none of these
// (or a clause word without its value), which stays current; what was read before it is in
// aStatement all the same.
bool qorReadDatabaseClauses(TDatabaseStatementTokens& aTokens, TDatabaseStatement& aStatement);

// The statement from its text: CONNECT [DATABASE] or CREATE DATABASE | SCHEMA (any letter case),
// then the clauses above, up to the end of the text or a ";". Strings stand in apostrophes or
// double quotes, a doubled quote character read as one; blanks and comments may stand between
// any two symbols. False for any other text, with what was read before the first symbol that
// does not fit in aStatement.
bool qorReadDatabaseStatement(std::string_view aText, TDatabaseStatement& aStatement);

}  // namespace qor
