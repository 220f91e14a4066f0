// One statement of a script: its text and what it does to which object.
#pragma once

#include "qorComponent.h"
#include "qorTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace qor {

// Written instead of a password wherever a CONNECT or CREATE DATABASE statement is shown.
inline constexpr std::string_view qorPasswordPlaceholder = "********";

// aText with every password it may carry replaced by the placeholder (quotes kept):
// - the value that follows the word PASSWORD, quoted ('...' or "...") or a bare word, with or
//   without "=" and with blanks or comments in between; the word inside a quoted value (a
//   database path that holds it) is no PASSWORD clause;
// - in a CONNECT statement whose clauses cannot be read (qorReadDatabaseStatement), the third
//   value that qorConnectValues finds, whatever words stand between the values
//   (CONNECT 'db' 'user' 'password').
std::string qorHidePasswordValue(std::string_view aText);

// aText without its PASSWORD clauses (the word, its value and the blanks before the word), found
// as qorHidePasswordValue finds them: a CONNECT statement that others may replay, whose client
// then takes the password from its own settings (ISC_PASSWORD). A password given only by its
// position (CONNECT 'db' 'user' 'password') is not a clause and stays.
std::string qorDropPasswordClause(std::string_view aText);

// One apostrophe-quoted value of a CONNECT statement: where it stands in the text (quotes
// included) and what it says.
struct TConnectValue {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::string Value;
};

// The apostrophe-quoted values of a CONNECT statement in the order they stand: after the first
// "CONNECT '" (any case) the database name, then the next three. Only the order counts, not
// the words between them: this finds where a password may stand in a text that is no readable
// statement; what a statement names is read by qorReadDatabaseStatement. Empty when there is
// no "CONNECT '"; shorter when values are missing.
std::vector<TConnectValue> qorConnectValues(std::string_view aText);

// Where the next symbol of aText starts at or after aPos: past blanks and comments ("/* ... */",
// "-- ..." up to the line break).
std::size_t qorSkipBlanksAndComments(std::string_view aText, std::size_t aPos);
// The end of the word that starts at aPos (letters, digits, "_", "$" and the bytes of characters
// beyond ASCII); aPos when none starts there.
std::size_t qorWordEnd(std::string_view aText, std::size_t aPos);

// The text of the quoted literal or name that starts at aText[aPos] (an apostrophe or a double
// quote), a doubled quote character read as one; aPos moves past the closing quote, or to the
// end when there is none.
std::string qorReadQuoted(std::string_view aText, std::size_t& aPos);

// aText with every occurrence of aPassword (case-sensitive, left to right, not searched again
// inside a placeholder) replaced by the placeholder; unchanged for an empty password.
std::string qorMaskPassword(std::string_view aText, std::string_view aPassword);

// aText split at CR LF, LF or CR; a line break at the very end adds no empty line.
std::vector<std::string> qorSplitLines(std::string_view aText);
// The lines, each followed by CR LF.
std::string qorJoinLines(const std::vector<std::string>& aLines);

class TStatement : public TObject {
public:
    std::string ClassName() const override { return "TStatement"; }

    std::vector<std::string> Text;  // one entry per line, without terminator
    TStatType Typ = stStatement;
    int Line = 0;  // first line in the last rendering with renumbering, or as a loader set it
    int Len = 0;   // lines of Text when the statement was added
    bool Disabled = false;  // executed successfully on its own: neither rendered nor executed again
    TDbObject ObjType = dboUnknown;
    TDbOperation Operation = odbUnknown;
    std::string ObjName;
    std::string OwnName;  // owning table, view or procedure of a column or parameter
    std::string Shema;    // other dialects
    std::string Description;  // the object's description, for description statements
    bool Select = false;      // selection mark of a host's user interface
    std::string ErrMsg;       // last error raised while executing it
    std::string Term;         // terminator of the kinds that write their own

    // Replaces Text by aText split at line breaks.
    void SetTextStr(std::string_view aText);
    // The lines, each followed by CR LF: the whole statement as it is executed.
    std::string TextStr() const;
    // TextStr with the password of a CONNECT or CREATE DATABASE statement hidden: the form for
    // every script, log line or screen.
    std::string DisplayText() const;

    // Log caption: ObjName + the operation's suffix (": create" ...); for a column
    // OwnName + " (" + ObjName + "): alter"; when that is empty, the first line of the text
    // (password hidden).
    std::string Caption() const;
};

}  // namespace qor
