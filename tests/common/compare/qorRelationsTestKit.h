// Hand-built constraints, indices and views for the texts and comparison step tests, linked the
// way the catalogue links them, and the server side: running the generated statements against a
// scratch database and reading back what the server holds.
#pragma once

#include "qorKindsTestKit.h"
#include "qorObjsTestKit.h"

#include "qorComp_Ctr.h"
#include "qorComp_Idx.h"
#include "qorUtils.h"

#include "ScratchDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The parts below are written with designated initializers that name only what a case needs; the
// members left out keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace qor::testkit {

struct CtrParts {
    TConstraintType Type = ctPKey;
    std::string Name;  // empty: an unnamed constraint (give its SysName when the server has one)
    std::string Table;
    std::vector<std::string> Flds;
    std::string RefTable;
    std::vector<std::string> RefFlds;
    TUDAction OnUpdate = udaNoAction;
    TUDAction OnDelete = udaNoAction;
    std::string Body;  // check condition in brackets
    std::string SysName;
    std::string UsingIndex;
    bool UsingDescIndex = false;
};

// Files the constraint (its key may be its text, so it is complete before filing) and links it as
// the catalogue does: a primary key to its table and columns, a foreign key also to the referenced
// table and columns; unique and check constraints are not linked.
inline TCtrData* Constraint(TObjs& aObjs, const CtrParts& s) {
    auto ctr = std::make_unique<TCtrData>(&aObjs);
    ctr->SetCtType(s.Type);
    ctr->SetObjName(s.Name);
    ctr->SysName = s.SysName;
    ctr->SetTblName(s.Table);
    ctr->SetRefTblName(s.RefTable);
    for (const std::string& f : s.Flds) ctr->Flds.AddName(f);
    for (const std::string& f : s.RefFlds) ctr->RefFlds.AddName(f);
    ctr->OnUpdate = s.OnUpdate;
    ctr->OnDelete = s.OnDelete;
    ctr->SetBody(s.Body);
    ctr->UsingIndex = s.UsingIndex;
    ctr->UsingDescIndex = s.UsingDescIndex;
    TCtrData* filed = aObjs.AddObj(std::move(ctr));
    if (!filed) return nullptr;
    auto linkTo = [&aObjs, filed](const std::string& aTable, const std::vector<std::string>& aFlds) {
        TTblData* tbl = aObjs.GetTable(aTable);
        if (!tbl) return;
        aObjs.LinkDepend(filed, tbl, {});
        for (const std::string& f : aFlds) aObjs.LinkDepend(filed, tbl, f);
    };
    if (s.Type == ctPKey || s.Type == ctFKey) linkTo(s.Table, s.Flds);
    if (s.Type == ctFKey) linkTo(s.RefTable, s.RefFlds);
    return filed;
}

struct IdxParts {
    std::string Name;
    std::string Table;
    std::vector<std::string> Flds;  // a name ending in " DESC" is a descending segment
    bool Unique = false;
    bool Desc = false;
    bool Active = true;
    std::string Body;  // COMPUTED BY expression in brackets
    std::string Description;
};

inline TIdxData* Index(TObjs& aObjs, const IdxParts& s) {
    auto idx = std::make_unique<TIdxData>(&aObjs);
    idx->SetObjName(s.Name);
    idx->TblName = s.Table;
    for (std::string f : s.Flds) {
        auto segment = std::make_unique<TFldData>(&aObjs, idx.get());
        if (f.ends_with(" DESC")) {
            f.resize(f.size() - 5);
            segment->IndexSortType = 2;
        }
        segment->SetObjName(f);
        idx->Flds.Add(std::move(segment));
    }
    idx->Unique = s.Unique;
    idx->Desc = s.Desc;
    idx->Active = s.Active;
    idx->SetBody(s.Body);
    idx->SetDescription(s.Description);
    return aObjs.AddObj(std::move(idx));
}

// A view with named columns (each a TFldData owned by the view).
inline TViwData* ViewWith(TObjs& aObjs, const std::string& aName, const std::vector<std::string>& aColumns,
                          const std::string& aBody) {
    TViwData* viw = View(aObjs, aName, aBody);
    for (const std::string& c : aColumns) {
        auto fld = std::make_unique<TFldData>(&aObjs, viw);
        fld->SetObjName(c);
        fld->OwnName = aName;
        viw->Flds.Add(std::move(fld));
    }
    return viw;
}

// A master and a target collection set up as a comparison leaves them for the steps: Firebird 3
// with ODS 12, descriptions written as COMMENT ON, the master generating the target's text.
struct TRelationsPair : TComparePair {
    TRelationsPair() {
        Target.IBServerOptions.IBDatabaseOptions.ODSMajorVersion = 12;
        for (TObjs* objs : {&Master, &Target})
            objs->IBServerOptions.IBCompareOptions.UpdateDescriptionMode = udComment;
        Master.GenTargetDef = true;
    }

    // Twins by key in every list, and columns by name within paired tables and views; then the
    // source definitions and the created flags, as the comparer sets them before its steps.
    void Prepare() {
        const std::vector<TObjList*> masterLists = Master.AllLists();
        const std::vector<TObjList*> targetLists = Target.AllLists();
        for (std::size_t i = 0; i < masterLists.size(); ++i)
            for (TDbObj* m : *masterLists[i])
                if (TDbObj* t = targetLists[i]->Find(m->ObjKeyDef())) {
                    Pair(m, t);
                    PairColumns(m, t);
                }
        Master.SetSourceDefinition();
        Target.SetSourceDefinition();
        InitCreatedFlags();
    }

    // Each statement's text with its comments, as the script shows it.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < Exec.StatementsCount(); ++i) texts.push_back(Exec.Statement(i)->TextStr());
        return texts;
    }

private:
    template <typename T>
    static bool PairColumnsOf(TDbObj* aMaster, TDbObj* aTarget) {
        auto* m = dynamic_cast<T*>(aMaster);
        auto* t = dynamic_cast<T*>(aTarget);
        if (!m || !t) return false;
        for (const auto& column : m->Flds)
            if (TFldData* twin = t->Flds.Find(column.Name); twin && column.Obj) Pair(column.Obj.get(), twin);
        return true;
    }
    static void PairColumns(TDbObj* aMaster, TDbObj* aTarget) {
        if (!PairColumnsOf<TTblData>(aMaster, aTarget)) PairColumnsOf<TViwData>(aMaster, aTarget);
    }
};

// Runs the generated statements on the server in their order, each committed on its own (the
// reconnects of the script are implied: every statement attaches anew).
inline void ExecuteGenerated(const velmora::test::ScratchDatabase& aDb, const TCustomSQLExec& aExec) {
    for (int i = 0; i < aExec.StatementsCount(); ++i) {
        const TStatement* st = aExec.Statement(i);
        if (st->Typ == stComment || st->Typ == stReconnect || st->Typ == stConnect) continue;
        try {
            aDb.Execute(st->TextStr());
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// The rows of a query, each row's trimmed values joined by "|" (NULL as "<null>").
using kindskit::Rows;

}  // namespace qor::testkit
