// The domain steps: create the master's new domains, bring changed ones to the master's
// definition, drop the target's superfluous ones (re-creating the views that had to go).
#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Tbl.h"
#include "qorComp_Viw.h"
#include "qorCompareSteps.h"
#include "qorDBComparer.h"
#include "qorDescriptionDef.h"
#include "qorFieldConversion.h"
#include "qorObjs.h"
#include "qorSQLExec.h"
#include "qorUtils.h"

namespace qor {

namespace {

// Quotes a value as an InterBase string literal; every catalogue UPDATE below compares
// RDB$FIELD_NAME against the master's name passed through it.
std::string Q(const std::string& aText) { return qorQuotedStr(aText, dbInterBase); }

// The string types for which Run treats a difference in CharLength alone, with the same type on
// both sides, as a length-only change.
bool IsStringType(TDBFieldType aType) { return aType == iftVarchar || aType == iftChar || aType == iftCstring; }
// The date/time group: on servers with fOld, CatalogueTypeConversion rewrites the stored type code
// when both sides fall in it.
bool IsDateTimeType(TDBFieldType aType) { return aType == iftDate || aType == iftTime || aType == iftTimeStamp; }
// The scaled group: CatalogueTypeConversion writes scale and precision straight into the catalogue
// when both sides fall in it.
bool IsScaledType(TDBFieldType aType) { return aType == iftNumeric || aType == iftDecimal; }

// One domain pair being compared: the statements and warning lines it adds.
class TDomainChange {
public:
    // Caches both sides' field data and the master's name, plain and quoted, so every statement
    // and warning names the domain the same way; fOld marks InterBase 4.x and 5.x, and
    // fSysWritable compares the version by enumeration order.
    TDomainChange(TDBComparer& aComparer, TDmnData* aMaster, TDmnData* aTarget)
        : fCmp(aComparer), M(aMaster), T(aTarget), mf(aMaster->Data()), tf(aTarget->Data()), N(aMaster->ObjName()),
          QN(aComparer.QuoteIdent(aMaster->ObjName())), fVersion(aComparer.TargetOptions().SQLServerVersion),
          fOld(fVersion == st_InterBase_4x || fVersion == st_InterBase_5x),
          fCharsetCompare(aComparer.IBCompareOptions().FldCharsetCompare),
          // Before Firebird 3 the system tables may be written; later servers keep them read-only.
          fSysWritable(fVersion < st_Firebird_30) {}

    void Run();

private:
    // Every statement is registered as an alter of domain N, the master's cached name, whatever
    // name M carries at that moment.
    TStatement* Add(const std::string& aText) {
        return fCmp.SQLExec()->Add(aText, stStatement, N, dboDomain, odbAlter, {});
    }
    // Returns the comment statement so that a warning can be attached to it, as Refuse does.
    TStatement* Comment(const std::string& aText) { return fCmp.SQLExec()->AddComment(M->GenComment(aText)); }
    void Warn(const std::string& aText, TStatement* aStatement) { fCmp.AddWarning(aText, aStatement); }
    // A change this target cannot take: the reason in the script, the warning line with it.
    void Refuse(const std::string& aComment, const std::string& aWarning) { Warn(aWarning, Comment(aComment)); }
    // Names the target's full type definition and the master's field type text, in the order
    // "target -> master".
    std::string TypeWarning() { return "Domain " + QN + ": DataType conversion " + T->TypeDef() + " -> " + mf->FieldTypeDef(); }

    // Character sets count as a type difference only when the options ask for them to be compared.
    bool TypeDiffers() {
        return mf->FieldTypeDef() != tf->FieldTypeDef() || (fCharsetCompare && mf->CharSet != tf->CharSet);
    }
    bool CollationDiffers() const { return fCharsetCompare && mf->Collation != tf->Collation; }

    // Whether the domain must be dropped and created again: the server changes neither the
    // collation of a domain nor the type of one with a collation without losing it.
    bool NeedsRecreation();
    void Recreate();
    void CatalogueTypeConversion();
    void AlterType();
    void LengthUpdate();
    void CharsetUpdate();
    void CollationUpdate();
    void BlobParameters();
    void CheckAlter();
    void ScratchDomainUpdate(const std::string& aUpdate, const std::string& aWarning);
    void DefaultAlter();
    void Nullability();

    TDBComparer& fCmp;
    TDmnData* M;
    TDmnData* T;
    TFldData* mf;
    TFldData* tf;
    const std::string N;
    const std::string QN;
    const TIBSQLServerVersionType fVersion;
    const bool fOld;
    const bool fCharsetCompare;
    const bool fSysWritable;
    bool fCollationWarned = false;  // the type change has warned that the collation goes
};

// Returns true only on a Firebird 3 or later target when both sides are character types, the
// master names a collation and the default character sets agree; a change of character set is left
// to the in-place steps.
bool TDomainChange::NeedsRecreation() {
    // Before Firebird 3 the catalogue takes the collation; older servers have their own way.
    if (fOld || fSysWritable || mf->Collation.empty() || !mf->IsCharType() || !tf->IsCharType()) return false;
    if (mf->DefaultCharSet() != tf->DefaultCharSet()) return false;
    if (CollationDiffers()) return true;
    // ALTER DOMAIN ... TYPE takes no collation: the set's default would take the place of the domain's.
    const bool typeChanges = TypeDiffers() || mf->CharLength != tf->CharLength;
    // Recreation covers only a type change that AlterType would not refuse and that does not
    // shorten the string. For example, VARCHAR(10) to VARCHAR(20), both with the same collation,
    // on Firebird 3 recreates the domain when CompareDataTypes gives at least zero.
    return typeChanges && CompareDataTypes(mf, tf) >= 0 && mf->CharLength >= tf->CharLength;
}

void TDomainChange::Recreate() {
    // The warning names the collation when collations differ, otherwise the type conversion, and
    // hangs on the comment that explains the recreation.
    Warn(CollationDiffers() ? "Domain " + QN + ": Collation difference" : TypeWarning(),
         Comment("Alter Domain: " + QN + " - created again for its collation " + mf->Collation));
    int scratch = 0;
    CreateDomainUnderItsColumns(fCmp, *M, DropDomainUnderItsColumns(fCmp, *T, scratch));
}

void TDomainChange::Run() {
    if (NeedsRecreation()) {
        Recreate();  // with the master's type, collation, check, default and nullability
        return;
    }
    // 1. The type.
    const bool lengthOnly =
        mf->CharLength != tf->CharLength && IsStringType(mf->FieldType) && tf->FieldType == mf->FieldType;
    if (!lengthOnly) {
        // A collation back to the default comes with the type change; another one cannot.
        const bool alterForCollation = !fOld && !fSysWritable && CollationDiffers() && mf->Collation.empty();
        if (TypeDiffers() || alterForCollation) {
            // On InterBase 4.x/5.x the dependants of the target domain are dropped first and the
            // type is written into the catalogue, because these servers get no ALTER DOMAIN ...
            // TYPE here.
            if (fOld) {
                T->DoBeforeDrop();
                CatalogueTypeConversion();
            } else {
                AlterType();
            }
        }
    } else if (fOld || mf->CharLength < tf->CharLength) {
        T->DoBeforeDrop();
        LengthUpdate();  // the server's DDL never shortens a string
    } else {
        AlterType();
    }
    // 2. Character set and collation.
    if (fCharsetCompare) {
        if (mf->CharSet != tf->CharSet) CharsetUpdate();
        if (mf->Collation != tf->Collation) {
            // A writable catalogue takes the collation directly. Otherwise a named collation is
            // refused, unless AlterType has already warned about it; an empty one was handled with
            // the type.
            if (fSysWritable)
                CollationUpdate();
            else if (!mf->Collation.empty() && !fCollationWarned)
                Refuse("Alter Domain: " + QN + " - collation " + mf->Collation + " not supported",
                       "Domain " + QN + ": Collation difference");
        }
    }
    // 3. BLOB parameters.
    if (mf->FieldType == iftBlob && tf->FieldType == iftBlob) BlobParameters();
    // 4. Check.
    if (mf->CheckClause() != tf->CheckClause()) {
        // Old servers get the check through a scratch domain: the compiled source and BLR are
        // copied from IBC$TEMP onto this domain's catalogue row.
        if (fOld) {
            Comment("Alter Domain: " + QN + " - Check(...)");
            ScratchDomainUpdate("Update RDB$Fields set Rdb$Validation_Source =\r\n(Select Rdb$Validation_Source from "
                                "Rdb$Fields where Rdb$Field_Name='IBC$TEMP'),\r\nRdb$Validation_BLR =\r\n(Select "
                                "Rdb$Validation_BLR from Rdb$Fields where Rdb$Field_Name='IBC$TEMP')\r\nwhere "
                                "RDB$FIELD_NAME=" +
                                    Q(N),
                                "Domain " + QN + ": check expression alter");
        } else {
            // Newer servers drop the target's check, if it has one, and add the master's.
            CheckAlter();
        }
    }
    // 5. Default.
    if (mf->DefaultClause() != tf->DefaultClause()) {
        // Old servers copy the default's source and stored value from the scratch domain, as for
        // the check.
        if (fOld)
            ScratchDomainUpdate("Update RDB$Fields set Rdb$Default_Source =\r\n(Select Rdb$Default_Source from "
                                "Rdb$Fields where Rdb$Field_Name='IBC$TEMP'),\r\nRdb$Default_Value =\r\n(Select "
                                "Rdb$Default_Value from Rdb$Fields where Rdb$Field_Name='IBC$TEMP')\r\nwhere "
                                "RDB$FIELD_NAME=" +
                                    Q(N),
                                "Domain " + QN + ": Default-value alter");
        else
            DefaultAlter();
    }
    // 6. Nullability.
    if (mf->Nullable != tf->Nullable) Nullability();
}

// Only servers with fOld reach this: each branch writes catalogue columns in place of DDL.
void TDomainChange::CatalogueTypeConversion() {
    // Needs dialect 3 on the target. The type code is chosen by the master's type: iftDate gives
    // 12, iftTime gives 13 and anything else gives 35.
    if (IsDateTimeType(mf->FieldType) && IsDateTimeType(tf->FieldType) && fCmp.TargetOptions().SQLDialect == 3) {
        const std::string code = mf->FieldType == iftDate ? "12" : mf->FieldType == iftTime ? "13" : "35";
        Warn("Domain " + QN + ": Date/Time/TimeStamp conversion",
             Add("UPDATE RDB$FIELDS SET RDB$FIELD_TYPE=" + code + "\r\n  WHERE RDB$FIELD_NAME = " + Q(N)));
    } else if (IsScaledType(mf->FieldType) && IsScaledType(tf->FieldType) &&
               (mf->Scale != tf->Scale || mf->Precision != tf->Precision)) {
        // The scale is stored negated; a master scale of 2 writes RDB$FIELD_SCALE = -2.
        if (mf->Scale != tf->Scale) {
            Comment("Alter Domain: " + QN + " - scale conversion");
            Warn("Domain " + QN + ": Scale conversion",
                 Add("UPDATE RDB$FIELDS SET RDB$FIELD_SCALE = " + std::to_string(-mf->Scale) +
                     "\r\n  WHERE RDB$FIELD_NAME = " + Q(N)));
        }
        if (mf->Precision != tf->Precision) {
            Comment("Alter Domain: " + QN + " - precision conversion");
            Warn("Domain " + QN + ": Precision conversion",
                 Add("UPDATE RDB$FIELDS SET RDB$FIELD_PRECISION = " + std::to_string(mf->Precision) +
                     "\r\n  WHERE RDB$FIELD_NAME = " + Q(N)));
        }
    } else if (mf->FieldTypeDef() != tf->FieldTypeDef()) {
        Refuse("Alter Domain: " + QN + " - DataType conversion not supported: " + tf->FieldTypeDef() + " -> " +
                   mf->FieldTypeDef(),
               TypeWarning());
    }
}

void TDomainChange::AlterType() {
    // BLOB-to-BLOB differences belong to BlobParameters, so nothing is altered here.
    if (mf->FieldType == iftBlob && tf->FieldType == iftBlob) return;
    const bool alterForCollation = !fSysWritable && CollationDiffers() && mf->Collation.empty();
    // A negative CompareDataTypes result means a conversion that may not hold the stored values.
    // It is refused, and fCollationWarned stops Run from adding a second collation warning for the
    // same domain.
    if (TypeDiffers() && CompareDataTypes(mf, tf) < 0) {
        // A type that cannot hold every stored value, or that the server would not take.
        Refuse("WARNING:\r\nCannot perform safe conversion of domain " + QN + " datatype from " + T->TypeDef() +
                   " to " + mf->TypeDef(),
               TypeWarning());
        fCollationWarned = true;
        return;
    }
    // The target's dependants are dropped before any ALTER DOMAIN, even when only the character
    // set or collation steps below follow.
    T->DoBeforeDrop();
    if (TypeDiffers() || alterForCollation) {
        std::string text = "ALTER DOMAIN " + QN + " TYPE " + mf->FieldTypeDef();
        // Without it the server moves the domain to the database's default character set.
        if (mf->IsCharType()) {
            const std::string charSet = mf->DefaultCharSet();
            text += " CHARACTER SET " + (charSet.empty() ? std::string("NONE") : charSet);
        }
        // The type warning is attached to the ALTER statement itself.
        TStatement* st = Add(text);
        Warn(TypeWarning(), st);
        // The type change puts the set's default collation in place of the domain's.
        if (mf->IsCharType() && !mf->Collation.empty()) {
            // With a writable catalogue and the same collation on both sides, the collation is
            // written back after the type change; when collations differ, the update at the end of
            // this method writes it instead.
            if (fSysWritable && fCharsetCompare && mf->Collation == tf->Collation)
                CollationUpdate();
            else if (!fSysWritable) {
                Warn("Domain " + QN + ": Collation difference: " + mf->Collation + " lost by the type change", st);
                fCollationWarned = true;
            }
        }
    }
    if (fCharsetCompare) {
        if (mf->CharSet != tf->CharSet) CharsetUpdate();
        if (mf->Collation != tf->Collation) CollationUpdate();
    }
}

// Writes the new length straight into RDB$FIELDS, which needs a writable catalogue and the option
// that allows data type conversion.
void TDomainChange::LengthUpdate() {
    if (!fSysWritable || !fCmp.IBCompareOptions().AllowDataTypeConversion) {
        Refuse("String-length truncation not supported:\r\nALTER DOMAIN " + QN + " TYPE " + mf->FieldTypeDef(),
               TypeWarning());
        return;
    }
    // Both the byte length and the character length are written from the master's values.
    Warn("Domain " + QN + ": character length alter",
         Add("UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=" + std::to_string(mf->FieldLength) +
             ", RDB$CHARACTER_LENGTH=" + std::to_string(mf->CharLength) + "\r\n  WHERE RDB$FIELD_NAME=" + Q(N)));
}

void TDomainChange::CharsetUpdate() {
    // On Firebird 3 and later, AlterType already named the character set in the TYPE clause.
    if (!fSysWritable) return;  // ALTER DOMAIN ... TYPE names the character set on these servers
    TStatement* st = nullptr;
    // An empty master set clears the ID unless the target's set is NONE. A named set other than
    // NONE is looked up by name. In any other case no statement is made, and the warning is added
    // with a null statement.
    if (mf->CharSet.empty() && tf->CharSet != "NONE")
        st = Add("Update Rdb$Fields set Rdb$Character_Set_ID = NULL\r\nwhere Rdb$Field_Name=" + Q(N));
    else if (!mf->CharSet.empty() && mf->CharSet != "NONE")
        st = Add("Update Rdb$Fields set Rdb$Character_Set_ID =\r\n(Select C.Rdb$Character_Set_ID from "
                 "Rdb$Character_Sets C\r\nwhere C.Rdb$Character_Set_Name=" +
                 Q(mf->CharSet) + ")\r\nwhere Rdb$Field_Name=" + Q(N));
    Warn("Domain " + QN + ": CharSet difference", st);
}

void TDomainChange::CollationUpdate() {
    if (!fSysWritable) return;
    // A named collation is looked up by its name; an empty one clears the ID so the set's default
    // applies.
    TStatement* st =
        !mf->Collation.empty()
            ? Add("Update Rdb$Fields set Rdb$Collation_ID =\r\n(Select C.Rdb$Collation_ID from Rdb$Collations "
                  "C\r\nwhere C.Rdb$Collation_Name=" +
                  Q(mf->Collation) + ")\r\nwhere Rdb$Field_Name=" + Q(N))
            : Add("Update Rdb$Fields set Rdb$Collation_ID = NULL\r\nwhere Rdb$Field_Name = " + Q(N));
    Warn("Domain " + QN + ": Collation difference", st);
}

void TDomainChange::BlobParameters() {
    const bool subType = mf->BlobSubType != tf->BlobSubType;
    const bool segment = mf->BlobSegSize != tf->BlobSegSize;
    // On Firebird 3 and later any sub-type or segment difference is refused; the warning names the
    // sub-type when it differs, and the segment size otherwise.
    if (!fSysWritable) {
        if (subType || segment)
            Refuse("Alter Domain: " + QN + " - BLOB-datatype conversion not supported: " + tf->FieldTypeDef() +
                       " -> " + mf->FieldTypeDef(),
                   "Domain " + QN + (subType ? ": Blob SUB_TYPE difference" : ": Blob SEGMENT SIZE difference"));
        return;
    }
    // A writable catalogue takes each differing BLOB parameter as its own UPDATE and warning.
    if (subType)
        Warn("Domain " + QN + ": Blob SUB_TYPE difference",
             Add("Update Rdb$Fields set RDB$FIELD_SUB_TYPE = " + std::to_string(mf->BlobSubType) +
                 "\r\nwhere Rdb$Field_Name=" + Q(N)));
    if (segment)
        Warn("Domain " + QN + ": Blob SEGMENT SIZE difference",
             Add("Update Rdb$Fields set RDB$SEGMENT_LENGTH = " + std::to_string(mf->BlobSegSize) +
                 "\r\nwhere Rdb$Field_Name=" + Q(N)));
}

void TDomainChange::CheckAlter() {
    Comment("Alter Domain: " + QN + " - Check(...)");
    // The target's check is dropped only if it has one, and the master's is added only if it has
    // one, so an emptied check is simply dropped.
    if (!tf->CheckDef.empty()) Add("ALTER DOMAIN " + QN + " DROP CONSTRAINT");
    if (!mf->CheckDef.empty()) Add("ALTER DOMAIN " + QN + " ADD " + mf->CheckClause());
}

void TDomainChange::ScratchDomainUpdate(const std::string& aUpdate, const std::string& aWarning) {
    // A scratch domain with the master's definition lets the server compile the expression.
    M->SetObjName("IBC$TEMP");
    const std::string scratch = M->Def();
    M->SetObjName(N);
    // The order matters: create the scratch domain, copy from its catalogue row in the update,
    // then drop it.
    Add(scratch);
    Warn(aWarning, Add(aUpdate));
    Add("DROP DOMAIN IBC$TEMP");
}

void TDomainChange::DefaultAlter() {
    // Skipped for InterBase 5.x and older, and for any target whose database type is not
    // InterBase; an empty master default becomes DROP DEFAULT.
    if (fCmp.TargetOptions().SQLServerVersion <= st_InterBase_5x || fCmp.TObjs()->DatabaseType() != dbInterBase) return;
    const std::string clause = mf->DefaultClause();
    Add("ALTER DOMAIN " + QN + (clause.empty() ? " DROP DEFAULT" : " SET " + clause));
}

void TDomainChange::Nullability() {
    // Servers after Firebird 2.5 take the DDL; only SET NOT NULL carries the warning built by
    // NotNullWarning.
    if (fVersion > st_Firebird_25) {
        TStatement* st = Add("ALTER DOMAIN " + QN + (mf->Nullable ? " DROP NOT NULL" : " SET NOT NULL"));
        if (!mf->Nullable) Warn(NotNullWarning("Domain " + QN + " SET NOT NULL"), st);
    } else if (fCmp.IBCompareOptions().AllowDataTypeConversion && fSysWritable) {
        Warn("Convert: Domain " + QN + ": Nullable difference",
             Add("Update Rdb$Fields set Rdb$Null_Flag = " + std::string(mf->Nullable ? "NULL" : "1") +
                 "\r\nwhere Rdb$Field_Name=" + Q(N)));
    } else {
        Refuse("Alter Domain: " + QN + " - Nullable change not supported", "Convert: Domain " + QN + ": Nullable difference");
    }
}

}  // namespace

std::string PlainTypeWithCharSet(TFldData& aFld) {
    std::string text = aFld.FieldTypeDef();
    if (aFld.IsCharType()) {
        const std::string charSet = aFld.DefaultCharSet();
        text += " CHARACTER SET " + (charSet.empty() ? std::string("NONE") : charSet);
    }
    return text;
}

// The statement is registered as an alter of the column's table, not of the domain.
void AlterColumnType(TDBComparer& aComparer, TFldData& aColumn, const std::string& aType) {
    aComparer.SQLExec()->Add("ALTER TABLE " + aComparer.QuoteIdent(aColumn.OwnName) + " ALTER COLUMN " +
                                 aComparer.QuoteIdent(aColumn.ObjName()) + " TYPE " + aType,
                             stStatement, aColumn.OwnName, dboTable, odbAlter, {});
}

void DropKeysOf(TDBComparer& aComparer, TFldData& aColumn) {
    // A view keeps the collation of the columns it shows: it goes too, and is created again.
    std::vector<TDbObj*> views;
    // Any created view that uses the column's table goes, whether or not it shows this column; the
    // break keeps each view in the list once.
    for (TDbObj* viw : aComparer.TObjs()->Viw)
        for (int i = 0; i < viw->UseOf().Count(); ++i) {
            TDependObj* link = viw->UseOf().Items(i);
            if (viw->ObjCreated() && dynamic_cast<TTblData*>(link->Obj) && link->ObjName() == aColumn.OwnName) {
                views.push_back(viw);
                break;
            }
        }
    // The views are dropped before the keys.
    for (TDbObj* viw : views) viw->DropDependDef();
    std::vector<TDbObj*> keys;
    // Only created primary, unique and foreign key constraints on the column are collected.
    for (int i = 0; i < aColumn.UseIn().Count(); ++i) {
        auto* ctr = dynamic_cast<TCtrData*>(aColumn.UseIn().Items(i)->Obj);
        if (ctr && ctr->ObjCreated() && (ctr->ctType() == ctPKey || ctr->ctType() == ctUnique || ctr->ctType() == ctFKey))
            keys.push_back(ctr);
    }
    // Their foreign keys go with them; the constraint steps create all of them again.
    for (TDbObj* key : keys) key->DropDependDef();
}

// aNext is advanced past each name tried, so the caller's counter moves on. From 0 with stem
// IBC$STANDIN the first name tried is IBC$STANDIN0, and a name already present among the target's
// domains is skipped.
std::string ScratchDomainName(TDBComparer& aComparer, const std::string& aStem, int& aNext) {
    std::string name;
    do name = aStem + std::to_string(aNext++);
    while (aComparer.TObjs()->GetDomain(name));
    return name;
}

TDomainStandIn DropDomainUnderItsColumns(TDBComparer& aComparer, TDmnData& aDomain, int& aNext) {
    // What uses the domain in code and views goes first, as for a change of its type.
    aDomain.DoBeforeDrop();
    TDomainStandIn standIn;
    // Only columns typed directly by this domain are collected; TYPE OF columns are excluded.
    for (TTblData* tbl : aComparer.TObjs()->Tbl.As<TTblData>())
        for (const TFldList::Item& item : tbl->Flds)
            if (item.Obj && item.Obj->FieldType == iftDomain && !item.Obj->TypeOf &&
                item.Obj->DomainName == aDomain.ObjName())
                standIn.Columns.push_back(item.Obj.get());
    TCustomSQLExec& exec = *aComparer.SQLExec();
    if (!standIn.Columns.empty()) {
        standIn.Scratch = ScratchDomainName(aComparer, "IBC$STANDIN", aNext);
        exec.Add("CREATE DOMAIN " + standIn.Scratch + " AS " + PlainTypeWithCharSet(*aDomain.Data()), stStatement,
                 standIn.Scratch, dboDomain, odbCreate, {});
    }
    for (TFldData* column : standIn.Columns) {
        // The server sets a column's own collation only when the column is created: moved back
        // onto the domain, the column has the domain's collation, and the check shows it.
        if (!column->Collation.empty() && column->Collation != aDomain.Data()->Collation)
            aComparer.AddWarning("Column " + aComparer.QuoteIdent(column->OwnName) + "(" +
                                     aComparer.QuoteIdent(column->ObjName()) + "): collation " + column->Collation +
                                     " lost while domain " + aComparer.QuoteIdent(aDomain.ObjName()) +
                                     " is created again",
                                 nullptr);
        // Keys and views on the column go before its type changes; their own steps create them
        // again.
        DropKeysOf(aComparer, *column);
        AlterColumnType(aComparer, *column, standIn.Scratch);
    }
    // Once no column refers to it, the domain itself can be dropped.
    exec.Add("DROP DOMAIN " + aComparer.QuoteIdent(aDomain.ObjName()), stStatement, aDomain.ObjName(), dboDomain,
             odbDrop, {});
    return standIn;
}

void CreateDomainUnderItsColumns(TDBComparer& aComparer, TDmnData& aDefinition, const TDomainStandIn& aStandIn) {
    TCustomSQLExec& exec = *aComparer.SQLExec();
    // The domain is created from the given definition's full text before any column moves back
    // onto it.
    exec.Add(aDefinition.Def(), stStatement, aDefinition.ObjName(), dboDomain, odbCreate, {});
    for (TFldData* column : aStandIn.Columns)
        AlterColumnType(aComparer, *column, aComparer.QuoteIdent(aDefinition.ObjName()));
    if (!aStandIn.Scratch.empty())
        exec.Add("DROP DOMAIN " + aStandIn.Scratch, stStatement, aStandIn.Scratch, dboDomain, odbDrop, {});
}

void CompareDomain(TDBComparer& aComparer, TDmnData* aMaster, TDmnData* aTarget) {
    // A missing side makes the comparison a no-op.
    if (!aMaster || !aTarget) return;
    TDomainChange(aComparer, aMaster, aTarget).Run();
}

void CreateDomains(TDBComparer& aComparer) {
    TCustomSQLExec* exec = aComparer.SQLExec();
    bool first = true;
    for (TDmnData* dmn : aComparer.MObjs()->Dmn.As<TDmnData>()) {
        // Domains that are excluded, already paired with a target domain or already created are
        // skipped; the header comment goes out only before the first domain actually created.
        if (dmn->CompExclude || dmn->RefObj() || dmn->ObjCreated()) continue;
        if (first) exec->AddComment("/* Create Domains... */");
        first = false;
        dmn->CreateDependDef();
        if (aComparer.CompareObjects.Contains(coDescription) && !dmn->Description().empty()) AddDescription(exec, dmn);
    }
}

void AlterDomains(TDBComparer& aComparer) {
    const bool interBase = aComparer.TObjs()->DatabaseType() == dbInterBase;
    for (TDmnData* dmn : aComparer.MObjs()->Dmn.As<TDmnData>()) {
        auto* twin = dynamic_cast<TDmnData*>(dmn->RefObj());
        if (dmn->CompExclude || !twin) continue;
        // The structural comparison runs only against an InterBase-type target; descriptions are
        // compared whatever the database type.
        if (interBase) CompareDomain(aComparer, dmn, twin);
        if (aComparer.CompareObjects.Contains(coDescription) && dmn->Description() != twin->Description())
            AddDescription(aComparer.SQLExec(), dmn);
    }
}

void DropDomains(TDBComparer& aComparer) {
    qor::TObjs& master = *aComparer.MObjs();
    qor::TObjs& target = *aComparer.TObjs();
    std::vector<TDmnData*> superfluous;
    // Superfluous means created in the target, not excluded and with no master twin.
    for (TDmnData* dmn : target.Dmn.As<TDmnData>())
        if (!dmn->CompExclude && !dmn->RefObj() && dmn->ObjCreated()) superfluous.push_back(dmn);
    // The master's views that go with a domain come back after it.
    for (TDmnData* dmn : superfluous)
        for (const auto& link : dmn->UseIn())
            if (auto* viw = dynamic_cast<TViwData*>(link->Obj); viw && master.GetView(viw->ObjName()))
                viw->SetReCreate(true);
    bool first = true;
    for (TDmnData* dmn : superfluous) {
        if (first) aComparer.SQLExec()->AddComment("/* Drop domains... */");
        first = false;
        // Each drop takes the domain's dependants with it.
        dmn->DropDependDef();
    }
    // Each marked view is dropped. Its master twin, if paired, is created, and its definition
    // becomes the target's current one; both flags are cleared so no later step repeats the work.
    for (TViwData* viw : target.Viw.As<TViwData>()) {
        if (!viw->ReCreate()) continue;
        viw->DropDependDef();
        if (auto* twin = dynamic_cast<TViwData*>(viw->RefObj())) {
            twin->CreateDependDef();
            viw->SetCurrentDefinition(twin->CurrentDefinition());
            twin->SetReCreate(false);
        }
        viw->SetReCreate(false);
    }
}

}  // namespace qor
