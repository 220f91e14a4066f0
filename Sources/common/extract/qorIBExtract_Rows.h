// Reading catalogue rows, shared by the extraction phases: names in the catalogue are padded with
// blanks and are trimmed; a NULL flag counts as 0; sources are kept as they were typed, with CR LF
// line breaks.
#pragma once

#include "qorConnection.h"
#include "qorDbObj.h"
#include "qorObjs.h"
#include "qorQueryData.h"
#include "qorUtils.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace qor::ibrows {

// A name column: trimmed of its padding.
inline std::string NameOf(TQORQuery& q, const char* aField) { return qorTrim(q.FieldByName(aField).AsString()); }
// The text of a source column (a blob). A query may select beside it, named as the column with
// kQORInlineCopySuffix appended, the same text as a VARCHAR when it is short (InlineSource): the text then
// comes with the row, where reading the blob costs round trips to the server for each.
inline std::string SourceText(TQORQuery& q, const char* aField) {
    if (const TQORField* inlined = q.Fields().FindField(std::string(aField) + std::string(kQORInlineCopySuffix));
        inlined && !inlined->IsNull())
        return inlined->AsString();
    return q.FieldByName(aField).AsString();
}
// A source column: CR LF line breaks, trimmed.
inline std::string Source(TQORQuery& q, const char* aField) { return qorNormalizeText(SourceText(q, aField)); }
// The select item that gives the source aExpr with the row when it holds at most aBytes bytes
// (NULL otherwise), for SourceText of the column aName.
inline std::string InlineSource(const std::string& aExpr, const std::string& aName, int aBytes) {
    const std::string n = std::to_string(aBytes);
    return "case when octet_length(" + aExpr + ") <= " + n + " then cast(" + aExpr + " as varchar(" + n + ")) end " +
           aName + std::string(kQORInlineCopySuffix);
}
// The sizes up to which bodies and defaults come with their row.
constexpr int kInlineBody = 4000;
constexpr int kInlineDefault = 250;
inline bool IsNull(TQORQuery& q, const char* aField) { return q.FieldByName(aField).IsNull(); }
// An integer column; NULL is 0 (the catalogue leaves most flags NULL for their default).
inline int Int(TQORQuery& q, const char* aField) {
    TQORField& f = q.FieldByName(aField);
    return f.IsNull() ? 0 : f.AsInteger();
}
inline std::int64_t Int64(TQORQuery& q, const char* aField) {
    TQORField& f = q.FieldByName(aField);
    return f.IsNull() ? 0 : f.AsInt64();
}
inline std::optional<int> OptInt(TQORQuery& q, const char* aField) {
    TQORField& f = q.FieldByName(aField);
    if (f.IsNull()) return std::nullopt;
    return f.AsInteger();
}

// Firebird 4's SQL SECURITY of the row's object (a boolean, true for DEFINER): "DEFINER",
// "INVOKER", or empty where the column is NULL (the database's default applies) or not read.
inline std::string SqlSecurityOf(TQORQuery& q) {
    const TQORField* f = q.Fields().FindField("RDB$SQL_SECURITY");
    if (!f || f->IsNull()) return {};
    return f->AsBoolean() ? "DEFINER" : "INVOKER";
}

inline void CloseQuery(TQORQuery& q) {
    q.Close();
    q.SQL().Clear();
}

// Sets the statement text of q, one line per entry; entries that are nullptr are left out.
inline void SetLines(TQORQuery& q, std::initializer_list<const char*> aLines) {
    CloseQuery(q);
    for (const char* line : aLines)
        if (line) q.SQL().Add(line);
}

// The single integer the query returns (a count).
inline int CountOf(TQORQuery& q) {
    q.Open();
    const int count = q.Eof() ? 0 : (q.Fields()[0].IsNull() ? 0 : q.Fields()[0].AsInteger());
    CloseQuery(q);
    return count;
}

// Objects whose names begin IBE$ (an administration tool's helpers) are left out.
inline bool IgnoresIBEObjects(const TObjs& aObjs) { return aObjs.IBServerOptions.IBCompareOptions.IgnoreIBEObjects; }

}  // namespace qor::ibrows
