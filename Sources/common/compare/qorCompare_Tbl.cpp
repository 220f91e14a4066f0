// The table steps: mark what both databases have, create missing tables and columns, bring
// changed columns to the master's definition, drop what the master lacks and rewrite the column
// order.
#include "qorComp_Dmn.h"
#include "qorComp_Tbl.h"
#include "qorCompareSteps.h"
#include "qorComponent.h"
#include "qorDBComparer.h"
#include "qorDescriptionDef.h"
#include "qorFieldConversion.h"
#include "qorKeywords.h"
#include "qorObjs.h"
#include "qorSQLExec.h"
#include "qorUtils.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace qor {

namespace {

std::vector<TTblData*> Tables(qor::TObjs* aObjs) { return aObjs->Tbl.As<TTblData>(); }

TTblData* Twin(TTblData* aTable) { return dynamic_cast<TTblData*>(aTable->RefObj()); }

bool DescribesObjects(TDBComparer& aComparer) { return aComparer.CompareObjects.Contains(coDescription); }

// The descriptions of a table and of each of its columns that has one.
void AddTableDescriptions(TDBComparer& aComparer, TTblData* aTable) {
    if (!DescribesObjects(aComparer)) return;
    TCustomSQLExec* exec = aComparer.SQLExec();
    if (!aTable->Description().empty()) AddDescription(exec, aTable);
    for (const auto& item : aTable->Flds)
        if (item.Obj && !item.Obj->Description().empty()) AddDescription(exec, item.Obj.get());
}

// Creates the table without its computed columns, then adds those whose dependencies exist.
void CreateWithComputedAfter(TTblData* aTable) {
    aTable->SetSkipComputedDef(true);
    aTable->CreateDependDef();
    aTable->SetSkipComputedDef(false);
    aTable->CreateDependDef();
}

// A table that turns into a global temporary table or back, changes what a commit does to its
// rows, or reads another external file (or turns external or back) cannot be altered.
bool NeedsReCreate(const TTblData& aMaster, const TTblData& aTarget) {
    return aMaster.GlobalTemporary != aTarget.GlobalTemporary || aMaster.TblOnCommit != aTarget.TblOnCommit ||
           aMaster.ExternalFile != aTarget.ExternalFile;
}

// Such a table is dropped and created anew, and its rows are lost.
void ReCreateTable(TDBComparer& aComparer, TTblData* aMaster, TTblData* aTarget) {
    TCustomSQLExec* exec = aComparer.SQLExec();
    exec->AddComment(aMaster->GenComment("Re-create Table..."));
    const int dropAt = exec->StatementsCount();
    aTarget->DropForReCreate();
    TStatement* drop = nullptr;
    for (int i = dropAt; i < exec->StatementsCount(); ++i)
        if (TStatement* st = exec->Statement(i); st->ObjType == dboTable && st->Operation == odbDrop) drop = st;
    aComparer.AddWarning("Table " + aComparer.QuoteIdent(aMaster->ObjName()) + ": re-created, its rows are not kept",
                         drop);
    CreateWithComputedAfter(aMaster);
    AddTableDescriptions(aComparer, aMaster);
    // The new table is the master's: its columns need no further comparison.
    aMaster->Exists = false;
}

// Computed columns of the target dropped for a change of a column they use are created again
// from the master's definition.
void RestoreDroppedComputedFields(TTblData* aMaster, TTblData* aTarget) {
    bool any = false;
    for (const auto& item : aMaster->Flds) {
        TFldData* f = item.Obj.get();
        const TFldData* g = aTarget->Flds.Find(item.Name);
        if (!f || !g || !f->Computed() || g->ObjCreated()) continue;
        f->SetObjCreated(false);
        any = true;
    }
    if (any) aMaster->CreateComputedFields();
}

// A new NOT NULL column without a default (its own or its domain's): the server refuses it
// while the table has rows. With a default the existing rows take the default.
bool NeedsValueForExistingRows(TFldData* aFld) {
    if (aFld->Computed() || aFld->Identity) return false;
    const TDmnData* dmn = aFld->DmnData();
    const bool notNull = !aFld->Nullable || (dmn && !dmn->Data()->Nullable);
    const bool withDefault = !aFld->DefValue().empty() || (dmn && !dmn->Data()->DefValue().empty());
    return notNull && !withDefault;
}

// The warning line on the ADD statement written since aFrom.
void WarnOfNotNull(TDBComparer& aComparer, TFldData* aFld, int aFrom) {
    TCustomSQLExec* exec = aComparer.SQLExec();
    for (int i = aFrom; i < exec->StatementsCount(); ++i)
        if (TStatement* st = exec->Statement(i); st->Operation == odbCreate && st->ObjType == dboField)
            aComparer.AddWarning(NotNullWarning("Column " + aFld->OwnName + "(" + aFld->ObjName() + ") ADD NOT NULL"), st);
}

// The columns of the table in the order the script written so far leaves them in the target:
// the target's order, where a dropped column leaves its place and an added one goes last; a
// table the script creates has the master's order for the columns its CREATE TABLE holds.
std::vector<std::string> ColumnOrderSoFar(TCustomSQLExec& aExec, TTblData& aMaster) {
    std::vector<std::string> order;
    if (TTblData* t = Twin(&aMaster)) {
        std::vector<const TFldData*> columns;
        for (const auto& item : t->Flds)
            if (item.Obj) columns.push_back(item.Obj.get());
        std::stable_sort(columns.begin(), columns.end(),
                         [](const TFldData* a, const TFldData* b) { return a->Position < b->Position; });
        for (const TFldData* column : columns) order.push_back(column->ObjName());
    }
    const std::string& table = aMaster.ObjName();
    const auto remove = [&order](const std::string& aName) { std::erase(order, aName); };
    const int count = aExec.StatementsCount();
    for (int i = 0; i < count; ++i) {
        const TStatement& st = *aExec.Statement(i);
        if (st.ObjType == dboTable && CatalogueName(st.ObjName) == table) {
            if (st.Operation != odbDrop && st.Operation != odbCreate) continue;
            order.clear();
            if (st.Operation == odbDrop) continue;
            // The columns added after the CREATE TABLE are not in it.
            std::vector<std::string> later;
            for (int j = i + 1; j < count; ++j)
                if (const TStatement& next = *aExec.Statement(j);
                    next.ObjType == dboField && next.Operation == odbCreate && next.OwnName == table)
                    later.push_back(CatalogueName(next.ObjName));
            for (int k = 0; k < aMaster.Flds.Count(); ++k)
                if (std::find(later.begin(), later.end(), aMaster.Flds.Strings(k)) == later.end())
                    order.push_back(aMaster.Flds.Strings(k));
        } else if (st.ObjType == dboField && st.OwnName == table) {
            const std::string column = CatalogueName(st.ObjName);
            if (st.Operation == odbDrop) {
                remove(column);
            } else if (st.Operation == odbCreate) {
                remove(column);
                order.push_back(column);
            }
        }
    }
    return order;
}

}  // namespace

void MarkExistingTables(TDBComparer& aComparer) {
    for (TTblData* m : Tables(aComparer.MObjs())) {
        TTblData* t = Twin(m);
        if (!t) continue;
        m->Exists = true;
        m->SetObjCreated(true);
        m->Compare = m->Description() == t->Description() && m->SqlSecurity == t->SqlSecurity && !NeedsReCreate(*m, *t);
        for (const auto& item : m->Flds) {
            TFldData* f = item.Obj.get();
            TFldData* g = t->Flds.Find(item.Name);
            if (!f || !g) {
                m->Compare = false;
                continue;
            }
            f->Exists = true;
            f->SetObjCreated(true);
            g->SetObjCreated(true);
            f->PositionTarget = g->Position;
            g->PositionTarget = f->Position;
            if (f->Computed())
                f->Compare = f->TypeDef() == g->TypeDef();  // the declared type, character set and expression
            else if (f->FieldType == iftDomain && g->FieldType == iftDomain)
                f->Compare = f->DomainName == g->DomainName && f->DefaultClause() == g->DefaultClause();
            else
                f->Compare = f->FieldTypeDef() == g->FieldTypeDef() && f->Nullable == g->Nullable &&
                             f->DomainName == g->DomainName && f->DefaultClause() == g->DefaultClause();
            if (!f->Compare) m->Compare = false;
        }
    }
}

void CreateTables(TDBComparer& aComparer) {
    bool any = false;
    for (TTblData* m : Tables(aComparer.MObjs())) {
        if (m->CompExclude || m->ObjCreated()) continue;
        if (!any) aComparer.SQLExec()->AddComment(m->GenComment("Create Table..."));
        any = true;
        CreateWithComputedAfter(m);
        AddTableDescriptions(aComparer, m);
    }
    if (any) aComparer.SQLExec()->AddComment("\r\n");
}

void CreateTableFields(TDBComparer& aComparer) {
    // First the plain columns of the existing tables, then every column still missing.
    for (const bool skipComputed : {true, false}) {
        for (TTblData* m : Tables(aComparer.MObjs())) {
            if (m->CompExclude || (skipComputed && !m->RefObj())) continue;
            m->SetSkipComputedDef(skipComputed);
            for (const auto& item : m->Flds) {
                TFldData* f = item.Obj.get();
                if (!f || f->CompExclude || f->ObjCreated() || (skipComputed && f->Computed())) continue;
                try {
                    const int before = aComparer.SQLExec()->StatementsCount();
                    f->CreateDependDef();
                    m->SetUpdateFieldPosition(true);
                    if (m->RefObj() && NeedsValueForExistingRows(f))
                        WarnOfNotNull(aComparer, f, before);
                } catch (const std::exception& e) {
                    ShowMessage("Create field: " + f->OwnName + "/" + f->ObjName() + ": " + e.what());
                }
            }
            m->SetSkipComputedDef(false);
        }
    }
}

void AlterTables(TDBComparer& aComparer) {
    for (TTblData* m : Tables(aComparer.MObjs())) {
        TTblData* t = Twin(m);
        if (!t || !m->Exists || m->Compare || m->CompExclude) continue;
        if (m->Description() != t->Description() && DescribesObjects(aComparer))
            AddDescription(aComparer.SQLExec(), m);
        if (NeedsReCreate(*m, *t)) ReCreateTable(aComparer, m, t);
        else if (m->SqlSecurity != t->SqlSecurity && aComparer.TargetOptions().SQLServerVersion == st_Firebird_40)
            aComparer.SQLExec()->Add("ALTER TABLE " + m->ObjFullName() +
                                         (m->SqlSecurity.empty() ? std::string(" DROP SQL SECURITY")
                                                                 : " ALTER SQL SECURITY " + m->SqlSecurity),
                                     stStatement, m->ObjName(), dboTable, odbAlter);
    }
    AlterTableFields(aComparer);
    CheckFieldPositions(aComparer);
}

void AlterTableFields(TDBComparer& aComparer) {
    const bool interBase = aComparer.TObjs()->DatabaseType() == dbInterBase;
    bool changed = false;
    for (TTblData* m : Tables(aComparer.MObjs())) {
        TTblData* t = Twin(m);
        if (!t || !m->Exists || m->CompExclude) continue;
        for (const auto& item : m->Flds) {
            TFldData* f = item.Obj.get();
            TFldData* g = t->Flds.Find(item.Name);
            if (!f || !g) continue;
            if (interBase && f->Def() != g->Def()) AlterField(aComparer, m, f, g, changed);
            if (f->Description() != g->Description() && DescribesObjects(aComparer))
                AddDescription(aComparer.SQLExec(), f);
        }
        RestoreDroppedComputedFields(m, t);
    }
    if (changed) aComparer.SQLExec()->AddComment("\r\n");
}

void CheckFieldPositions(TDBComparer& aComparer) {
    for (TTblData* m : Tables(aComparer.MObjs())) {
        TTblData* t = Twin(m);
        if (!t || !m->Exists || m->Flds.Count() != t->Flds.Count()) continue;
        bool allFound = true;
        bool moved = false;
        for (const auto& item : m->Flds) {
            const TFldData* g = t->Flds.Find(item.Name);
            if (!g || !item.Obj) {
                allFound = false;
                break;
            }
            if (item.Obj->Position != g->Position) moved = true;
        }
        if (allFound && moved) m->SetUpdateFieldPosition(true);
    }
}

void DropTableFieldsAndTables(TDBComparer& aComparer) {
    TCustomSQLExec* exec = aComparer.SQLExec();
    bool any = false;
    for (TTblData* t : Tables(aComparer.TObjs())) {
        TTblData* m = Twin(t);
        if (t->CompExclude || !m) continue;
        for (const auto& item : t->Flds) {
            TFldData* g = item.Obj.get();
            if (!g || !g->ObjCreated() || m->Flds.Find(item.Name)) continue;
            if (!any) exec->AddComment(g->GenComment("Drop table-fields..."));
            any = true;
            g->DropDependDef();
            m->SetUpdateFieldPosition(true);
        }
        RestoreDroppedComputedFields(m, t);
    }
    if (any) exec->AddComment("\r\n");

    any = false;
    for (TTblData* t : Tables(aComparer.TObjs())) {
        if (t->CompExclude || t->RefObj() || !t->ObjCreated()) continue;
        if (!any) {
            exec->AddReConnect();
            exec->AddComment(t->GenComment("Drop tables..."));
        }
        any = true;
        t->DropDependDef();
    }
    if (any) exec->AddComment("\r\n");
}

void UpdateFieldPositions(TDBComparer& aComparer) {
    if (aComparer.TObjs()->DatabaseType() != dbInterBase || !aComparer.IBCompareOptions().UpdateFieldPosition) return;
    const TIBSQLServerVersionType version = aComparer.TargetOptions().SQLServerVersion;
    const bool old = version == st_InterBase_4x || version == st_InterBase_5x;
    for (TTblData* m : Tables(aComparer.MObjs())) {
        if (m->CompExclude || !m->UpdateFieldPosition()) continue;
        const std::string table = m->ObjName();
        // Only a column that is not where the master has it moves; each move shifts the others.
        std::vector<std::string> order = ColumnOrderSoFar(*aComparer.SQLExec(), *m);
        for (int i = 0; i < m->Flds.Count(); ++i) {
            const std::string& column = m->Flds.Strings(i);
            const auto at = static_cast<std::size_t>(i);
            if (at < order.size() && order[at] == column) continue;
            std::erase(order, column);
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(std::min(at, order.size())), column);
            const std::string position = std::to_string(i + 1);
            const std::string text = old ? "UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_POSITION = " + position +
                                               "\r\n WHERE RDB$RELATION_NAME = " + qorQuotedStr(table, dbInterBase) +
                                               " AND RDB$FIELD_NAME = " + qorQuotedStr(column, dbInterBase)
                                         : "ALTER TABLE " + aComparer.QuoteIdent(table) + " ALTER COLUMN " +
                                               aComparer.QuoteIdent(column) + " POSITION " + position;
            aComparer.SQLExec()->Add(text, stStatement, column, dboField, odbAlter, table);
        }
        m->SetUpdateFieldPosition(false);
    }
}

}  // namespace qor
