/*
 * Builds the plan of an update from the statement list of its script, and renders it as text or
 * JSON. BuildPlan groups each statement that changes the database under a key of kind and name,
 * keeping the order in which objects first appear. It then folds each group's operations into one
 * action. The reason for each entry comes from the warnings on its statements, else from the
 * callbacks that say whether MASTER or TARGET has an object and which objects use which. PlanText
 * and PlanJson turn the entries, plus the general warnings and data-loss records, into lines or
 * one JSON object, with JsonString escaping every string.
 */
#include "PlanReport.h"

#include "qorStatement.h"
#include "qorUtils.h"

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace dbcompare {

// Kinds not listed fall back to "object"; dboUnknown becomes "statement".
std::string KindName(qor::TDbObject aKind) {
    switch (aKind) {
        case qor::dboTable: return "table";
        case qor::dboProcedure: return "procedure";
        case qor::dboTrigger: return "trigger";
        case qor::dboFunction: return "function";
        case qor::dboException: return "exception";
        case qor::dboIndex: return "index";
        case qor::dboDomain: return "domain";
        case qor::dboView: return "view";
        case qor::dboGenerator: return "generator";
        case qor::dboField: return "column";
        case qor::dboParam: return "parameter";
        case qor::dboDatabase: return "database";
        case qor::dboCollation: return "collation";
        case qor::dboConstraint: return "constraint";
        case qor::dboPKey: return "primary key";
        case qor::dboFKey: return "foreign key";
        case qor::dboUnique: return "unique";
        case qor::dboCheck: return "check";
        case qor::dboRole: return "role";
        case qor::dboGrant: return "grant";
        case qor::dboPackage: return "package";
        case qor::dboPackageBody: return "package body";
        case qor::dboUnknown: return "statement";
        default: return "object";
    }
}

namespace {

// One object of the plan, keyed by kind and name; a statement without object is its own entry.
struct TObjectKey {
    std::string Kind, Name;
    // Orders keys for std::map; two statements share an entry only when both kind and name are
    // equal.
    bool operator<(const TObjectKey& o) const { return std::tie(Kind, Name) < std::tie(o.Kind, o.Name); }
};

// A stored function is kept with the procedures; its statements say FUNCTION.
bool SaysFunction(const std::string& aFirstLine) {
    // Only the first four words are looked at, case-insensitively: "CREATE OR ALTER FUNCTION F"
    // has FUNCTION as its fourth word and counts.
    std::istringstream words(aFirstLine);
    std::string word;
    for (int i = 0; i < 4 && words >> word; ++i)
        if (qor::qorUpperCase(word) == "FUNCTION") return true;
    return false;
}

TObjectKey KeyOf(const qor::TStatement& aStatement, int aIndex) {
    const std::string kind = aStatement.ObjType == qor::dboProcedure && SaysFunction(qor::FirstLine(aStatement))
                                 ? "function"
                                 : KindName(aStatement.ObjType);
    std::string name = qor::CatalogueName(aStatement.ObjName);
    // Columns and parameters are qualified by their owner, as ORDERS.AMOUNT, so equal names in two
    // tables stay apart.
    if (aStatement.ObjType == qor::dboField || aStatement.ObjType == qor::dboParam)
        name = qor::CatalogueName(aStatement.OwnName) + "." + name;
    // A statement of unknown kind or without a name is made unique by its 1-based place and first
    // line, such as "#5 COMMENT ON ...", so it becomes its own entry.
    if (aStatement.ObjType == qor::dboUnknown || name.empty()) name = "#" + std::to_string(aIndex + 1) + " " + qor::FirstLine(aStatement);
    return {kind, name};
}

// An object created with an empty body (its body follows later) is created; one whose existing
// body is emptied is restored later, or dropped.
bool IsEmptying(qor::TDbOperation aOp) { return aOp == qor::odbEmpty || aOp == qor::odbEmptyDrop; }
bool IsCreating(qor::TDbOperation aOp) { return aOp == qor::odbCreate || aOp == qor::odbEmptyCreate; }

// What a group of statements does to one object, gathered over all of them.
struct TObjectOps {
    std::vector<int> Indices;  // its statements, in script order
    bool Create = false, Drop = false, Empty = false, DropBeforeCreate = false;
    std::vector<std::string> Warnings;
};

}  // namespace

std::string JsonString(const std::string& aText) {
    std::string out = "\"";
    for (unsigned char c : aText) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::vector<TPlanEntry> BuildPlan(const qor::TCustomSQLExec& aScript, const std::vector<qor::TWrnLine>& aWarnings,
                                  const TMasterHas& aMasterHas, const TUses& aUses, const TMasterHas& aTargetHas) {
    // objects is ordered by key, so order keeps the order in which objects first appear in the
    // script.
    std::map<TObjectKey, TObjectOps> objects;
    std::vector<TObjectKey> order;
    // keyAt and acts are indexed by statement place; acts marks those that belong to an entry.
    std::vector<TObjectKey> keyAt(aScript.StatementsCount());
    std::vector<bool> acts(aScript.StatementsCount(), false);
    for (int i = 0; i < aScript.StatementsCount(); ++i) {
        const qor::TStatement& st = *aScript.Statement(i);
        // Statements that change nothing get no entry and are skipped by every later search.
        if (!qor::qorChangesDatabase(st.Typ)) continue;
        const TObjectKey key = KeyOf(st, i);
        keyAt[i] = key;
        acts[i] = true;
        auto [it, added] = objects.try_emplace(key);
        if (added) order.push_back(key);
        TObjectOps& ops = it->second;
        ops.Indices.push_back(i);
        // A drop seen before any create marks a re-create; a create followed by a drop is "create
        // and drop".
        if (st.Operation == qor::odbDrop && !ops.Create) ops.DropBeforeCreate = true;
        ops.Create |= IsCreating(st.Operation);
        ops.Drop |= st.Operation == qor::odbDrop;
        ops.Empty |= IsEmptying(st.Operation);
    }
    // Warnings are matched to statements by pointer; a warning on a statement without an entry is
    // not attached to any entry.
    for (const qor::TWrnLine& warning : aWarnings)
        for (int i = 0; i < aScript.StatementsCount(); ++i)
            if (acts[i] && aScript.Statement(i) == warning.Statement) objects[keyAt[i]].Warnings.push_back(warning.Text);

    // Create and drop together take precedence, then create, drop and emptying; an emptied object
    // with more than one statement is "empty and restore".
    auto action = [](const TObjectOps& o) -> std::string {
        if (o.Drop && o.Create) return o.DropBeforeCreate ? "re-create" : "create and drop";
        if (o.Create) return "create";
        if (o.Drop) return "drop";
        if (o.Empty) return o.Indices.size() > 1 ? "empty and restore" : "empty";
        return "alter";
    };
    auto passive = [](const std::string& aAction) {
        return aAction == "create"            ? "created"
               : aAction == "drop"            ? "dropped"
               : aAction == "re-create"       ? "re-created"
               : aAction == "alter"           ? "altered"
               : aAction == "empty"           ? "emptied"
               : aAction == "create and drop" ? "created and dropped"
                                              : "emptied and restored";
    };
    std::vector<TPlanEntry> plan;
    for (const TObjectKey& key : order) {
        const TObjectOps& o = objects[key];
        // What is the first line of the object's first statement; Why is filled in below.
        TPlanEntry e{key.Kind, key.Name, action(o), qor::FirstLine(*aScript.Statement(o.Indices.front())), {},
                     static_cast<int>(o.Indices.size()), o.Indices};
        // Warnings on the object's statements, joined by "; ", are its reason ahead of any other.
        if (!o.Warnings.empty()) {
            for (const std::string& w : o.Warnings) e.Why += (e.Why.empty() ? "" : "; ") + w;
        } else if (e.Action == "create" && !(aTargetHas && aTargetHas(key.Kind, key.Name))) {
            e.Why = "not in TARGET";
        } else if (e.Action == "create") {
            // TARGET has it: it went with an object it uses that the script took away before.
            for (int i = 0; i < o.Indices.front() && e.Why.empty(); ++i) {
                if (!acts[i] || !aUses(key.Kind, key.Name, keyAt[i].Kind, keyAt[i].Name)) continue;
                const std::string otherAction = action(objects[keyAt[i]]);
                if (otherAction == "re-create" || otherAction == "drop")
                    e.Why = "because " + keyAt[i].Kind + " " + keyAt[i].Name + " is " + passive(otherAction);
            }
            if (e.Why.empty()) e.Why = "its definition changed";
        } else if (e.Action == "alter") {
            e.Why = "differs from MASTER";
        } else if (e.Action == "drop" && !aMasterHas(key.Kind, key.Name)) {
            e.Why = "not in MASTER";
        } else {
            // Taken apart for a change made while it is gone: the first object it uses that is
            // altered or dropped in between, else the first one it uses taken apart itself.
            // A re-created object is gone from its drop to its next create only.
            const int first = o.Indices.front();
            // The window in which the object is gone: a drop lasts to the end of the script; a
            // re-create with a drop at 3 and a create at 9 searches statements 4 to 8.
            int last = e.Action == "drop" ? aScript.StatementsCount() : o.Indices.back();
            if (e.Action == "re-create")
                for (int i : o.Indices)
                    if (i > first && IsCreating(aScript.Statement(i)->Operation)) {
                        last = i;
                        break;
                    }
            std::string cause, fallback;
            for (int i = first + 1; i < last && cause.empty(); ++i) {
                // The object's own statements are never its cause.
                if (!acts[i] || (keyAt[i].Kind == key.Kind && keyAt[i].Name == key.Name)) continue;
                if (!aUses(key.Kind, key.Name, keyAt[i].Kind, keyAt[i].Name)) continue;
                const TObjectOps& other = objects[keyAt[i]];
                const std::string otherAction = action(other);
                const std::string text = keyAt[i].Kind + " " + keyAt[i].Name + " is " + passive(otherAction);
                // What is only created makes nobody else change.
                if (otherAction == "alter" || otherAction == "drop")
                    cause = text;
                else if (otherAction != "create" && fallback.empty())
                    fallback = text;
            }
            if (cause.empty()) cause = fallback;
            e.Why = cause.empty() ? (e.Action == "drop" ? "MASTER has it in another form" : "its definition changed")
                                  : "because " + cause;
        }
        plan.push_back(std::move(e));
    }
    return plan;
}

std::string PlanText(const std::vector<TPlanEntry>& aPlan, const std::vector<std::string>& aWarnings,
                     const std::vector<qor::TDataLoss>& aLosses) {
    std::string text;
    // One line per entry, then the general warnings, then one line per data-loss record.
    for (const TPlanEntry& e : aPlan) text += e.Action + " " + e.Kind + " " + e.Name + ": " + e.What + " -- " + e.Why + "\n";
    for (const std::string& w : aWarnings) text += "warning: " + w + "\n";
    for (const qor::TDataLoss& loss : aLosses) text += "warning: data loss: " + qor::DataLossLine(loss) + "\n";
    return text;
}

std::string PlanJson(const std::vector<TPlanEntry>& aPlan, const std::vector<std::string>& aWarnings,
                     const std::vector<qor::TDataLoss>& aLosses) {
    // Empty arrays render as [] with no line break inside.
    std::string json = "{\n  \"objects\": [";
    for (std::size_t i = 0; i < aPlan.size(); ++i) {
        const TPlanEntry& e = aPlan[i];
        json += std::string(i ? "," : "") + "\n    {\"kind\": " + JsonString(e.Kind) + ", \"name\": " + JsonString(e.Name) +
                ", \"action\": " + JsonString(e.Action) + ", \"what\": " + JsonString(e.What) +
                ", \"why\": " + JsonString(e.Why) + ", \"statements\": " + std::to_string(e.Statements) + "}";
    }
    json += std::string(aPlan.empty() ? "" : "\n  ") + "],\n  \"warnings\": [";
    for (std::size_t i = 0; i < aWarnings.size(); ++i) json += std::string(i ? ", " : "") + JsonString(aWarnings[i]);
    json += "],\n  \"dataLoss\": [";
    for (std::size_t i = 0; i < aLosses.size(); ++i) {
        const qor::TDataLoss& l = aLosses[i];
        json += std::string(i ? "," : "") + "\n    {\"statement\": " + JsonString(l.Statement) +
                ", \"table\": " + JsonString(l.Table) + ", \"rows\": " + (l.Rows ? std::to_string(*l.Rows) : "null") +
                ", \"reason\": " + JsonString(l.Reason) + "}";
    }
    json += std::string(aLosses.empty() ? "" : "\n  ") + "]\n}\n";
    return json;
}

}  // namespace dbcompare
