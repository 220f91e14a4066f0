/*
 * Brings one target column's definition in line with its paired master column by appending
 * statements and warning lines to the comparer's statement list. A TConversion is built per column
 * pair. It holds the column name FN, table name TN, owner O, the target's version and the two
 * conversion flags. AlterField then walks the type, character set, identity, collation, BLOB
 * parameters, nullability, constraint name, identity seed and mode, default and domain in that
 * order. A type change takes one of three paths: ALTER COLUMN ... TYPE (AlterFieldType), direct
 * RDB$ system-table updates (ConvertFieldSys), or a refusal written as a comment plus a warning.
 * CompareDataTypes, which judges whether the master type keeps every target value, steers that
 * choice.
 */
#include "qorFieldConversion.h"

#include "qorComp_Dmn.h"
#include "qorComp_Fld.h"
#include "qorComp_Tbl.h"
#include "qorDBComparer.h"
#include "qorDescriptionDef.h"
#include "qorObjs.h"
#include "qorSQLExec.h"
#include "qorUtils.h"

#include <algorithm>

namespace qor {

namespace {

// Names compared against RDB$ columns are written as string literals quoted by qorQuotedStr for
// dbInterBase.
std::string Q(const std::string& aText) { return qorQuotedStr(aText, dbInterBase); }

// InterBase 4 and 5 count as old servers: AlterField, ReplaceDomain and AddDomain send their type
// changes to the system-table path instead of ALTER COLUMN ... TYPE.
bool IsOldServer(TIBSQLServerVersionType aVersion) {
    return aVersion == st_InterBase_4x || aVersion == st_InterBase_5x;
}

// The string types whose character length StringLength reports and whose length-only change
// AlterField detects.
bool IsStringType(TDBFieldType aType) { return aType == iftVarchar || aType == iftChar || aType == iftCstring; }

// The domain an item is based on, looked up in the item's own collection.
TDmnData* DomainOf(const TFldData* aFld) {
    // Gives nullptr when the item names no domain, or when its collection is not a TObjs;
    // otherwise it gives whatever GetDomain finds for that name.
    if (aFld->DomainName.empty()) return nullptr;
    const auto* objs = dynamic_cast<const TObjs*>(aFld->Objs());
    return objs ? objs->GetDomain(aFld->DomainName) : nullptr;
}

// The type record that decides: the domain's for a domain-based item.
const TFldData* TypeRecord(const TFldData* aFld) {
    // An item whose named domain is not found in its collection is judged by its own record.
    const TDmnData* dmn = DomainOf(aFld);
    return dmn ? dmn->Data() : aFld;
}

// The WHERE part that finds a column's implicit domain in RDB$FIELDS.
std::string FieldSourceOf(const std::string& aField, const std::string& aTable) {
    // The subquery yields RDB$FIELD_SOURCE, the domain (implicit or named) behind the column; the
    // text starts with a line break and WHERE so it can be appended to an UPDATE RDB$FIELDS.
    return "\r\n  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n  WHERE RDB$FIELD_NAME=" +
           Q(aField) + " AND RDB$RELATION_NAME=" + Q(aTable) + ")";
}

// What decides whether a type holds every value of another: its kind, its integer digits and
// scale (exact numbers), the largest unscaled value its storage holds, its length (text).
enum class TShapeKind { Exact, Approximate, Date, Time, TimeStamp, Text, Blob, Other };
// Two types are compared by their shapes: equal shapes mean the same type, and KeepsEveryValue
// decides the rest.
struct TTypeShape {
    TShapeKind Kind = TShapeKind::Other;
    TDBFieldType Type = iftUnknown;
    int Digits = 0;             // integer digits (exact numbers)
    int Scale = 0;              // decimal digits (exact numbers)
    long double Capacity = 0;   // largest unscaled value of the storage (exact numbers)
    int Length = 0;             // characters (text), significant digits (approximate numbers)
};

// Example: NUMERIC(9,2) with no recorded storage has precision 9, below 10, so INTEGER storage;
// that gives Kind Exact, Digits 7, Scale 2, Capacity 2147483647.
TTypeShape ShapeOf(const TFldData& aFld) {
    TTypeShape s;
    s.Type = aFld.FieldType;
    // Digits counts integer digits only (declared digits minus scale); any storage other than
    // SMALLINT or INTEGER gets the BIGINT capacity.
    const auto exact = [&s](TDBFieldType aStorage, int aDigits, int aScale) {
        s.Kind = TShapeKind::Exact;
        s.Scale = aScale;
        s.Digits = aDigits - aScale;
        s.Capacity = aStorage == iftSmallInt ? 32767.0L : aStorage == iftInteger ? 2147483647.0L : 9223372036854775807.0L;
    };
    switch (aFld.FieldType) {
        case iftSmallInt: exact(iftSmallInt, 5, 0); break;
        case iftInteger: exact(iftInteger, 10, 0); break;
        case iftBigInt: exact(iftBigInt, 19, 0); break;
        case iftNumeric:
        case iftDecimal: {
            // The storage recorded at extraction wins; otherwise precision picks it: 1 to 4
            // SMALLINT, 5 to 9 INTEGER, 10 and above BIGINT.
            const TDBFieldType storage = aFld.NumericFieldType != iftUnknown ? aFld.NumericFieldType
                                         : aFld.Precision < 5                ? iftSmallInt
                                         : aFld.Precision < 10               ? iftInteger
                                                                             : iftBigInt;
            // A NUMERIC kept in floating storage holds 15 significant digits, like DOUBLE
            // PRECISION, and is compared as approximate.
            if (storage == iftDoublePrecision || storage == iftFloat) {
                s.Kind = TShapeKind::Approximate;
                s.Length = 15;
            } else {
                exact(storage, aFld.Precision, aFld.Scale);
            }
            // Folding DECIMAL into NUMERIC lets NUMERIC(9,2) and DECIMAL(9,2) compare as equal
            // shapes.
            s.Type = iftNumeric;  // NUMERIC and DECIMAL store alike
            break;
        }
        // For approximate kinds, Length holds significant digits: 7 for FLOAT, 15 for DOUBLE.
        // iftDouble is folded into iftDoublePrecision so the two match.
        case iftFloat:
            s.Kind = TShapeKind::Approximate;
            s.Length = 7;
            break;
        case iftDoublePrecision:
        case iftDouble:
            s.Kind = TShapeKind::Approximate;
            s.Type = iftDoublePrecision;
            s.Length = 15;
            break;
        case iftDate: s.Kind = TShapeKind::Date; break;
        case iftTime: s.Kind = TShapeKind::Time; break;
        case iftTimeStamp: s.Kind = TShapeKind::TimeStamp; break;
        case iftChar:
        case iftVarchar:
        case iftCstring:
            s.Kind = TShapeKind::Text;
            // Text length is counted in characters (CharLength), so a change of character set
            // alone does not change it.
            s.Length = aFld.CharLength;
            break;
        case iftBlob: s.Kind = TShapeKind::Blob; break;
        default: break;
    }
    return s;
}

// The characters the text of a value of this shape can take, at most.
int TextWidth(const TTypeShape& aShape) {
    // Callers use this only for exact, date, time and timestamp sources; other kinds give 0.
    switch (aShape.Kind) {
        case TShapeKind::Exact: {
            int digits = 0;
            // The digits are counted from the storage capacity, not from the declared precision:
            // 2147483647 gives 10 digits.
            for (long double v = aShape.Capacity; v >= 1; v /= 10) ++digits;
            // Sign, digits (a leading zero before the point) and the point.
            return 1 + std::max(digits, aShape.Scale + 1) + (aShape.Scale > 0 ? 1 : 0);
        }
        case TShapeKind::Date: return 10;       // YYYY-MM-DD
        case TShapeKind::Time: return 13;       // HH:MM:SS.ssss
        case TShapeKind::TimeStamp: return 24;  // YYYY-MM-DD HH:MM:SS.ssss
        default: return 0;
    }
}

// The character set a text item's values are stored in ("" for the database's).
std::string StoredCharSet(const TFldData& aFld) { return aFld.CharSet; }

// Compares the raw stored names, so an empty set and the database's own set named explicitly
// differ here; CharSetKeepsText resolves them.
bool SameCharSet(const TFldData& A, const TFldData& B) { return StoredCharSet(A) == StoredCharSet(B); }

// Text of the one character set converts into the other without losing a character: the same set,
// or any real set into UTF8.
bool CharSetKeepsText(const TFldData& aFrom, const TFldData& aTo) {
    if (SameCharSet(aFrom, aTo)) return true;
    // An empty set is resolved to the database's default character set from the item's collection,
    // and to NONE when that is empty too.
    const auto name = [](const TFldData& f) {
        std::string set = StoredCharSet(f);
        if (set.empty()) {
            const TCustomObjs* objs = f.Objs();
            set = objs ? objs->IBServerOptions.DBCharSet() : std::string();
        }
        return set.empty() ? std::string("NONE") : set;
    };
    const std::string from = name(aFrom);
    const std::string to = name(aTo);
    if (from == to) return true;
    // Example: WIN1252 to UTF8 keeps text; NONE or OCTETS to UTF8 does not, and UTF8 to WIN1252
    // does not.
    return (to == "UTF8" || to == "UNICODE_FSS") && from != "NONE" && from != "OCTETS";
}

// Whether every value stored as aFrom reads back unchanged after the column becomes aTo.
bool KeepsEveryValue(const TTypeShape& aFrom, const TTypeShape& aTo, const TFldData& aFromFld, const TFldData& aToFld) {
    // aFrom is the target's current type and aTo is the master's; the answer is true only when the
    // change loses no stored value.
    switch (aFrom.Kind) {
        case TShapeKind::Exact:
            if (aTo.Kind == TShapeKind::Exact) {
                // A plain integer and a NUMERIC of scale 0 with the same storage hold the same values
                // (INTEGER and NUMERIC(9,0) are both stored as INTEGER), and the server converts
                // between them both ways; between two NUMERICs it refuses a smaller precision.
                if (aTo.Scale == aFrom.Scale && aTo.Capacity == aFrom.Capacity &&
                    (aFrom.Type != iftNumeric || aTo.Type != iftNumeric))
                    return true;
                // No decimals lost, no integer digits lost, every stored value fits the new storage.
                long double scaled = aFrom.Capacity;
                // The source capacity is shifted by the added decimal places. Example: INTEGER to
                // NUMERIC(18,2) gives 214748364700, which fits BIGINT's capacity, and 16 integer
                // digits ≥ 10, so the change holds.
                for (int i = aFrom.Scale; i < aTo.Scale; ++i) scaled *= 10;
                return aTo.Scale >= aFrom.Scale && aTo.Digits >= aFrom.Digits && scaled <= aTo.Capacity;
            }
            // An exact number converts to text only when the text can take its widest form;
            // INTEGER needs at least VARCHAR(11).
            return aTo.Kind == TShapeKind::Text && aTo.Length >= TextWidth(aFrom);
        case TShapeKind::Approximate:
            // FLOAT (7) to DOUBLE (15) holds, DOUBLE to FLOAT does not; approximate numbers never
            // count as fitting text.
            return aTo.Kind == TShapeKind::Approximate && aTo.Length >= aFrom.Length;
        case TShapeKind::Date:
            // A DATE fits a TIMESTAMP, whose time part it leaves at zero, or a text of at least 10
            // characters.
            return aTo.Kind == TShapeKind::TimeStamp || (aTo.Kind == TShapeKind::Text && aTo.Length >= TextWidth(aFrom));
        case TShapeKind::Time:
        case TShapeKind::TimeStamp:
            return aTo.Kind == TShapeKind::Text && aTo.Length >= TextWidth(aFrom);
        case TShapeKind::Text:
            // Text must keep its length or grow, and its character set must keep every character.
            return aTo.Kind == TShapeKind::Text && aTo.Length >= aFrom.Length && CharSetKeepsText(aFromFld, aToFld);
        case TShapeKind::Blob:
            return aTo.Kind == TShapeKind::Blob;  // sub-type and segment size are judged on their own
        default: return false;
    }
}

// The conversion of one column pair: its names, its context and the statements it adds.
class TConversion {
public:
    // FN is the master's column name and TN the table's name (the master's owner when no table is
    // given). O is the master's owner, else TN. The version and both flags are read once here, so
    // a target structure must be set and aMaster must not be null.
    TConversion(TDBComparer& aComparer, TTblData* aTable, TFldData* aMaster, TFldData* aTarget)
        : fCmp(aComparer), fTable(aTable), M(aMaster), T(aTarget), FN(aMaster->ObjName()),
          TN(aTable ? aTable->ObjName() : aMaster->OwnName), O(aMaster->OwnName.empty() ? TN : aMaster->OwnName),
          fVersion(aComparer.TargetOptions().SQLServerVersion),
          fAllow(aComparer.IBCompareOptions().AllowDataTypeConversion),
          fSysAllowed(SysTablesConversionAllowed(aComparer)) {}

    void AlterField(bool& Changed);
    void AlterFieldType();
    void ConvertFieldSys();

private:
    // Statements added here are registered with owner TN; fLast follows every statement or comment
    // added, for warnings that have no statement of their own.
    TStatement* Add(const std::string& aText) {
        TStatement* st = fCmp.SQLExec()->Add(aText, stStatement, FN, dboField, odbAlter, TN);
        if (st) fLast = st;
        return st;
    }
    TStatement* Comment(TDbObj* aObj, const std::string& aText) {
        TStatement* st = fCmp.SQLExec()->AddComment(aObj->GenComment(aText));
        if (st) fLast = st;
        return st;
    }
    void Warn(const std::string& aText, TStatement* aStatement) { fCmp.AddWarning(aText, aStatement); }
    // A change this target cannot take: the reason in the script, the warning line with it.
    void Refuse(const std::string& aComment, const std::string& aWarning) {
        Warn(aWarning, Comment(T, aComment));
        fRefused = true;
    }
    // A column reached without a table flags no views.
    void FlagViews() {
        if (fTable) fTable->SetViewsReCreateFlag();
    }
    std::string QI(const std::string& aIdent) const { return fCmp.QuoteIdent(aIdent); }
    // The ALTER statement that would be needed; refusals quote it inside their comment.
    std::string AlterTypeText() { return "ALTER TABLE " + QI(O) + " ALTER COLUMN " + QI(FN) + " TYPE " + M->FieldTypeDef(); }
    std::string TypeWarning() {
        return "DataType conversion: " + T->FieldTypeDef() + " -> " + M->FieldTypeDef() + " /" + O + "(" + FN + ")/";
    }
    std::string UnsafeComment() {
        return "WARNING:\r\nCannot perform safe conversion of " + QI(O) + "." + QI(FN) + " datatype from " +
               T->FieldTypeDef() + " to " + M->FieldTypeDef();
    }
    // Character length of a string column (or its string domain); 0 for anything else.
    static int StringLength(TFldData* aFld) {
        if (const TDmnData* dmn = DomainOf(aFld)) return IsStringType(dmn->Data()->FieldType) ? dmn->Data()->CharLength : 0;
        return IsStringType(aFld->FieldType) && !aFld->Computed() ? aFld->CharLength : 0;
    }
    static bool IsBlob(TFldData* aFld) { return TypeRecord(aFld)->FieldType == iftBlob; }
    // Firebird 3 changes a column's type or default with its computed columns, views, indices and
    // procedures in place; older servers need them out of the way first.
    void KeepOrDropDependents() {
        if (fVersion < st_Firebird_30 || fVersion == st_InterBase_2020) T->DoBeforeDrop();
    }

    void RefuseSysConversion();
    void ConvertSimpleTypes();
    void ReplaceDomain();
    void AlterCharSet();
    void AlterLength();
    void AlterCollation();
    void AlterBlobParameters();
    void AlterNullability(bool& Changed);
    void AlterDefault();
    void AddDomain();

    TDBComparer& fCmp;
    TTblData* fTable;
    TFldData* M;
    TFldData* T;
    // Column name, table name and owner name, in the order set by the constructor.
    const std::string FN, TN, O;
    const TIBSQLServerVersionType fVersion;
    const bool fAllow;
    const bool fSysAllowed;
    TStatement* fLast = nullptr;  // the last statement or comment added
    bool fRefused = false;        // a refusal is in the script for this column already
};

// ---------------------------------------------------------------------------------------------
// The DDL type change

void TConversion::AlterFieldType() {
    // Identical type definitions need nothing. Otherwise the checks run in order: a BLOB on either
    // side, a shorter string, a lossy conversion, and then the DDL change.
    if (M->FieldTypeDef() == T->FieldTypeDef()) return;
    const int lm = StringLength(M);
    const int lt = StringLength(T);
    TStatement* st = nullptr;
    // BLOBs are never altered here: the statement only appears inside a refusal comment.
    if (IsBlob(M) || IsBlob(T)) {
        st = Comment(T, "BLOB-datatype conversion not supported:\r\n" + AlterTypeText());
    } else if (lm > 0 && lt > 0 && lm < lt) {
        // ConvertFieldSys writes its own statements or its refusal and warning; returning here
        // keeps a second warning from being added at the end.
        if (fAllow) return ConvertFieldSys();  // it writes its own warning line
        st = Comment(T, "String-length truncation not supported:\r\n" + AlterTypeText());
    } else if (CompareDataTypes(M, T) < 0 && !(fAllow && fSysAllowed)) {
        st = Comment(T, UnsafeComment());
    } else {
        KeepOrDropDependents();
        // INTEGER to SMALLINT reaches this line only with both flags set (otherwise it is refused
        // above as lossy), and then goes to the system tables after dependents are handled.
        if (fAllow && M->FieldType == iftSmallInt && T->FieldType == iftInteger) return ConvertFieldSys();
        if (M->ArrayBoundsDiff(*T))
            st = Comment(T, "Array conversion not supported:\r\n" + AlterTypeText());
        else
            st = fCmp.SQLExec()->Add(AlterTypeText(), stStatement, FN, dboField, odbAlter, O);
    }
    // A comment instead of a statement means the change was refused, and later parts must not
    // refuse again.
    if (st && st->Typ == stComment) fRefused = true;
    Warn(TypeWarning(), st);
}

// ---------------------------------------------------------------------------------------------
// The system-table type change

void TConversion::RefuseSysConversion() {
    // Picks the same reason AlterFieldType would give, but every case becomes a refusal because
    // the system tables cannot be written.
    const int lm = StringLength(M);
    const int lt = StringLength(T);
    if (lm > 0 && lt > 0 && lm < lt)
        Refuse("String-length truncation not supported:\r\n" + AlterTypeText(), TypeWarning());
    else if (CompareDataTypes(M, T) < 0)
        Refuse(UnsafeComment(), TypeWarning());
    else
        Refuse("DataType conversion not supported: \r\n" + AlterTypeText(), TypeWarning());
}

void TConversion::ConvertFieldSys() {
    // fSysAllowed needs both AllowDataTypeConversion and a target below Firebird 3
    // (SysTablesConversionAllowed); otherwise the change is refused.
    if (!fSysAllowed) return RefuseSysConversion();
    const bool masterDomain = !M->DomainName.empty();
    const bool targetDomain = !T->DomainName.empty();
    // A plain target column moved under the master's domain only has its RDB$FIELD_SOURCE
    // repointed.
    if (masterDomain && !targetDomain) {
        TStatement* st = Add("Update rdb$Relation_Fields set Rdb$Field_Source = " + Q(M->DomainName) +
                             "\r\nWHERE RDB$FIELD_NAME=" + Q(FN) + " AND RDB$RELATION_NAME=" + Q(TN));
        Warn("SimpleType > Domain conversion", st);
        FlagViews();
    } else if (targetDomain && !masterDomain) {
        // A scratch column gets an implicit domain of the new type, which the column takes over.
        TFldData scratch(fCmp.MObjs(), nullptr);
        scratch.Assign(*M);
        scratch.SetObjName("IBCTEMP");
        // The order matters: the UPDATE reads IBCTEMP's field source, so it must follow this ADD
        // and come before the DROP below.
        Add("Alter Table " + QI(TN) + " ADD " + scratch.Def());
        TStatement* st = Add(
            "Update Rdb$Relation_Fields Set Rdb$Field_Source=\r\n(Select R.Rdb$Field_Source from Rdb$Relation_Fields R\r\n"
            "where R.Rdb$Relation_Name = " +
            Q(TN) + " and R.Rdb$Field_Name='IBCTEMP')\r\nWHERE RDB$FIELD_NAME=" + Q(FN) +
            " AND RDB$RELATION_NAME=" + Q(TN));
        Add("Alter Table " + QI(TN) + " DROP IBCTEMP");
        Warn("Domain > SimpleType conversion", st);
        FlagViews();
    } else if (!masterDomain && !targetDomain && M->FieldTypeDef() != T->FieldTypeDef() && !M->Computed()) {
        ConvertSimpleTypes();
    }
}

// Rewrites the type code and byte length of the column's underlying RDB$FIELDS row as this switch
// pairs them with the master's type. A header comment goes first and the warning goes last.
void TConversion::ConvertSimpleTypes() {
    const std::string header =
        "Alter Field: " + QI(O) + "." + QI(FN) + ": (" + T->TypeDef() + " -> " + M->TypeDef() + ")";
    Comment(M, header);
    TStatement* st = nullptr;
    const std::string source = FieldSourceOf(FN, O);
    // Set for the types whose change flags dependent views right away; the others are flagged at
    // the end when a statement was written.
    bool flag = false;
    switch (M->FieldType) {
        case iftDoublePrecision: st = Add("UPDATE RDB$FIELDS SET\r\n RDB$FIELD_LENGTH=8, RDB$FIELD_TYPE=27" + source); break;
        case iftFloat: st = Add("UPDATE RDB$FIELDS SET\r\n RDB$FIELD_LENGTH=4, RDB$FIELD_TYPE=10" + source + "\r\n"); break;
        case iftNumeric:
        case iftDecimal: {
            // Example: NUMERIC(12,2) gets length 8 and, on ODS 10 or later, code 16; precision 5
            // to 9 gets length 4, and below 5 keeps length 2.
            std::string code = "7", length = "2";
            if (M->Precision >= 10) {
                length = "8";
                code = fCmp.TargetOptions().ODS_GE10() ? "16" : "27";
            } else if (M->Precision >= 5) {
                code = "8";
                length = "4";
            }
            // The scale is stored negated: Scale 2 is written as RDB$FIELD_SCALE=-2. The sub-type
            // marks NUMERIC as 1 and DECIMAL as 2.
            st = Add("UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=" + length + ", RDB$FIELD_TYPE=" + code +
                     ",\r\nRDB$CHARACTER_LENGTH=0, RDB$FIELD_PRECISION=" + std::to_string(M->Precision) +
                     ", RDB$FIELD_SCALE=" + std::to_string(-M->Scale) +
                     ", RDB$FIELD_SUB_TYPE=" + (M->FieldType == iftNumeric ? "1" : "2") + source);
            break;
        }
        case iftBigInt: st = Add("UPDATE RDB$FIELDS SET\r\n RDB$FIELD_LENGTH=8, RDB$FIELD_TYPE=16" + source); break;
        case iftInteger:
            st = Add("UPDATE RDB$FIELDS SET\r\n RDB$FIELD_LENGTH=4, RDB$FIELD_TYPE=8" + source);
            flag = true;
            break;
        case iftSmallInt:
            st = Add("UPDATE RDB$FIELDS SET\r\n RDB$FIELD_LENGTH=2, RDB$FIELD_TYPE=7" + source);
            flag = true;
            break;
        case iftVarchar:
        case iftChar:
            // A CHAR or VARCHAR master with FieldLength 0 writes nothing, so st stays null.
            if (M->FieldLength != 0) {
                st = Add("UPDATE RDB$FIELDS SET\r\n RDB$FIELD_LENGTH=" + std::to_string(M->FieldLength) +
                         ", RDB$CHARACTER_LENGTH=" + std::to_string(M->CharLength) + ",\r\n RDB$FIELD_TYPE=" +
                         (M->FieldType == iftVarchar ? "37" : "14") + source + "\r\n");
                flag = true;
            }
            break;
        case iftBlob:
            st = Add("UPDATE RDB$FIELDS\r\n SET RDB$FIELD_LENGTH=8,\r\n RDB$FIELD_TYPE=261, RDB$FIELD_SUB_TYPE=" +
                     std::to_string(M->BlobSubType) + source + "\r\n");
            flag = true;
            break;
        case iftDate:
        case iftTime:
        case iftTimeStamp: {
            TDBFieldType type = M->FieldType;
            // Dialect 1's DATE carries a time: it is stored as a TIMESTAMP.
            if (type == iftDate && fCmp.TargetOptions().SQLDialect == 1) type = iftTimeStamp;
            const std::string code = type == iftDate ? "12" : type == iftTime ? "13" : "35";
            const std::string length = type == iftTimeStamp ? "8" : "4";
            st = Add("UPDATE RDB$FIELDS\r\n SET RDB$FIELD_LENGTH=" + length + ",\r\n  RDB$FIELD_TYPE = " + code +
                     "\r\n  WHERE RDB$FIELD_NAME = (SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
                     "  WHERE RDB$FIELD_NAME = " +
                     Q(FN) + " AND RDB$RELATION_NAME = " + Q(O) + ")\r\n");
            flag = true;
            break;
        }
        default: break;
    }
    if (flag) FlagViews();
    // Between two exact numerics, scale and precision are written again, each only where it
    // differs from the target's.
    const bool numeric = [](TDBFieldType t) { return t == iftNumeric || t == iftDecimal; }(M->FieldType) &&
                         (T->FieldType == iftNumeric || T->FieldType == iftDecimal);
    if (numeric) {
        const std::string where = "\r\n  WHERE RDB$FIELD_NAME = (SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
                                  "  WHERE RDB$FIELD_NAME = " +
                                  Q(FN) + " AND RDB$RELATION_NAME = " + Q(O) + ")\r\n";
        if (M->Scale != T->Scale) {
            st = Add("UPDATE RDB$FIELDS SET RDB$FIELD_SCALE = " + std::to_string(-M->Scale) + where);
            FlagViews();
        }
        if (M->Precision != T->Precision)
            st = Add("UPDATE RDB$FIELDS SET RDB$FIELD_PRECISION = " + std::to_string(M->Precision) + where);
    }
    if (M->ArrayBoundsDiff(*T)) {
        // With the same number of dimensions, each dimension whose bounds changed is updated by
        // its index d, counted from 0. A different count is only commented and leaves st null.
        if (M->ArrayBounds.size() == T->ArrayBounds.size()) {
            for (std::size_t d = 0; d < M->ArrayBounds.size(); ++d) {
                const TDbArrayBound& b = M->ArrayBounds[d];
                if (b.LowerBound == T->ArrayBounds[d].LowerBound && b.UpperBound == T->ArrayBounds[d].UpperBound)
                    continue;
                st = Add("update rdb$field_dimensions set rdb$lower_bound = " + std::to_string(b.LowerBound) +
                         ", rdb$upper_bound = " + std::to_string(b.UpperBound) +
                         "\r\nwhere rdb$field_name = (select rdb$field_source from rdb$relation_fields\r\n"
                         "where rdb$relation_name = " +
                         Q(O) + " and rdb$field_name = " + Q(FN) + ")\r\nand rdb$dimension = " + std::to_string(d));
            }
        } else {
            Comment(T, "Array conversion - not supported: " + QI(O) + "(" + QI(FN) + ")");
            st = nullptr;
        }
    }
    // With no statement written, the warning points at the last comment added, the header at
    // least.
    Warn(header, st ? st : fLast);
    if (st) FlagViews();
}

// ---------------------------------------------------------------------------------------------
// The parts of the column comparison

void TConversion::ReplaceDomain() {
    // The column is repointed to the master's domain through RDB$RELATION_FIELDS. On a newer
    // server without system-table access, ALTER COLUMN ... TYPE moves it instead. An old server
    // without that access gets a refusal. Views are flagged in every case.
    if ((IsOldServer(fVersion) || fAllow) && fSysAllowed) {
        TStatement* st = Add("UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_SOURCE=" + Q(M->DomainName) +
                             " WHERE RDB$FIELD_NAME=" + Q(FN) + " AND RDB$RELATION_NAME=" + Q(TN) + "\r\n");
        Warn("DataType conversion: replace DOMAIN /" + TN + " (" + FN + ")/", st);
    } else if (!IsOldServer(fVersion)) {
        // The server's DDL moves the column to the other domain.
        AlterFieldType();
    } else {
        Refuse("DataType conversion not supported: \r\n" + AlterTypeText(),
               "DataType conversion: replace DOMAIN /" + TN + " (" + FN + ")/");
    }
    FlagViews();
}

void TConversion::AlterCharSet() {
    const std::string warning = "DataType conversion: Charset difference /" + TN + "(" + FN + ")/";
    // Without system-table access the set cannot change, so the refusal is written unless one is
    // already in the script.
    if (!fSysAllowed) {
        // The server keeps a column's character set whatever ALTER COLUMN ... TYPE names.
        if (fRefused) return;  // the type change is refused already, the set with it
        Refuse("Charset conversion not supported: " + QI(O) + "(" + QI(FN) + ") " +
                   (T->CharSet.empty() ? "<default>" : T->CharSet) + " -> " +
                   (M->CharSet.empty() ? "<default>" : M->CharSet),
               warning);
        return;
    }
    TStatement* st = nullptr;
    // This opens the subquery for the column's field source; each statement below closes it with
    // its own WHERE and parenthesis.
    const std::string where = "\r\n  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n";
    // A master with no set or NONE clears the ID. A master naming a real set looks the ID up by
    // name. A master of NONE against a target of NONE writes nothing, and the warning then carries
    // no statement.
    if ((M->CharSet.empty() || M->CharSet == "NONE") && T->CharSet != "NONE") {
        T->DoBeforeDrop();
        st = Add("UPDATE RDB$FIELDS SET RDB$Character_Set_ID = NULL" + where + "  WHERE RDB$RELATION_NAME=" + Q(TN) +
                 " and RDB$FIELD_NAME=" + Q(FN) + ")\r\n");
    } else if (!M->CharSet.empty() && M->CharSet != "NONE") {
        T->DoBeforeDrop();
        st = Add("UPDATE RDB$FIELDS SET RDB$Character_Set_ID =\r\n(Select C.Rdb$Character_Set_ID from Rdb$Character_Sets C\r\n"
                 "where C.Rdb$Character_Set_Name=" +
                 Q(M->CharSet) + ")" + where + "  WHERE RDB$FIELD_NAME=" + Q(FN) + " AND RDB$RELATION_NAME=" + Q(TN) +
                 ")\r\n");
    }
    Warn(warning, st);
    FlagViews();
}

void TConversion::AlterLength() {
    // Servers after InterBase 5 change a length through DDL; older ones update RDB$FIELDS, or
    // refuse when the system tables cannot be written.
    if (fVersion > st_InterBase_5x) return AlterFieldType();
    const std::string warning = "DataType conversion: field LENGTH change /" + TN + "(" + FN + ")/ from " +
                                std::to_string(T->CharLength) + " to " + std::to_string(M->CharLength);
    if (!fSysAllowed) return Refuse("String-length change not supported:\r\n" + AlterTypeText(), warning);
    TStatement* st = Add("UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=" + std::to_string(M->FieldLength) +
                         ", RDB$CHARACTER_LENGTH=" + std::to_string(M->CharLength) +
                         "\r\n  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
                         "  WHERE RDB$RELATION_NAME=" +
                         Q(TN) + " AND  RDB$FIELD_NAME=" + Q(FN) + ")\r\n");
    Warn(warning, st);
    FlagViews();
}

void TConversion::AlterCollation() {
    // An empty master collation clears the column's collation rather than replacing it.
    const bool replace = !M->Collation.empty();
    const std::string warning = std::string("DataType conversion: Collation difference (") +
                                (replace ? "replace" : "clear") + ") /" + TN + "(" + FN + ")/";
    if (!fSysAllowed) {
        // Returns whether or not it refuses: without system-table access nothing is written.
        if (!fRefused)
            Refuse("Collation conversion not supported: " + QI(O) + "(" + QI(FN) + ") " +
                       (T->Collation.empty() ? "<default>" : T->Collation) + " -> " +
                       (replace ? M->Collation : "<default>"),
                   warning);
        return;
    }
    TStatement* st = nullptr;
    // The collation is matched by name within the master's default character set.
    if (replace)
        st = Add("UPDATE RDB$RELATION_FIELDS SET RDB$Collation_ID =\r\n(Select C.Rdb$Collation_ID from Rdb$Collations C\r\n"
                 "where C.Rdb$Collation_Name=" +
                 Q(M->Collation) +
                 "\r\n and C.Rdb$Character_Set_ID = (select Rdb$Character_Set_ID from Rdb$character_Sets where "
                 "Rdb$character_set_name = " +
                 Q(M->DefaultCharSet()) + "))\r\n  WHERE RDB$FIELD_NAME=" + Q(FN) + " AND RDB$RELATION_NAME=" + Q(TN) +
                 "\r\n");
    else
        st = Add("UPDATE RDB$RELATION_FIELDS SET RDB$Collation_ID = Null\r\n  WHERE RDB$FIELD_NAME=" + Q(FN) +
                 " AND RDB$RELATION_NAME=" + Q(TN) + "\r\n");
    Warn(warning, st);
    FlagViews();
}

void TConversion::AlterBlobParameters() {
    const bool subType = M->BlobSubType != T->BlobSubType;
    // A segment-size difference counts only when the master states a non-zero size.
    const bool segment = M->BlobSegSize != T->BlobSegSize && M->BlobSegSize != 0;
    if (!fSysAllowed) {
        // One refusal covers both differences; its warning names SUB_TYPE when the sub-type
        // differs, else SEGMENT_SIZE.
        if ((subType || segment) && !fRefused)
            Refuse("BLOB-datatype conversion not supported:\r\n" + AlterTypeText(),
                   "DataType conversion: Blob " + std::string(subType ? "SUB_TYPE" : "SEGMENT_SIZE") + " /" + TN +
                       "(" + FN + ")/");
        return;
    }
    if (subType)
        Warn("DataType conversion: Blob SUB_TYPE /" + TN + "(" + FN + ")/",
             Add("UPDATE RDB$FIELDS SET RDB$FIELD_SUB_TYPE = " + std::to_string(M->BlobSubType) + FieldSourceOf(FN, TN) +
                 "\r\n"));
    if (segment)
        Warn("DataType conversion: Blob SEGMENT_SIZE /" + TN + "(" + FN + ")/",
             Add("UPDATE RDB$FIELDS SET RDB$SEGMENT_LENGTH = " + std::to_string(M->BlobSegSize) +
                 FieldSourceOf(FN, TN) + "\r\n"));
}

void TConversion::AlterNullability(bool& Changed) {
    Comment(M, "Alter Field (Null / Not Null)...");
    // Servers after Firebird 2.5 switch nullability through DDL. Only SET NOT NULL carries a
    // warning, since it fails while rows hold NULL.
    if (fVersion > st_Firebird_25) {
        Changed = true;
        TStatement* st =
            Add("ALTER TABLE " + QI(TN) + " ALTER " + QI(FN) + (M->Nullable ? " DROP NOT NULL" : " SET NOT NULL") + "\r\n");
        if (!M->Nullable) Warn(NotNullWarning("Column " + TN + "(" + FN + ") SET NOT NULL"), st);
        return;
    }
    const std::string warning = "DataType conversion: Nullable difference /" + TN + "(" + FN + ")/";
    // A refusal leaves Changed untouched; Changed is set only when a statement is written.
    if (!fSysAllowed)
        return Refuse("Nullable change not supported: " + QI(O) + "(" + QI(FN) + ")", warning);
    Changed = true;
    // RDB$NULL_FLAG is set to 1 for NOT NULL and to NULL for a nullable column.
    Warn(warning, Add("UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = " + std::string(M->Nullable ? "NULL" : "1") +
                      " WHERE RDB$FIELD_NAME=" + Q(FN) + " AND RDB$RELATION_NAME=" + Q(TN) + "\r\n"));
}

void TConversion::AlterDefault() {
    const std::string defValue = M->DefValue();
    // Servers after Firebird 2.0 set or drop the default through DDL, with no warning, registered
    // with owner O.
    if (fVersion > st_Firebird_20) {
        KeepOrDropDependents();
        fCmp.SQLExec()->Add("ALTER TABLE " + QI(TN) + " ALTER COLUMN " + QI(FN) + " " +
                                (defValue.empty() ? "DROP DEFAULT" : "SET " + M->DefaultClause()),
                            stStatement, FN, dboField, odbAlter, O);
        return;
    }
    const std::string warning = "DataType conversion: DEFAULT difference /" + TN + "(" + FN + ")/";
    if (!fSysAllowed)
        return Refuse("Default change not supported: " + QI(O) + "(" + QI(FN) + ") DEFAULT " +
                          (defValue.empty() ? "<none>" : defValue),
                      warning);
    // A scratch domain with the new default compiles it; the column takes the compiled form.
    TFldData scratch(fCmp.MObjs(), nullptr);
    const TDmnData* dmn = DomainOf(M);
    // The scratch domain copies the master's domain type when there is one, so the default
    // compiles against the same type.
    scratch.Assign(dmn ? *dmn->Data() : *M);
    scratch.SetObjName("IBCXXX");
    scratch.SetDefValue(defValue);
    // The order is needed: IBCXXX must exist while the UPDATE copies its compiled default source
    // and value, and it is dropped afterwards.
    Add("CREATE DOMAIN " + scratch.Def());
    TStatement* st = Add(
        "UPDATE RDB$RELATION_FIELDS SET RDB$DEFAULT_SOURCE=\r\n(SELECT RDB$DEFAULT_SOURCE FROM RDB$FIELDS where "
        "RDB$FIELD_NAME='IBCXXX'),\r\nRDB$DEFAULT_VALUE=\r\n(SELECT RDB$DEFAULT_VALUE FROM RDB$FIELDS where "
        "RDB$FIELD_NAME='IBCXXX')\r\nWHERE RDB$FIELD_NAME=" +
        Q(FN) + " AND RDB$RELATION_NAME=" + Q(TN));
    Add("DROP DOMAIN IBCXXX");
    // For a column without a domain, the implicit domain's own default is cleared, so only the
    // column-level default just copied remains.
    if (M->DomainName.empty())
        Add("UPDATE RDB$FIELDS SET RDB$DEFAULT_VALUE = NULL,\r\nRDB$DEFAULT_SOURCE = '' WHERE RDB$FIELD_NAME =\r\n"
            "(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\nWHERE RDB$FIELD_NAME = " +
            Q(FN) + " AND RDB$RELATION_NAME = " + Q(TN) + ")");
    Warn(warning, st);
}

void TConversion::AddDomain() {
    // Called when exactly one side names a domain and the master's domain is found; the type
    // judged is the domain's.
    const TFldData* domainType = TypeRecord(M);
    const bool unsafe = CompareDataTypes(const_cast<TFldData*>(domainType), T) < 0;
    // With conversion allowed, a lossy change or an old server uses the system tables; anything
    // else uses DDL.
    if (fAllow) {
        if (unsafe || IsOldServer(fVersion))
            ConvertFieldSys();
        else
            AlterFieldType();
        return;
    }
    // Without AllowDataTypeConversion, fSysAllowed is false too, so ConvertFieldSys below writes a
    // refusal rather than statements.
    if (unsafe) {
        Refuse("DataType conversion not supported: \r\nALTER TABLE " + QI(TN) + " ALTER COLUMN " + QI(FN) + " TYPE " +
                   M->FieldTypeDef(),
               TypeWarning());
    } else if (IsOldServer(fVersion)) {
        ConvertFieldSys();
    } else {
        AlterFieldType();
    }
}

void TConversion::AlterField(bool& Changed) {
    // Computed on either side keeps the column out of the character set, identity, constraint-name
    // and seed parts below.
    const bool computed = M->Computed() || T->Computed();
    // The type: a domain replaced, a computed column created anew, a longer string, or a
    // conversion of the stored values.
    if (M->FieldTypeDef() == T->FieldTypeDef() || computed || M->FieldType == iftDomain) {
        // A length-only change: the same string type on both sides, a different character length,
        // and a master that is not computed.
        const bool lengthOnly = M->CharLength != T->CharLength && !M->Computed() && IsStringType(M->FieldType) &&
                                T->FieldType == M->FieldType;
        if (M->FieldType == iftDomain && T->FieldType == iftDomain && M->DomainName != T->DomainName) {
            ReplaceDomain();
        } else if (M->Body() != T->Body() || (computed && M->TypeDef() != T->TypeDef())) {
            // A computed column whose expression, declared type or character set changes is
            // created anew.
            Comment(M, "Alter Field (Computed)...");
            // Becoming computed drops the stored values, so that change gets its own warning and
            // script comment.
            if (M->Computed() && !T->Computed())
                Warn("Column " + TN + "(" + FN + "): becomes computed, its stored values are dropped",
                     Comment(M, "WARNING:\r\nThe stored values of " + QI(O) + "." + QI(FN) +
                                    " are dropped: the column becomes computed"));
            Changed = true;
            // The target definition and its dependents are dropped, and the master, marked not
            // created, is created again with its dependents.
            T->DropDependDef();
            M->SetObjCreated(false);
            M->CreateDependDef();
            FlagViews();
        } else if (lengthOnly) {
            Comment(M, "Alter Field (Length): from " + std::to_string(T->CharLength) + " to " +
                           std::to_string(M->CharLength) + "...");
            Changed = true;
            AlterLength();
        }
    } else {
        const auto isNumber = [](TDBFieldType t) { return t == iftFloat || t == iftDoublePrecision || t == iftDouble; };
        // Between FLOAT or DOUBLE and TIMESTAMP, DDL cannot convert; only the system-table path is
        // tried.
        const bool numberTimeStamp = (isNumber(M->FieldType) && T->FieldType == iftTimeStamp) ||
                                     (isNumber(T->FieldType) && M->FieldType == iftTimeStamp);
        if (IsOldServer(fVersion)) {
            // An old server uses the system tables when conversion is allowed or no value is lost;
            // ConvertFieldSys itself still refuses without system-table access.
            if (fAllow || CompareDataTypes(M, T) >= 0)
                ConvertFieldSys();
            else
                Refuse(UnsafeComment(), TypeWarning());
        } else if (numberTimeStamp) {
            ConvertFieldSys();  // the server's DDL cannot convert between numbers and timestamps
        } else if (fAllow) {
            if (CompareDataTypes(M, T) < 0)
                ConvertFieldSys();
            else
                AlterFieldType();
        } else if (CompareDataTypes(M, T) < 0) {
            Refuse(UnsafeComment(), TypeWarning());
        } else {
            AlterFieldType();
        }
    }
    // The character set, also where the length or the type changes with it.
    const bool charType = IsStringType(M->FieldType) || M->FieldType == iftBlob;
    // The character set is compared only when FldCharsetCompare is on, and it runs even after a
    // type change, since DDL leaves the set alone.
    if (fCmp.IBCompareOptions().FldCharsetCompare && M->CharSet != T->CharSet && charType && !computed) AlterCharSet();
    // Identity: Firebird 3 neither adds nor drops it on an existing column.
    if (M->Identity != T->Identity && !computed)
        Refuse("Identity change not supported: " + QI(O) + "(" + QI(FN) + ")" +
                   (M->Identity ? " GENERATED BY DEFAULT AS IDENTITY" : " without IDENTITY"),
               "DataType conversion: Identity difference /" + TN + "(" + FN + ")/");
    // The collation.
    if (fCmp.IBCompareOptions().FldCharsetCompare && M->Collation != T->Collation && !M->Computed() &&
        M->IsCharType())
        AlterCollation();
    // BLOB sub-type and segment size.
    if (M->FieldType == iftBlob && T->FieldType == iftBlob) AlterBlobParameters();
    // Types this system does not know: only a warning.
    if (M->FieldType == iftUnknown && T->FieldType == iftUnknown && M->DomainName != T->DomainName)
        Warn("-- Table: " + TN + " Field: " + FN + " [Domain-defined Field's difference]", nullptr);
    // Nullability.
    if (M->Nullable != T->Nullable && !M->Computed()) AlterNullability(Changed);
    // The server names a NOT NULL constraint only where the column is created, and sets an
    // identity's start value only together with its current value, the customer's: such
    // differences are named, never mended.
    if (!M->Nullable && !M->Identity && !computed && M->CtrName != (T->Nullable ? std::string() : T->CtrName))
        fCmp.AddUnmendedDifference("Column " + QI(TN) + "." + QI(FN) + ": NOT NULL constraint " +
                                   (M->CtrName.empty() ? "without a name" : QI(M->CtrName)) + " in the master, " +
                                   (T->Nullable ? "no NOT NULL" : T->CtrName.empty() ? "without a name" : QI(T->CtrName)) +
                                   " in the target; the constraint of an existing column is not renamed");
    if (M->Identity && T->Identity && M->IdentitySeed != T->IdentitySeed && !computed)
        fCmp.AddUnmendedDifference("Identity column " + QI(TN) + "." + QI(FN) + ": START WITH " +
                                   std::to_string(M->IdentitySeed) + " in the master, " +
                                   std::to_string(T->IdentitySeed) +
                                   " in the target; the start value of an existing identity is not changed "
                                   "(its current value is the target's)");
    // Firebird 4 switches an identity between ALWAYS and BY DEFAULT in place.
    if (M->Identity && T->Identity && M->IdentityAlways != T->IdentityAlways && !computed && fVersion == st_Firebird_40)
        fCmp.SQLExec()->Add("ALTER TABLE " + QI(TN) + " ALTER COLUMN " + QI(FN) + " SET GENERATED " +
                                (M->IdentityAlways ? "ALWAYS" : "BY DEFAULT"),
                            stStatement, FN, dboField, odbAlter, O);
    // The default.
    if (M->DefaultClause() != T->DefaultClause() && !M->Computed()) AlterDefault();
    // A plain column put under a domain.
    if (M->DomainName.empty() != T->DomainName.empty() && DomainOf(M)) AddDomain();
}

}  // namespace

// Both conditions are needed: conversion allowed by the options, and a target below Firebird 3.
bool SysTablesConversionAllowed(TDBComparer& aComparer) {
    // Firebird 3 and later keep their system tables read-only.
    return aComparer.IBCompareOptions().AllowDataTypeConversion &&
           aComparer.TargetOptions().SQLServerVersion < st_Firebird_30;
}

// A is the master and B the target. The result is 0 for the same shape, 1 when A holds every value
// of B, and -1 otherwise. A named domain that is not found gives 1, so the change counts as
// lossless.
int CompareDataTypes(TFldData* A, TFldData* B) {
    if (!A->DomainName.empty()) {
        const TDmnData* dmn = DomainOf(A);
        if (!dmn) return 1;
        A = dmn->Data();
    }
    if (!B->DomainName.empty()) {
        const TDmnData* dmn = DomainOf(B);
        if (!dmn) return 1;
        B = dmn->Data();
    }
    // Any difference in array bounds counts as lossy.
    if (A->ArrayBoundsDiff(*B)) return -1;
    const TTypeShape to = ShapeOf(*A);
    const TTypeShape from = ShapeOf(*B);
    // Example: NUMERIC(9,0) against INTEGER differs in Type, so it is not 0, and KeepsEveryValue
    // gives 1.
    if (to.Kind == from.Kind && to.Type == from.Type && to.Digits == from.Digits && to.Scale == from.Scale &&
        to.Length == from.Length && SameCharSet(*A, *B) && A->BlobSubType == B->BlobSubType)
        return 0;
    // The arguments are swapped into conversion order: from the target B to the master A.
    return KeepsEveryValue(from, to, *B, *A) ? 1 : -1;
}

std::string NotNullWarning(const std::string& aWhat) { return aWhat + ": the statement fails while rows hold NULL"; }

// A pair missing either column writes nothing and leaves Changed as it was.
void AlterField(TDBComparer& aComparer, TTblData* aTable, TFldData* aMaster, TFldData* aTarget, bool& Changed) {
    if (!aMaster || !aTarget) return;
    TConversion(aComparer, aTable, aMaster, aTarget).AlterField(Changed);
}

// Each call builds a fresh TConversion, so fRefused starts false and a refusal from an earlier
// call is not seen.
void AlterFieldType(TDBComparer& aComparer, TTblData* aTable, TFldData* aMaster, TFldData* aTarget) {
    TConversion(aComparer, aTable, aMaster, aTarget).AlterFieldType();
}

void ConvertFieldSys(TDBComparer& aComparer, TTblData* aTable, TFldData* aMaster, TFldData* aTarget) {
    TConversion(aComparer, aTable, aMaster, aTarget).ConvertFieldSys();
}

}  // namespace qor
