// Small text helpers shared by the object kinds, the script builder and the data comparer,
// and the process-wide stop request tested by the engine's long loops.
#pragma once

#include "qorTypes.h"

#include <string>
#include <string_view>

namespace qor {

// The text that ends a statement in a script: ";" followed by CR LF.
std::string qorStatementTerm(TDatabaseType aDbType);

// A string literal for generated SQL: the text between apostrophes, each apostrophe doubled;
// every other character (line breaks included) is kept. MySQL also doubles backslashes, which
// it would otherwise read as escapes.
std::string qorQuotedStr(std::string_view aText, TDatabaseType aDbType);

// "schema.name", or the bare name when the schema is empty.
std::string qorQualifiedName(std::string_view aSchema, std::string_view aName);

// Decimal or "$"-prefixed hexadecimal text (optional sign) to a 32-bit integer. True only when
// the whole text converted and the value fits; aValue is left unchanged otherwise.
bool qorTryStrToInt(std::string_view aText, int& aValue);

// Caption suffix of a statement operation for log lines (": create", ": drop" ...);
// empty for operations without one.
std::string qorDbOperationCaption(TDbOperation aOperation);

// ASCII upper/lower case (identifiers, keywords, character set names); other bytes unchanged.
std::string qorUpperCase(std::string_view aText);
std::string qorLowerCase(std::string_view aText);
// Case-insensitive (ASCII) equality.
bool qorSameText(std::string_view a, std::string_view b);
// The text without leading and trailing blanks, tabs, CR and LF.
std::string qorTrim(std::string_view aText);

// Process-wide stop request, false at start. Long loops test it between units of work and end
// early when it is set; the host may set it to cancel.
bool qorStopRequested();
void qorSetStopRequest(bool aValue);

}  // namespace qor
