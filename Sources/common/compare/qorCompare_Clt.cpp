// The collation steps: missing collations are created at the start of the script (columns and
// domains may name them), changed ones dropped and created again, superfluous ones dropped near
// the end. Collations are matched by name.
#include "qorCompareSteps.h"

#include "qorComp_Clt.h"
#include "qorComp_Dmn.h"
#include "qorComp_Fld.h"
#include "qorComp_Tbl.h"
#include "qorCompareGroup.h"
#include "qorDescriptionDef.h"
#include "qorDBComparer.h"
#include "qorObjs.h"
#include "qorSQLExec.h"

#include <utility>
#include <vector>

namespace qor {

namespace {

bool Ready(TDBComparer& aComparer) { return aComparer.MObjs() && aComparer.TObjs(); }

void AddStatement(TDBComparer& aComparer, const std::string& aText, const std::string& aDomain, TDbOperation aOperation) {
    aComparer.SQLExec()->Add(aText, stStatement, aDomain, dboDomain, aOperation, {});
}

// Drops the target's collation aOld and creates aNew in its place. The server drops no
// collation that a domain or a column uses, and changes the collation of neither: the domains
// are dropped while their columns stand on scratch domains, and created again after; a column
// stands on a scratch domain without collation meanwhile, and takes the collation back from a
// scratch domain that has it (a column moved from a domain to its plain type keeps the domain's
// collation).
void ChangeCollation(TDBComparer& aComparer, TCltData& aNew, TDbObj& aOld) {
    const std::string name = aOld.ObjName();
    std::vector<std::pair<TDmnData*, TDomainStandIn>> domains;
    int nextStandIn = 0;
    for (TDmnData* dmn : aComparer.TObjs()->Dmn.As<TDmnData>())
        if (dmn->Data()->Collation == name)
            domains.emplace_back(dmn, DropDomainUnderItsColumns(aComparer, *dmn, nextStandIn));
    std::vector<TFldData*> columns;
    for (TTblData* tbl : aComparer.TObjs()->Tbl.As<TTblData>())
        for (const TFldList::Item& item : tbl->Flds) {
            TFldData* column = item.Obj.get();
            if (!column || column->Computed() || column->Collation != name) continue;
            if (column->FieldType != iftDomain) {
                columns.push_back(column);
                continue;
            }
            // The server gives a column on a domain a collation of its own only when the column is
            // created: the collation stays in use, and the check shows it.
            const TDmnData* dmn = aComparer.TObjs()->GetDomain(column->DomainName);
            if (dmn && dmn->Data()->Collation != name)
                aComparer.AddWarning("Column " + aComparer.QuoteIdent(column->OwnName) + "(" +
                                         aComparer.QuoteIdent(column->ObjName()) + ") on domain " +
                                         aComparer.QuoteIdent(column->DomainName) + ": its own collation " + name +
                                         " cannot be changed",
                                     nullptr);
        }
    std::vector<std::string> plainNames, collatedNames;
    int nextPlain = 0, nextCollated = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        plainNames.push_back(ScratchDomainName(aComparer, "IBC$PLAIN", nextPlain));
        collatedNames.push_back(ScratchDomainName(aComparer, "IBC$COLLATED", nextCollated));
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        AddStatement(aComparer, "CREATE DOMAIN " + plainNames[i] + " AS " + PlainTypeWithCharSet(*columns[i]),
                     plainNames[i], odbCreate);
        DropKeysOf(aComparer, *columns[i]);
        AlterColumnType(aComparer, *columns[i], plainNames[i]);
    }
    aOld.DropDependDef();
    aNew.SetObjCreated(false);
    aNew.CreateDependDef();
    for (const auto& [dmn, standIn] : domains) CreateDomainUnderItsColumns(aComparer, *dmn, standIn);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string plain = PlainTypeWithCharSet(*columns[i]);
        AddStatement(aComparer,
                     "CREATE DOMAIN " + collatedNames[i] + " AS " + plain + " COLLATE " + aComparer.QuoteIdent(name),
                     collatedNames[i], odbCreate);
        AlterColumnType(aComparer, *columns[i], collatedNames[i]);
        AlterColumnType(aComparer, *columns[i], plain);
        AddStatement(aComparer, "DROP DOMAIN " + plainNames[i], plainNames[i], odbDrop);
        AddStatement(aComparer, "DROP DOMAIN " + collatedNames[i], collatedNames[i], odbDrop);
    }
}

}  // namespace

void CreateCollations(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    TCompareGroup group(aComparer.SQLExec(), "/* Create Collation... */");
    const TObjList& target = aComparer.TObjs()->Clt;
    for (TCltData* clt : aComparer.MObjs()->Clt.As<TCltData>()) {
        if (clt->CompExclude || target.Contains(clt->ObjName())) continue;
        group.Enter();
        clt->CreateDependDef();
        if (aComparer.CompareObjects.Contains(coDescription) && !clt->Description().empty())
            AddDescription(aComparer.SQLExec(), clt);
    }
    group.Close();
}

void AlterCollations(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    TCompareGroup group(aComparer.SQLExec(), "/* Alter Collation... */");
    const TObjList& target = aComparer.TObjs()->Clt;
    for (TCltData* clt : aComparer.MObjs()->Clt.As<TCltData>()) {
        TDbObj* twin = clt->CompExclude ? nullptr : target.Find(clt->ObjName());
        if (!twin) continue;
        const bool changed = twin->Def() != clt->Def();
        if (changed) {
            group.Enter();
            ChangeCollation(aComparer, *clt, *twin);
        }
        // A collation created again has no comment; one kept may have another.
        if (aComparer.CompareObjects.Contains(coDescription) &&
            clt->Description() != (changed ? std::string() : twin->Description())) {
            group.Enter();
            AddDescription(aComparer.SQLExec(), clt);
        }
    }
    group.Close();
}

void DropCollations(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    TCompareGroup group(aComparer.SQLExec(), "/* Drop Collation... */");
    const TObjList& master = aComparer.MObjs()->Clt;
    for (TCltData* clt : aComparer.TObjs()->Clt.As<TCltData>()) {
        if (clt->CompExclude || !clt->ObjCreated() || master.Contains(clt->ObjName())) continue;
        group.Enter();
        clt->DropDependDef();
    }
    group.Close();
}

}  // namespace qor
