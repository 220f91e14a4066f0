// Small hand-built collections for the object base and collection tests: a master and a target
// collection linked as in a comparison, one statement list, and builders for the kinds.
#pragma once

#include "qorComp_Fld.h"
#include "qorComp_Gnr.h"
#include "qorComp_Gnt.h"
#include "qorComp_Prc.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorComp_Viw.h"
#include "qorObjs.h"
#include "qorSQLExec.h"
#include "qorStatement.h"

#include <memory>
#include <string>
#include <vector>

namespace qor::testkit {

// A column whose text the tests can read (the column DDL itself is built elsewhere).
class TTestColumn : public TFldData {
public:
    using TFldData::TFldData;
    std::string CreateDef() override { return "ALTER TABLE " + QuoteIdent(OwnName) + " ADD " + QuoteIdent(ObjName()) + " INTEGER"; }
};

// A parameter with a type text, for the procedure texts.
class TTestParam : public TFldData {
public:
    using TFldData::TFldData;
    std::string Def() override { return QuoteIdent(ObjName()) + " INTEGER"; }
};

inline void ConfigureFirebird(TObjs& aObjs, TCustomSQLExec* aExec) {
    aObjs.SetDatabaseType(dbInterBase);
    aObjs.SetSQLExec(aExec);
    aObjs.IBServerOptions.SQLServerVersion = st_Firebird_30;
    aObjs.IBServerOptions.SQLDialect = 3;
}

template <typename T>
T* File(TObjs& aObjs, const std::string& aName) {
    auto obj = std::make_unique<T>(&aObjs);
    obj->SetObjName(aName);
    return aObjs.AddObj(std::move(obj));
}

inline TTblData* Table(TObjs& aObjs, const std::string& aName, const std::vector<std::string>& aColumns) {
    auto tbl = std::make_unique<TTblData>(&aObjs);
    tbl->SetObjName(aName);
    for (const std::string& column : aColumns) {
        auto fld = std::make_unique<TTestColumn>(&aObjs, tbl.get());
        fld->SetObjName(column);
        fld->OwnName = aName;
        tbl->Flds.Add(std::move(fld));
    }
    return aObjs.AddObj(std::move(tbl));
}

inline TViwData* View(TObjs& aObjs, const std::string& aName, const std::string& aBody) {
    TViwData* viw = File<TViwData>(aObjs, aName);
    viw->SetBody(aBody);
    return viw;
}

inline TPrcData* Procedure(TObjs& aObjs, const std::string& aName, const std::string& aBody, bool aWithOutput = false) {
    TPrcData* prc = File<TPrcData>(aObjs, aName);
    prc->SetBody(aBody);
    if (aWithOutput) {
        auto out = std::make_unique<TTestParam>(&aObjs, prc);
        out->SetObjName("R");
        out->OwnName = aName;
        prc->Returns.Add(std::move(out));
    }
    return prc;
}

inline void Pair(TDbObj* aMaster, TDbObj* aTarget) {
    aMaster->SetRefObj(aTarget);
    aTarget->SetRefObj(aMaster);
}

// A master and a target collection linked both ways, writing into one statement list.
struct TComparePair {
    TObjs Master;
    TObjs Target;
    TSQLExec Exec;

    TComparePair() {
        ConfigureFirebird(Master, &Exec);
        ConfigureFirebird(Target, &Exec);
        Master.SetCompareRole(crMasterRole);
        Target.SetCompareRole(crTargetRole);
        Master.SetLinkedObjs(&Target);
        Target.SetLinkedObjs(&Master);
    }

    // Created flags as the comparison sets them: a master object exists when it has a twin.
    void InitCreatedFlags() {
        for (TObjList* list : Master.AllLists())
            for (TDbObj* obj : *list) obj->SetObjCreated(obj->RefObj() != nullptr);
        for (TObjList* list : Target.AllLists())
            for (TDbObj* obj : *list) obj->SetObjCreated(true);
    }

    // Each statement as "<operation> <name>", comments left out.
    std::vector<std::string> Steps() const {
        static const char* const ops[] = {"unknown", "create", "alter", "drop", "empty", "restore", "create-empty", "empty-drop"};
        std::vector<std::string> steps;
        for (int i = 0; i < Exec.StatementsCount(); ++i) {
            const TStatement* st = Exec.Statement(i);
            if (st->Typ == stComment) continue;
            const int op = static_cast<int>(st->Operation);
            steps.push_back(std::string(op < 8 ? ops[op] : "other") + " " + st->ObjName);
        }
        return steps;
    }

    std::string TextOf(int aIndex) const { return Exec.Statement(aIndex)->TextStr(); }
};

}  // namespace qor::testkit
