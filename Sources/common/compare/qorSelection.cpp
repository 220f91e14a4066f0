#include "qorSelection.h"

#include "qorComp_Clt.h"
#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Exc.h"
#include "qorComp_Gnr.h"
#include "qorComp_Gnt.h"
#include "qorComp_Idx.h"
#include "qorComp_Pkg.h"
#include "qorComp_Prc.h"
#include "qorComp_Rol.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorComp_Udf.h"
#include "qorComp_Viw.h"
#include "qorExtract.h"
#include "qorObjs.h"

#include <algorithm>
#include <optional>

namespace qor {

namespace {

bool AnyMatch(const std::vector<std::string>& aPatterns, const std::string& aName) {
    return std::any_of(aPatterns.begin(), aPatterns.end(),
                       [&aName](const std::string& p) { return TCustomExtract::MatchObjName(aName, p); });
}

std::optional<TCmpObjType> ConstraintKind(TConstraintType aType) {
    switch (aType) {
        case ctPKey: return coPrimaryKey;
        case ctFKey: return coForeignKey;
        case ctUnique: return coUnique;
        case ctCheck: return coCheck;
        default: return std::nullopt;
    }
}

// The kind an object is compared as, and the name the patterns test.
struct TSelectedBy {
    std::optional<TCmpObjType> Kind;  // none: selected with domains (collations) or always
    std::string Name;
};

TSelectedBy SelectedBy(const TDbObj& aObj) {
    const TDbObj* o = &aObj;
    if (auto* idx = dynamic_cast<const TIdxData*>(o)) return {coIndex, idx->TblName};
    if (auto* ctr = dynamic_cast<const TCtrData*>(o)) return {ConstraintKind(ctr->ctType()), ctr->TblName()};
    if (auto* trg = dynamic_cast<const TTrgData*>(o)) {
        // A database trigger has no table: its own name selects it.
        const bool onTable = !trg->OwnName().empty() && trg->OwnName() != "DATABASE";
        return {coTrigger, onTable ? trg->OwnName() : trg->ObjName()};
    }
    if (auto* gnt = dynamic_cast<const TGntData*>(o)) return {gnt->CmpGrantType, gnt->GntObjName};
    if (dynamic_cast<const TDmnData*>(o)) return {coDomain, o->ObjName()};
    if (dynamic_cast<const TCltData*>(o)) return {coDomain, o->ObjName()};
    if (dynamic_cast<const TUdfData*>(o)) return {coFunction, o->ObjName()};
    if (dynamic_cast<const TGnrData*>(o)) return {coGenerator, o->ObjName()};
    if (dynamic_cast<const TExcData*>(o)) return {coException, o->ObjName()};
    if (dynamic_cast<const TTblData*>(o)) return {coTable, o->ObjName()};
    if (dynamic_cast<const TViwData*>(o)) return {coView, o->ObjName()};
    if (auto* prc = dynamic_cast<const TPrcData*>(o)) return {prc->Func ? coFunction : coProcedure, o->ObjName()};
    if (dynamic_cast<const TPkgData*>(o)) return {coPackage, o->ObjName()};
    if (dynamic_cast<const TRolData*>(o)) return {coRole, o->ObjName()};
    return {std::nullopt, o->ObjName()};
}

}  // namespace

TCmpObjSetType KindsToRead(TCmpObjSetType aCompared) {
    if (aCompared.Empty()) return aCompared;
    // What columns, bodies, keys and grants refer to; the grants are read as one kind.
    TCmpObjSetType kinds = aCompared + TCmpObjSetType{coDomain, coFunction,  coGenerator, coException, coTable,
                                                      coView,   coProcedure, coRole,      coPackage};
    if (!(aCompared * TCmpObjSetType{coRoleGrant, coUserGrant, coObjGrant}).Empty()) kinds.Include(coGrant);
    return kinds;
}

bool InSelection(const TDbObj& aObj, const std::vector<std::string>& aInclude, const std::vector<std::string>& aExclude,
                 TCmpObjSetType aKinds) {
    const TSelectedBy by = SelectedBy(aObj);
    // The steps of a kind run only when it is compared, and what they do to other kinds'
    // objects in a cascade (a view dropped and created again for a column's change) they undo.
    // Procedures and stored functions share their steps: each is compared only with its kind.
    if (dynamic_cast<const TPrcData*>(&aObj) && by.Kind && !aKinds.Contains(*by.Kind)) return false;
    if (AnyMatch(aExclude, by.Name)) return false;
    return aInclude.empty() || AnyMatch(aInclude, by.Name);
}

std::vector<std::string> MarkSelection(TCustomObjs& aMaster, TCustomObjs& aTarget,
                                       const std::vector<std::string>& aInclude,
                                       const std::vector<std::string>& aExclude, TCmpObjSetType aKinds) {
    std::vector<std::string> patterns = aInclude;
    patterns.insert(patterns.end(), aExclude.begin(), aExclude.end());
    std::vector<bool> matched(patterns.size(), false);
    for (TCustomObjs* objs : {&aMaster, &aTarget})
        for (TObjList* list : objs->AllLists())
            for (TDbObj* obj : *list) {
                obj->CompExclude = !InSelection(*obj, aInclude, aExclude, aKinds);
                // The columns of a table or view share its part.
                TFldList* columns = nullptr;
                if (auto* tbl = dynamic_cast<TTblData*>(obj)) columns = &tbl->Flds;
                if (auto* viw = dynamic_cast<TViwData*>(obj)) columns = &viw->Flds;
                if (columns)
                    for (const auto& column : *columns)
                        if (column.Obj) column.Obj->CompExclude = obj->CompExclude;
                const std::string name = SelectedBy(*obj).Name;
                for (std::size_t i = 0; i < patterns.size(); ++i)
                    if (!matched[i] && (TCustomExtract::MatchObjName(name, patterns[i]) ||
                                        TCustomExtract::MatchObjName(obj->ObjName(), patterns[i])))
                        matched[i] = true;
            }
    std::vector<std::string> unmatched;
    for (std::size_t i = 0; i < patterns.size(); ++i)
        if (!matched[i]) unmatched.push_back(patterns[i]);
    return unmatched;
}

std::vector<TMissingContext> MissingContext(TCustomObjs& aMaster, const std::vector<std::string>& aExclude,
                                            TCmpObjSetType aKinds) {
    // Compared: selected by name, and its kind's steps run (a kind no step names always runs).
    const auto compared = [&aKinds](const TDbObj& aObj, const TSelectedBy& aBy) {
        return !aObj.CompExclude && (!aBy.Kind || aKinds.Contains(*aBy.Kind));
    };
    std::vector<TMissingContext> missing;
    for (TObjList* list : aMaster.AllLists())
        for (const TDbObj* user : *list) {
            if (!compared(*user, SelectedBy(*user))) continue;
            // What it uses: its links, and the domains its columns are declared with.
            std::vector<const TDbObj*> uses;
            for (const auto& link : user->UseOf()) uses.push_back(link->Obj);
            if (auto* tbl = dynamic_cast<const TTblData*>(user))
                for (const auto& column : tbl->Flds)
                    if (column.Obj) uses.push_back(column.Obj->DmnData());
            for (const TDbObj* used : uses) {
                // A column stands for its table or view, which is what the script creates.
                if (auto* column = dynamic_cast<const TFldData*>(used)) used = column->OwnObj;
                if (!used || used == user || used->RefObj() || dynamic_cast<const TFldData*>(used)) continue;
                const TSelectedBy by = SelectedBy(*used);
                if (!by.Kind || compared(*used, by)) continue;
                const bool listed = std::any_of(missing.begin(), missing.end(), [&](const TMissingContext& m) {
                    return m.User == user && m.Used == used;
                });
                if (listed) continue;
                missing.push_back({user, used, *by.Kind, !aKinds.Contains(*by.Kind), AnyMatch(aExclude, by.Name)});
            }
        }
    return missing;
}

}  // namespace qor
