// How two values read from the master and the target table compare: the order the data
// comparer merges rows by (key order) and the test whether a row's data changed.
#pragma once

#include "qorQueryData.h"

#include <string_view>

namespace qor {

// How texts compare.
struct TTextRule {
    bool Order = false;  // key order: trailing blanks are insignificant, bytes zero-padded
    bool Trim = false;   // TrimCharFields: leading and trailing blanks are insignificant
    bool MasterFixed = false, TargetFixed = false;  // CHAR values come padded to their length
};

// The built-in comparison of a master value with a target value (-1, 0, 1): nulls first, as
// the server orders them; values of kinds that cannot be compared count as equal.
int qorCompareValues(const TQORValueView& m, const TQORValueView& t, const TTextRule& r);

// Whether the field's values come padded to their length (CHAR).
bool qorIsFixedText(const TQORField& f);

// s without trailing blanks, and without leading ones too when aLeading.
std::string_view qorTrimSpaces(std::string_view s, bool aLeading);

}  // namespace qor
