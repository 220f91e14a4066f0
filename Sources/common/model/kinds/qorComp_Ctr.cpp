/*
 * Constraint objects of the model: maps a constraint's type onto its object kind, writes its ALTER
 * TABLE ADD and DROP CONSTRAINT text, and orders drops and creates around its dependencies.
 * ConstraintDef builds the clause from Flds, RefFlds, the referenced table, the referential
 * actions and the supporting index. Def and GetCaption reuse that text, so an unnamed constraint
 * is captioned and keyed by it. Before a primary or unique key is dropped, the foreign keys that
 * reference it are dropped. Before a constraint is created, the tables and table columns it uses
 * are created.
 */
#include "qorComp_Ctr.h"

#include "qorComp_Tbl.h"
#include "qorObjs.h"
#include "qorSQLExec.h"
#include "qorUtils.h"

namespace qor {

// udaNoAction yields an empty string, so callers test for it before writing ON UPDATE or ON
// DELETE.
const char* qorUDActionWord(TUDAction aAction) {
    switch (aAction) {
        case udaRestrict: return "RESTRICT";
        case udaCascade: return "CASCADE";
        case udaDefault: return "SET DEFAULT";
        case udaNull: return "SET NULL";
        case udaExplicitNoAction: return "NO ACTION";
        case udaNoAction: break;
    }
    return "";
}

TCtrData::TCtrData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    // The type first, the kind afterwards: a new constraint is a foreign key of kind dboConstraint.
    SetCtType(ctFKey);
    SetObjType(dboConstraint);
}

void TCtrData::SetCtType(TConstraintType aValue) {
    fCtType = aValue;
    switch (aValue) {
        case ctPKey: SetObjType(dboPKey); break;
        case ctUnique: SetObjType(dboUnique); break;
        case ctFKey: SetObjType(dboFKey); break;
        case ctCheck: SetObjType(dboCheck); break;
        case ctDefault: SetObjType(dboDefault); break;
        case ctReferences: SetObjType(dboReferences); break;
        case ctKey:
        case ctNotNull: break;
    }
}

std::string TCtrData::GetCaption() {
    if (!ObjName().empty()) return ObjName();
    if (!SysName.empty()) return SysName;
    // With neither name set, the caption is the full ALTER TABLE ... ADD text from Def.
    return Def();
}

std::string TCtrData::GetObjKeyDef() {
    if (!ObjName().empty()) return ObjName();
    // Keyed by the unquoted text, so that two unnamed constraints pair whatever the quoting rules.
    return UnquotedDef();
}

std::string TCtrData::SeqOf(const TDbObj& aQuoter, const TFldList& aFlds) {
    std::string text;
    // An empty list gives an empty string. Columns A, B give the quoted A, then ", ", then the
    // quoted B, each quoted by aQuoter's rules.
    for (const auto& fld : aFlds) text += (text.empty() ? "" : ", ") + aQuoter.QuoteIdent(fld.Name);
    return text;
}

std::string TCtrData::FieldsSeq() const { return SeqOf(*this, Flds); }

std::string TCtrData::RefFldsSeq() const { return SeqOf(*this, RefFlds); }

std::string TCtrData::UsingIndexDef() const {
    if (UsingIndex.empty()) return {};
    // The line break puts USING INDEX on its own line after the key clause.
    return std::string("\r\n") + (UsingDescIndex ? "USING DESC INDEX " : "USING INDEX ") + QuoteIdent(UsingIndex);
}

std::string TCtrData::ConstraintDef(bool aForField) {
    (void)aForField;
    std::string text;
    // An unnamed constraint is written without the CONSTRAINT prefix.
    if (!ObjName().empty()) text = "CONSTRAINT " + QuoteIdent(ObjName()) + " ";
    switch (fCtType) {
        case ctFKey: {
            text += "FOREIGN KEY (" + FieldsSeq() + ") REFERENCES " + QuoteIdent(fRefTblName);
            // The referenced column list is left out when RefFlds is empty, which References
            // treats as pointing at the primary key.
            if (const std::string refSeq = RefFldsSeq(); !refSeq.empty()) text += " (" + refSeq + ")";
            // A target of on-disk structure 8 or older knows no referential actions.
            const int ods = Objs() ? Objs()->ODSMajorVersionOfTarget() : 0;
            // A result of 0, which is also what a missing object collection gives, writes the
            // actions as well.
            if (ods == 0 || ods > 8) {
                if (OnUpdate != udaNoAction) text += std::string(" ON UPDATE ") + qorUDActionWord(OnUpdate);
                if (OnDelete != udaNoAction) text += std::string(" ON DELETE ") + qorUDActionWord(OnDelete);
            }
            text += UsingIndexDef();
            break;
        }
        case ctCheck:
            // The stored source as typed, where it can stand in a statement (no line comment).
            if (UsableSource(CheckSource, "CHECK"))
                text += CheckSource;
            else
                text += "CHECK" + Body();
            break;
        case ctPKey: text += "PRIMARY KEY (" + FieldsSeq() + ")" + UsingIndexDef(); break;
        case ctUnique: text += "UNIQUE (" + FieldsSeq() + ")" + UsingIndexDef(); break;
        // These types produce only the optional CONSTRAINT prefix.
        case ctKey:
        case ctDefault:
        case ctNotNull:
        case ctReferences: break;
    }
    return text;
}

// For example, a primary key PK_T on column ID of table T gives ALTER TABLE T ADD CONSTRAINT PK_T
// PRIMARY KEY (ID), with identifiers quoted as QuoteIdent decides.
std::string TCtrData::Def() { return "ALTER TABLE " + QuoteIdent(fTblName) + " ADD " + ConstraintDef(false); }

std::string TCtrData::DropDef() {
    // An unnamed constraint's catalogue name in SysName is enough to drop it by name.
    const std::string& name = ObjName().empty() ? SysName : ObjName();
    if (!name.empty()) return "ALTER TABLE " + QuoteIdent(fTblName) + " DROP CONSTRAINT " + QuoteIdent(name);
    // Without any name there is no DROP CONSTRAINT to write.
    std::string text = GenComment("drop constraint: " + Def()) + "\r\n";
    // An unnamed primary key is removed by deleting its row from the relation-constraints system
    // table, with the table name quoted by InterBase rules. Other unnamed types get only the
    // comment.
    if (fCtType == ctPKey)
        text += "Delete from Rdb$Relation_Constraints\r\nwhere Rdb$Relation_Name = " + qorQuotedStr(fTblName, dbInterBase) +
                "\r\nand Rdb$Constraint_Type = 'PRIMARY KEY'";
    return text;
}

bool TCtrData::References(const TCtrData& aKey) const {
    if (fCtType != ctFKey || fRefTblName != aKey.TblName()) return false;
    // With no referenced columns named, only a primary key of the referenced table matches.
    if (RefFlds.Empty()) return aKey.ctType() == ctPKey;
    if (RefFlds.Count() != aKey.Flds.Count()) return false;
    // Columns must match in the same order, so a key on (A, B) is not referenced by (B, A).
    for (int i = 0; i < RefFlds.Count(); ++i)
        if (RefFlds.Strings(i) != aKey.Flds.Strings(i)) return false;
    return true;
}

void TCtrData::DoBeforeDrop() {
    if (fCtType != ctPKey && fCtType != ctUnique) return;
    if (DatabaseType() == dbInterBase)
        if (TCustomSQLExec* exec = SQLExec()) exec->AddReConnect();
    // Foreign keys recorded as users of this key are dropped first, before the search by reference
    // below.
    for (int i = 0; i < UseIn().Count(); ++i) {
        auto* fkey = dynamic_cast<TCtrData*>(UseIn().Items(i)->Obj);
        if (fkey && fkey->ctType() == ctFKey) fkey->DropDependDef();
    }
    // The catalogue links a foreign key to tables and columns only: the keys that reference this
    // one are found by what they reference, since the server refuses to drop a referenced key.
    if (TCustomObjs* objs = Objs())
        for (TDbObj* obj : objs->Ctr)
            if (auto* fkey = static_cast<TCtrData*>(obj); fkey->References(*this)) fkey->DropDependDef();
}

void TCtrData::DoBeforeCreate() {
    for (int i = 0; i < UseOf().Count(); ++i) {
        TDbObj* used = UseOf().Items(i)->Obj;
        const auto* fld = dynamic_cast<const TFldData*>(used);
        // Only used tables, and columns whose owner is a table, are created here; other used
        // objects are left alone.
        if (dynamic_cast<TTblData*>(used) || (fld && dynamic_cast<const TTblData*>(fld->OwnObj))) used->CreateDependDef();
    }
}

}  // namespace qor
