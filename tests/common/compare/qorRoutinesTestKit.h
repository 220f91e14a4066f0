// Procedures, PSQL functions, packages, external functions and the views that call them, written
// once per side of a case: the kit creates them on a scratch database with its own SQL and files
// the same objects by hand in a collection (as the catalogue would), linked by what they use.
#pragma once

#include "qorKindsTestKit.h"
#include "qorObjsTestKit.h"

#include "qorComp_Pkg.h"
#include "qorComp_Prc.h"
#include "qorComp_Trg.h"
#include "qorComp_Udf.h"
#include "qorComp_Viw.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace qor::routinekit {

// A parameter: its name, its type as the fixture's SQL writes it, and the same type for the model.
struct TParam {
    std::string Name;
    std::string Sql;
    kindskit::TType Type;
};

struct TRoutine {
    std::string Name;
    bool Func = false;
    std::vector<TParam> In;
    std::vector<TParam> Out;  // a function's one return value, unnamed
    std::string Body;         // the text after AS
    std::vector<std::string> Uses;
};

struct TPackage {
    std::string Name;
    std::string Header;  // the text after AS
    std::string Body;
    std::vector<std::string> Uses;
};

struct TView {
    std::string Name;
    std::vector<std::string> Columns;
    std::string Select;
    std::vector<std::string> Uses;
};

// A BEFORE INSERT trigger of a table.
struct TTrigger {
    std::string Name;
    std::string Table;
    std::string Body;  // "AS ..."
    std::vector<std::string> Uses;
};

struct TExternal {
    std::string Name;
    std::vector<TParam> Args;  // unnamed
    TParam Return;
    std::string Entry;
    std::string Module;
};

// One side of a case. Tables (plain SQL) come first, then everything else in an order that needs
// no dependency sorting: routines with empty bodies, packages, views, the routines' bodies,
// triggers, Last.
struct TSide {
    std::string Tables;
    std::vector<TExternal> Externals;
    std::vector<TRoutine> Routines;
    std::vector<TPackage> Packages;
    std::vector<TView> Views;
    std::vector<TTrigger> Triggers;
    std::string Last;
};

inline std::string Q(const std::string& aName) {
    const bool bare = std::all_of(aName.begin(), aName.end(), [](unsigned char c) { return std::isupper(c) || std::isdigit(c) || c == '_'; });
    return bare ? aName : "\"" + aName + "\"";
}

inline std::string ParamList(const std::vector<TParam>& aParams) {
    std::string text;
    for (const TParam& p : aParams) text += (text.empty() ? "" : ", ") + (p.Name.empty() ? "" : Q(p.Name) + " ") + p.Sql;
    return text;
}

inline std::string RoutineSql(const TRoutine& r, const char* aVerb, const std::string& aBody) {
    std::string text = std::string(aVerb) + (r.Func ? " FUNCTION " : " PROCEDURE ") + Q(r.Name);
    if (!r.In.empty()) text += " (" + ParamList(r.In) + ")";
    if (r.Func) text += " RETURNS " + r.Out.front().Sql;
    else if (!r.Out.empty()) text += " RETURNS (" + ParamList(r.Out) + ")";
    return text + " AS\r\n" + aBody;
}

// Creates the side's objects on the database.
inline void CreateOn(const velmora::test::ScratchDatabase& aDb, const TSide& aSide) {
    if (!aSide.Tables.empty()) aDb.ExecuteAll(aSide.Tables);
    for (const TExternal& e : aSide.Externals) {
        std::string text = "DECLARE EXTERNAL FUNCTION " + Q(e.Name) + " " + ParamList(e.Args) + " RETURNS " + e.Return.Sql +
                           " ENTRY_POINT " + qorQuotedStr(e.Entry, dbInterBase) + " MODULE_NAME " +
                           qorQuotedStr(e.Module, dbInterBase);
        aDb.Execute(text);
    }
    for (const TRoutine& r : aSide.Routines)
        aDb.Execute(RoutineSql(r, "CREATE", r.Func ? "BEGIN RETURN NULL; END" : r.Out.empty() ? "BEGIN EXIT; END" : "BEGIN SUSPEND; END"));
    for (const TPackage& p : aSide.Packages) {
        aDb.Execute("CREATE PACKAGE " + Q(p.Name) + " AS\r\n" + p.Header);
        if (!p.Body.empty()) aDb.Execute("CREATE PACKAGE BODY " + Q(p.Name) + " AS\r\n" + p.Body);
    }
    for (const TView& v : aSide.Views) {
        std::string columns;
        for (const std::string& c : v.Columns) columns += (columns.empty() ? "" : ", ") + c;
        aDb.Execute("CREATE VIEW " + Q(v.Name) + " (" + columns + ") AS\r\n" + v.Select);
    }
    for (const TRoutine& r : aSide.Routines) aDb.Execute(RoutineSql(r, "ALTER", r.Body));
    for (const TTrigger& t : aSide.Triggers)
        aDb.Execute("CREATE TRIGGER " + Q(t.Name) + " FOR " + Q(t.Table) + " ACTIVE BEFORE INSERT POSITION 0\r\n" + t.Body);
    if (!aSide.Last.empty()) aDb.ExecuteAll(aSide.Last);
}

inline TFldData* AddParam(TObjs& aObjs, TDbObj* aOwner, TFldList& aList, const TParam& aParam) {
    auto fld = std::make_unique<TFldData>(&aObjs, aOwner);
    fld->SetObjName(aParam.Name);
    fld->OwnName = aOwner->ObjName();
    aParam.Type(*fld);
    return aList.Add(std::move(fld));
}

// Files the side's routines, packages, external functions and views in aObjs, linked by Uses.
inline void FileIn(TObjs& aObjs, const TSide& aSide) {
    for (const TExternal& e : aSide.Externals) {
        auto* udf = testkit::File<TUdfData>(aObjs, e.Name);
        for (const TParam& a : e.Args) AddParam(aObjs, udf, udf->PrmList, a);
        e.Return.Type(*udf->RtnFld);
        udf->EntryPoint = e.Entry;
        udf->ModuleName = e.Module;
    }
    for (const TRoutine& r : aSide.Routines) {
        auto* prc = testkit::File<TPrcData>(aObjs, r.Name);
        prc->Func = r.Func;
        for (const TParam& p : r.In) AddParam(aObjs, prc, prc->Params, p);
        for (const TParam& p : r.Out) AddParam(aObjs, prc, prc->Returns, p);
        prc->SetBody(r.Body);
    }
    for (const TPackage& p : aSide.Packages) {
        auto* pkg = testkit::File<TPkgData>(aObjs, p.Name);
        pkg->HeaderBody = p.Header;
        pkg->SetBody(p.Body);
    }
    for (const TView& v : aSide.Views) {
        auto* viw = testkit::File<TViwData>(aObjs, v.Name);
        viw->SetBody(v.Select);
        for (const std::string& c : v.Columns) {
            auto fld = std::make_unique<TFldData>(&aObjs, viw);
            fld->SetObjName(c);
            fld->OwnName = v.Name;
            viw->Flds.Add(std::move(fld));
        }
    }
    for (const TTrigger& t : aSide.Triggers) {
        auto* trg = testkit::File<TTrgData>(aObjs, t.Name);
        trg->SetOwnName(t.Table);
        trg->Typ = 1;  // BEFORE INSERT
        trg->SetBody(t.Body);
        trg->SourceBody = trg->Body();
    }
    auto find = [&aObjs](const std::string& aName) -> TDbObj* {
        for (TObjList* list : {&aObjs.Prc, &aObjs.Pkg, &aObjs.Viw, &aObjs.Udf, &aObjs.Tbl, &aObjs.Trg})
            if (TDbObj* obj = list->Find(aName)) return obj;
        return nullptr;
    };
    auto link = [&](const std::string& aUser, const std::vector<std::string>& aUses) {
        for (const std::string& used : aUses)
            if (TDbObj* usedObj = find(used)) aObjs.LinkDepend(find(aUser), usedObj, "");
    };
    for (const TRoutine& r : aSide.Routines) link(r.Name, r.Uses);
    for (const TPackage& p : aSide.Packages) link(p.Name, p.Uses);
    for (const TView& v : aSide.Views) link(v.Name, v.Uses);
    for (const TTrigger& t : aSide.Triggers) link(t.Name, t.Uses);
}

}  // namespace qor::routinekit
