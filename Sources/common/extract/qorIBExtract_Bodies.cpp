// The closing phase of the extraction: every object whose source reads other objects (domain
// checks, procedures and functions, triggers, views, expression indices, computed columns, check
// constraints and packages) is linked to what it uses, so that the update script creates it after
// and drops it before them. A body the parser reads gives the links; for every other body the
// catalogue's own dependency records do. Grants are linked to their objects and grantees.
#include "qorIBDBExtract.h"
#include "qorIBExtract_Rows.h"
#include "qorIbExParser.h"

#include "qorComp_Clt.h"
#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Exc.h"
#include "qorComp_Fld.h"
#include "qorComp_Gnr.h"
#include "qorComp_Gnt.h"
#include "qorComp_Idx.h"
#include "qorComp_Pkg.h"
#include "qorComp_Prc.h"
#include "qorComp_Rol.h"
#include "qorComp_Tbl.h"
#include "qorComp_Udf.h"
#include "qorComp_Trg.h"
#include "qorComp_Viw.h"
#include "qorObjs.h"

namespace qor {

using namespace ibrows;

namespace {

// Kind numbers of RDB$DEPENDENCIES.
enum TDependType : int {
    depRelation = 0,
    depView = 1,
    depTrigger = 2,
    depComputed = 3,
    depValidation = 4,
    depProcedure = 5,
    depExprIndex = 6,
    depException = 7,
    depDomain = 9,
    depIndex = 10,
    depGenerator = 14,
    depFunction = 15,
    depCollation = 17,
    depPackageHeader = 18,
    depPackageBody = 19,
};

std::string Key(int aType, const std::string& aName) { return std::to_string(aType) + ":" + aName; }
// A check constraint is recorded through the triggers that implement it.
std::string CheckKey(const std::string& aConstraint) { return "check:" + aConstraint; }

// The object of a grant's object or grantee kind, or nullptr (a user, or an object not read).
TDbObj* GrantedObject(const TObjs& aObjs, TDbObject aKind, const std::string& aName) {
    switch (aKind) {
        case dboTable:
            if (TDbObj* tbl = aObjs.GetTable(aName)) return tbl;
            return aObjs.GetView(aName);
        case dboView: return aObjs.GetView(aName);
        case dboProcedure: return aObjs.GetProcedure(aName);
        case dboFunction:
            if (TDbObj* fn = aObjs.GetProcedure(aName)) return fn;
            return aObjs.GetFunction(aName);
        case dboPackage: return aObjs.GetPackage(aName);
        case dboTrigger: return aObjs.GetTrigger(aName);
        case dboGenerator: return aObjs.GetGenerator(aName);
        case dboException: return aObjs.GetException(aName);
        case dboRole: return aObjs.GetRole(aName);
        default: return nullptr;
    }
}

}  // namespace

bool TIBDBExtract::ParseObjBody(TDbObj& aObj, std::string& aError) {
    aError.clear();
    if (!fBodyParser) {
        fBodyParser = std::make_unique<TIbExParser>(this);
        // A body that does not parse is reported by the caller, with the object named.
        fBodyParser->OnErrorMessage = [](TObject*, const std::string&) {};
        fBodyParser->UpdateProgress = false;
    }
    TIbExParser& parser = *fBodyParser;
    parser.SetObjs(&Objs());
    parser.MsgManager().Clear();
    if (parser.ParseObjBody(aObj)) return true;
    aError = parser.LastBodyErrors();
    return false;
}

TIBDBExtract::TCatalogueUses TIBDBExtract::ReadCatalogueUses() {
    TCatalogueUses uses;
    TQORQuery& q = Q();
    SetLines(q, {"select D.RDB$DEPENDENT_NAME, D.RDB$DEPENDENT_TYPE, D.RDB$DEPENDED_ON_NAME, D.RDB$DEPENDED_ON_TYPE,",
                 fRdbProcPackageName ? "D.RDB$FIELD_NAME, D.RDB$PACKAGE_NAME," : "D.RDB$FIELD_NAME,",
                 "RC.RDB$CONSTRAINT_NAME CHECK_NAME", "from RDB$DEPENDENCIES D",
                 "left join RDB$CHECK_CONSTRAINTS CC on D.RDB$DEPENDENT_TYPE = 2 and CC.RDB$TRIGGER_NAME = "
                 "D.RDB$DEPENDENT_NAME",
                 "left join RDB$RELATION_CONSTRAINTS RC on RC.RDB$CONSTRAINT_NAME = CC.RDB$CONSTRAINT_NAME and "
                 "RC.RDB$CONSTRAINT_TYPE = 'CHECK'",
                 "order by D.RDB$DEPENDENT_TYPE, D.RDB$DEPENDENT_NAME"});
    for (q.Open(); !q.Eof(); q.Next()) {
        const std::string checkName = NameOf(q, "CHECK_NAME");
        const std::string key = !checkName.empty() ? CheckKey(checkName)
                                                   : Key(Int(q, "RDB$DEPENDENT_TYPE"), NameOf(q, "RDB$DEPENDENT_NAME"));
        uses[key].push_back({Int(q, "RDB$DEPENDED_ON_TYPE"), NameOf(q, "RDB$DEPENDED_ON_NAME"),
                             NameOf(q, "RDB$FIELD_NAME"), fRdbProcPackageName ? NameOf(q, "RDB$PACKAGE_NAME") : ""});
    }
    CloseQuery(q);
    return uses;
}

TDbObj* TIBDBExtract::UsedObject(const TCatalogueUse& aUse) const {
    TObjs& objs = Objs();
    auto either = [](TDbObj* a, TDbObj* b) -> TDbObj* { return a ? a : b; };
    // A routine of a package is reached through its package.
    if (!aUse.Package.empty() && (aUse.Type == depProcedure || aUse.Type == depFunction))
        return objs.GetPackage(aUse.Package);
    switch (aUse.Type) {
        case depRelation: return either(objs.GetTable(aUse.Name), objs.GetView(aUse.Name));
        case depView: return either(objs.GetView(aUse.Name), objs.GetTable(aUse.Name));
        case depTrigger: return objs.GetTrigger(aUse.Name);
        case depProcedure: return objs.GetProcedure(aUse.Name);
        case depFunction: return either(objs.GetProcedure(aUse.Name), objs.GetFunction(aUse.Name));
        case depException: return objs.GetException(aUse.Name);
        case depDomain: return objs.GetDomain(aUse.Name);
        case depIndex: return either(objs.GetIndex(aUse.Name), objs.GetConstraint(aUse.Name));
        case depGenerator: return objs.GetGenerator(aUse.Name);
        case depCollation: return objs.GetCollation(aUse.Name);
        case depPackageHeader:
        case depPackageBody: return objs.GetPackage(aUse.Name);
        default: return nullptr;
    }
}

void TIBDBExtract::LinkCatalogueUses(TDbObj& aObj, const TCatalogueUses& aUses, const std::string& aKey) {
    const auto found = aUses.find(aKey);
    if (found == aUses.end()) return;
    for (const TCatalogueUse& use : found->second) {
        TDbObj* used = UsedObject(use);
        if (!used || used == &aObj) continue;
        const bool relation = use.Type == depRelation || use.Type == depView;
        LinkDepend(&aObj, used, relation ? use.Field : std::string());
    }
}

void TIBDBExtract::ParseBodies() {
    DoLogNextLine("Parsing bodies...");
    TObjs& objs = Objs();
    const TCatalogueUses uses = ReadCatalogueUses();

    auto link = [&](TDbObj& aObj, const std::string& aKey) {
        std::string error;
        if (ParseObjBody(aObj, error)) return;
        if (!error.empty()) {
            // The object keeps its dependencies: the catalogue's records stand in for the body.
            const std::string text = "The body of " + aObj.ObjKeyDef() + " could not be parsed (" + error +
                                     "); its dependencies are taken from the catalogue.";
            DoLogNextLine(text);
            fMsgMngr.AddMsg(text, mt_Wrn, &aObj);
        }
        LinkCatalogueUses(aObj, uses, aKey);
    };

    for (TDbObj* obj : objs.Dmn) link(*obj, Key(depValidation, obj->ObjName()));
    for (TDbObj* obj : objs.Prc)
        link(*obj, Key(static_cast<TPrcData*>(obj)->Func ? depFunction : depProcedure, obj->ObjName()));
    for (TDbObj* obj : objs.Trg) link(*obj, Key(depTrigger, obj->ObjName()));
    for (TDbObj* obj : objs.Viw) link(*obj, Key(depView, obj->ObjName()));
    for (TDbObj* obj : objs.Idx)
        if (!obj->Body().empty()) link(*obj, Key(depExprIndex, obj->ObjName()));
    for (TDbObj* obj : objs.Tbl) {
        TTblData& tbl = *static_cast<TTblData*>(obj);
        for (const TFldList::Item& item : tbl.Flds)
            if (item.Obj && !item.Obj->Body().empty()) link(*item.Obj, Key(depComputed, item.Obj->SysName));
    }
    for (TDbObj* obj : objs.Ctr) {
        TCtrData& ctr = *static_cast<TCtrData*>(obj);
        if (ctr.ctType() == ctCheck && !ctr.Body().empty())
            link(ctr, CheckKey(ctr.ObjName().empty() ? ctr.SysName : ctr.ObjName()));
    }
    for (TDbObj* obj : objs.Pkg) {
        link(*obj, Key(depPackageHeader, obj->ObjName()));
        LinkCatalogueUses(*obj, uses, Key(depPackageBody, obj->ObjName()));
    }
    DoLogNextLine("Linking dependencies...");
    // A grant hangs on its object and on its grantee: dropping either takes the rights with it,
    // and creating it again must grant them again.
    for (TDbObj* obj : objs.Gnt) {
        auto* gnt = static_cast<TGntData*>(obj);
        LinkDepend(gnt, GrantedObject(objs, gnt->GntObjType, gnt->GntObjName));
        LinkDepend(gnt, GrantedObject(objs, gnt->GntUserType, gnt->User));
    }
}

}  // namespace qor
