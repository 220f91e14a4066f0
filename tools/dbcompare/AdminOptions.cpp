/*
 * Parses and checks the administrator options of dbcompare and builds their usage text.
 * TakeAdminOption is offered one argument at a time and answers No for any it does not own. It
 * passes --kinds through ParseKinds and --include or --exclude through UsablePattern before
 * storing them. kKindNames gives each compare kind its word for parsing, for KindWord and for the
 * usage list, so its order has to follow the values of the kind type.
 */
#include "AdminOptions.h"

#include "DbCompareOptions.h"

#include "qorUtils.h"

#include <array>

namespace dbcompare {

namespace {

// The names of the compare kinds, in the order of their values.
constexpr std::array<const char*, 23> kKindNames = {
    "domain",     "function",   "generator", "exception",  "table",     "view",      "procedure", "trigger",
    "index",      "role",       "grant",     "rolegrant",  "usergrant", "objgrant",  "primarykey", "foreignkey",
    "unique",     "check",      "rule",      "default",    "ctrdefault", "package",  "description"};

// The extractor matches NAME% (a prefix) or %NAME (a suffix), "*" standing for "%"; any other
// pattern would silently match nothing.
bool UsablePattern(const std::string& aPattern) {
    std::size_t wildcards = 0;
    for (char c : aPattern) wildcards += c == '%' || c == '*';
    const auto wild = [](char c) { return c == '%' || c == '*'; };
    // Exactly one wildcard, at either end, beside at least one other character: EMP% and %_LOG
    // pass, while %, A%B and %A% fail.
    return aPattern.size() > 1 && wildcards == 1 && (wild(aPattern.front()) || wild(aPattern.back()));
}

}  // namespace

// at() throws std::out_of_range for a value past the 23 names.
std::string KindWord(qor::TCmpObjType aKind) { return kKindNames.at(static_cast<std::size_t>(aKind)); }

bool ParseKinds(const std::string& aList, qor::TCmpObjSetType& aKinds, std::string& aError) {
    aKinds = qor::TCmpObjSetType{};
    std::size_t start = 0;
    // Using <= makes an empty list, or the empty part after a trailing comma, a word of its own,
    // which then fails as unknown: "table," is refused for the kind "".
    while (start <= aList.size()) {
        const std::size_t comma = aList.find(',', start);
        const std::string word = qor::qorTrim(aList.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        bool known = false;
        for (std::size_t k = 0; k < kKindNames.size(); ++k)
            if (word == kKindNames[k]) {
                aKinds.Include(static_cast<qor::TCmpObjType>(k));
                known = true;
            }
        // "grant" is every grant: the engine selects grants by the kind of their grantee.
        if (word == "grant") aKinds = aKinds + qor::TCmpObjSetType{qor::coRoleGrant, qor::coUserGrant, qor::coObjGrant};
        if (!known) {
            aError = "unknown kind \"" + word + "\" in --kinds";
            return false;
        }
        // This test comes after the known-word check, so these three words pass the lookup and are
        // then refused here.
        if (word == "rule" || word == "default" || word == "ctrdefault") {
            // Objects of other database dialects: a Firebird database holds none to compare.
            aError = "kind \"" + word + "\" cannot be selected: Firebird databases have no such objects";
            return false;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Only a set holding description and nothing else is refused; description,table is accepted.
    if (aKinds == qor::TCmpObjSetType{qor::coDescription}) {
        // Descriptions are compared with the objects they describe.
        aError = "kind \"description\" cannot be selected alone: add the kinds whose descriptions to compare";
        return false;
    }
    return true;
}

TTaken TakeAdminOption(const std::vector<std::string>& aArgs, std::size_t& aIndex, TAdminOptions& aOptions,
                       std::string& aError) {
    const std::string& arg = aArgs[aIndex];
    // Turns TakeOptionValue's success into Yes, and its failure, with aError already set, into
    // Error.
    const auto value = [&](const char* aName, std::string& aValue) {
        return TakeOptionValue(aArgs, aIndex, aName, aValue, aError) ? TTaken::Yes : TTaken::Error;
    };
    if (arg == "--allow-data-loss") {
        aOptions.AllowDataLoss = true;
    } else if (arg == "--plan") {
        aOptions.Plan = true;
    } else if (arg == "--json") {
        aOptions.Json = true;
    } else if (arg == "--version") {
        aOptions.Version = true;
    } else if (IsOption(arg, "--include") || IsOption(arg, "--exclude")) {
        const bool include = IsOption(arg, "--include");
        std::string pattern;
        if (value(include ? "--include" : "--exclude", pattern) == TTaken::Error) return TTaken::Error;
        if (!UsablePattern(pattern)) {
            aError = "pattern \"" + pattern + "\" matches nothing: use NAME% (names beginning so) or %NAME (ending so)";
            return TTaken::Error;
        }
        (include ? aOptions.Include : aOptions.Exclude).push_back(pattern);
    } else if (IsOption(arg, "--kinds")) {
        std::string list;
        if (value("--kinds", list) == TTaken::Error) return TTaken::Error;
        qor::TCmpObjSetType kinds;
        if (!ParseKinds(list, kinds, aError)) return TTaken::Error;
        aOptions.Kinds = kinds;
    } else if (IsOption(arg, "--data")) {
        std::string entry;
        if (value("--data", entry) == TTaken::Error) return TTaken::Error;
        TDataTable table;
        const std::size_t colon = entry.find(':');
        // With no colon the whole entry is the table and the key keeps its default: ORDERS gives
        // ORDERS by ID, and ORDERS:CODE gives ORDERS by CODE.
        table.Table = entry.substr(0, colon);
        if (colon != std::string::npos) table.Key = entry.substr(colon + 1);
        // ORDERS: and :CODE are both refused because one side of the colon is empty.
        if (table.Table.empty() || table.Key.empty()) {
            aError = "option --data needs TABLE or TABLE:KEY";
            return TTaken::Error;
        }
        aOptions.Data.push_back(table);
    } else {
        // No leaves aIndex and aError untouched, so the caller can try its other options on this
        // argument.
        return TTaken::No;
    }
    return TTaken::Yes;
}

std::string CheckAdminOptions(const TAdminOptions& aOptions, bool aExecute, bool aManyTargets) {
    // A plan and an execution exclude each other; JSON otherwise needs the plan, except in a run
    // of several targets where it also carries the summary; an empty string means the options go
    // together.
    if (aOptions.Plan && aExecute) return "--plan shows what --execute would do: use one of them";
    if (aOptions.Json && !aOptions.Plan && !aManyTargets) return "--json goes with --plan";
    return {};
}

std::string AdminUsageText() {
    std::string kinds = "                    ";
    std::size_t lineStart = 0;
    for (std::size_t k = 0; k < kKindNames.size(); ++k) {
        const std::string word = std::string(" ") + kKindNames[k] + (k + 1 < kKindNames.size() ? "," : "");
        // Each line is counted from just after its newline, so it includes the 20-space indent and
        // is kept to 88 characters; lineStart is set to the position that follows the newline.
        if (kinds.size() - lineStart + word.size() > 88) {
            kinds += "\n                    ";
            lineStart = kinds.size() - 20;
        }
        kinds += word;
    }
    return "  --allow-data-loss  let --execute run a script that loses stored data (otherwise it\n"
           "                     refuses with exit status 3 and names each such statement)\n"
           "  --plan             instead of the script, one line per object the update acts on\n"
           "                     (action, kind, name, first statement, why) and the warnings;\n"
           "                     exit status as for --check\n"
           "  --json             with --plan: the plan as JSON (tools/dbcompare/plan.schema.json);\n"
           "                     with several targets also the summary\n"
           "  --include PATTERN  compare only objects whose name matches (repeatable); a pattern\n"
           "                     is NAME% (names beginning so) or %NAME (ending so), * for %\n"
           "  --exclude PATTERN  leave objects whose name matches alone (repeatable)\n"
           "  --kinds LIST       compare only these kinds, comma-separated, of:\n"
           + kinds + "\n"
           "  --data TABLE[:KEY] compare the rows of TABLE by KEY (default ID) after the structure\n"
           "                     and, with --execute, make TARGET's rows equal MASTER's (repeatable)\n"
           "  --version          the program's version\n";
}

}  // namespace dbcompare
