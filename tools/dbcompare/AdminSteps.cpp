#include "AdminSteps.h"

#include "qorComp_Clt.h"
#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Exc.h"
#include "qorComp_Fld.h"
#include "qorComp_Gnt.h"
#include "qorComp_Gnr.h"
#include "qorComp_Idx.h"
#include "qorComp_Pkg.h"
#include "qorComp_Prc.h"
#include "qorComp_Rol.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorComp_Udf.h"
#include "qorComp_Viw.h"
#include "qorFieldConversion.h"
#include "qorObjs.h"
#include "qorSelection.h"

#include <exception>

namespace dbcompare {

void ApplySelection(qor::TEngineComponents& aEngine, const TAdminOptions& aOptions) {
    // Both databases are read whole: the selection decides what the script acts on.
    aEngine.aDBComparer.IncludeObjsNames = aOptions.Include;
    aEngine.aDBComparer.ExcludeObjsNames = aOptions.Exclude;
    if (aOptions.Kinds) aEngine.aDBComparer.CompareObjects = *aOptions.Kinds;
}

std::vector<std::string> MissingContextLines(qor::TEngineComponents& aEngine, const TAdminOptions& aOptions) {
    qor::TDBComparer& comparer = aEngine.aDBComparer;
    if (!comparer.MObjs()) return {};
    // A stored function is kept as a procedure: its kind says which.
    const auto kindOf = [](const qor::TDbObj& aObj) {
        const auto* routine = dynamic_cast<const qor::TPrcData*>(&aObj);
        return routine && routine->Func ? std::string("function") : KindName(aObj.ObjType());
    };
    std::vector<std::string> lines;
    for (const qor::TMissingContext& m : qor::MissingContext(*comparer.MObjs(), aOptions.Exclude, comparer.CompareObjects)) {
        const std::string how = m.LeftOutByKind ? "add it with --kinds " + KindWord(m.UsedKind)
                                : m.Excluded    ? "it matches an --exclude pattern"
                                                : "add it with --include " + m.Used->ObjName() + "%";
        lines.push_back(kindOf(*m.User) + " " + m.User->ObjName() + " needs " + kindOf(*m.Used) + " " +
                        m.Used->ObjName() + ", which TARGET lacks and the selection leaves out (" + how + ")");
    }
    return lines;
}

namespace {

// The object of a plan entry's kind and name in a collection (a column named TABLE.COLUMN).
const qor::TDbObj* FindObject(const qor::TObjs* aObjs, const std::string& aKind, const std::string& aName) {
    if (!aObjs) return nullptr;
    if (aKind == "column") {
        const std::size_t dot = aName.find('.');
        return dot == std::string::npos ? nullptr : aObjs->GetTableField(aName.substr(0, dot), aName.substr(dot + 1));
    }
    if (aKind == "table") return aObjs->GetTable(aName);
    if (aKind == "view") return aObjs->GetView(aName);
    if (aKind == "procedure" || aKind == "function") {
        if (const qor::TDbObj* routine = aObjs->GetProcedure(aName)) return routine;
        return aKind == "function" ? aObjs->GetFunction(aName) : nullptr;
    }
    if (aKind == "trigger") return aObjs->GetTrigger(aName);
    if (aKind == "domain") return aObjs->GetDomain(aName);
    if (aKind == "generator") return aObjs->GetGenerator(aName);
    if (aKind == "exception") return aObjs->GetException(aName);
    if (aKind == "index") return aObjs->GetIndex(aName);
    if (aKind == "package" || aKind == "package body") return aObjs->GetPackage(aName);
    if (aKind == "collation") return aObjs->GetCollation(aName);
    if (aKind == "role") return aObjs->GetRole(aName);
    if (aKind == "grant") {
        for (qor::TDbObj* grant : aObjs->Gnt)
            if (qor::CatalogueName(grant->Def()) == aName) return grant;
        return nullptr;
    }
    return aObjs->GetConstraint(aName);
}

// Whether a dependency link's object is the plan's object of aKind and aName: a column by its
// table and name; a table also through any of its columns. With aTableForColumns a table stands
// for each of its columns too: every view on a table is taken apart while a column of it goes
// or changes, whichever columns the view reads.
bool IsPlanObject(const qor::TDbObj* aUsed, const std::string& aKind, const std::string& aName, bool aTableForColumns) {
    if (!aUsed) return false;
    if (const auto* column = dynamic_cast<const qor::TFldData*>(aUsed)) {
        if (aKind == "column") return qor::CatalogueName(column->OwnName) + "." + column->ObjName() == aName;
        return aKind == "table" && column->OwnName == aName;
    }
    if (aKind == "column")
        return aTableForColumns && dynamic_cast<const qor::TTblData*>(aUsed) &&
               aName.rfind(qor::CatalogueName(aUsed->ObjName()) + ".", 0) == 0;
    return aUsed->ObjName() == aName;
}

// Whether a grant uses the plan's object of aKind and aName: the object it is on, or the
// procedure, trigger or view it is given to.
bool GrantUses(const qor::TGntData& aGrant, const std::string& aKind, const std::string& aName) {
    if (aKind == "column") return false;
    return aGrant.GntObjName == aName || (aGrant.GntUserType != qor::dboUser && aGrant.User == aName);
}

}  // namespace

std::vector<TPlanEntry> ScriptPlan(qor::TEngineComponents& aEngine) {
    const qor::TObjs* master = aEngine.aDBComparer.MObjs();
    const qor::TObjs* target = aEngine.aDBComparer.TObjs();
    const auto masterHas = [master](const std::string& aKind, const std::string& aName) {
        return FindObject(master, aKind, aName) != nullptr;
    };
    const auto targetHas = [target](const std::string& aKind, const std::string& aName) {
        return FindObject(target, aKind, aName) != nullptr;
    };
    // What either side's version of the object uses, as the body parser and the catalogue linked it.
    const auto uses = [master, target](const std::string& aKind, const std::string& aName, const std::string& aUsedKind,
                                       const std::string& aUsedName) {
        for (const qor::TObjs* side : {target, master})
            if (const qor::TDbObj* obj = FindObject(side, aKind, aName)) {
                if (const auto* grant = dynamic_cast<const qor::TGntData*>(obj)) {
                    if (GrantUses(*grant, aUsedKind, aUsedName)) return true;
                    continue;
                }
                for (const auto& link : obj->UseOf())
                    if (IsPlanObject(link->Obj, aUsedKind, aUsedName, aKind == "view")) return true;
            }
        return false;
    };
    return BuildPlan(aEngine.aIBSQLExec, aEngine.aDBComparer.WrnScript(), masterHas, uses, targetHas);
}

}  // namespace dbcompare
