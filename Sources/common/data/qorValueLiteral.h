// SQL literals of values read from a table, as the data comparer writes them into INSERT and
// UPDATE statements and key conditions; they build on the value formatting (qorValueFormat).
#pragma once

#include "qorIBOptions.h"
#include "qorQueryData.h"

#include <string>
#include <string_view>

namespace qor {

// A FLOAT or DOUBLE PRECISION value by the options' FloatFormat. Without a configured format
// the text is one the server reads back as exactly the value.
std::string qorFloatLiteral(const TQORValueView& v, const TScriptOptions& o);

// A text literal on one line: control characters that the script's line handling would change
// are written as ASCII_CHAR pieces. False for a NUL, which no text literal can carry.
bool qorTextLiteral(std::string_view aText, std::string& aLiteral);

// The bytes as X'..' (two hexadecimal digits a byte); '' for none.
std::string qorHexLiteral(std::string_view aBytes);

// A DATE, TIME or TIMESTAMP value in apostrophes by the options' formats, by default
// "dd/mm/yyyy", "hh:mm:ss" and "dd/mm/yyyy hh:mm:ss" (with ".ffff" when the value has a
// fraction of a second).
std::string qorDateTimeLiteral(const TQORValueView& v, const TScriptOptions& o);

}  // namespace qor
