// The options of dbcompare for administrators and CI jobs: the data-loss gate, the plan, what is
// compared (name patterns and kinds) and the reference tables whose rows are brought along.
#pragma once

#include "qorTypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace dbcompare {

struct TDataTable {
    std::string Table;
    std::string Key = "ID";  // the key column the rows are paired by
};

struct TAdminOptions {
    bool AllowDataLoss = false;  // --execute runs a script that loses stored data
    bool Plan = false;           // the plan instead of the script
    bool Json = false;           // the plan as JSON
    bool Version = false;
    std::vector<std::string> Include, Exclude;  // the extractor's name patterns (NAME% or %NAME)
    std::optional<qor::TCmpObjSetType> Kinds;   // the kinds compared; none: all
    std::vector<TDataTable> Data;
};

enum class TTaken { No, Yes, Error };

// Reads the option at aArgs[aIndex] when it is one of these (moving aIndex past its value).
TTaken TakeAdminOption(const std::vector<std::string>& aArgs, std::size_t& aIndex, TAdminOptions& aOptions,
                       std::string& aError);

// The kinds of --kinds, by the names UsageText lists; false with aError naming a word it does not know.
bool ParseKinds(const std::string& aList, qor::TCmpObjSetType& aKinds, std::string& aError);

// The word --kinds knows aKind by.
std::string KindWord(qor::TCmpObjType aKind);

// Combinations that do not go together; empty when the options are usable.
// aManyTargets: a run of several targets (--json then gives their summary as well).
std::string CheckAdminOptions(const TAdminOptions& aOptions, bool aExecute, bool aManyTargets = false);

// The lines of the usage text for these options.
std::string AdminUsageText();

}  // namespace dbcompare
