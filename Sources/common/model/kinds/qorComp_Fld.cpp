/*
 * Column, parameter and type-record objects: turns a TFldData's type fields into DDL type text,
 * maps catalogue type codes to TDBFieldType, clears character sets and collations that equal their
 * defaults, and orders creates and drops around columns. The type text is built in layers.
 * PlainTypeDef writes the type word with its length, precision, array bounds and blob options.
 * FieldTypeDef chooses between the parameter, domain, TYPE OF and computed forms. TypeDef adds
 * character set, identity, default, NOT NULL, CHECK and collation in the order the owner needs.
 * Target version and dialect come from the server options, or from defaults when none are set.
 * TFldList owns its fields and keeps them in order, each paired with a name.
 */
#include "qorComp_Fld.h"

#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Gnt.h"
#include "qorComp_Idx.h"
#include "qorComp_OtherKinds.h"
#include "qorComp_Prc.h"
#include "qorComp_Tbl.h"
#include "qorComp_Udf.h"
#include "qorComp_Viw.h"
#include "qorObjs.h"
#include "qorSQLExec.h"
#include "qorUtils.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace qor {

namespace {

// The type word of every TDBFieldType, in ordinal order (iftDomain has none).
constexpr std::array<std::string_view, iftDomain + 1> kFieldTypeNames = {
    "? DataType", "INTEGER", "BIGINT", "FLOAT", "DOUBLE PRECISION", "FLOAT4", "FLOAT8", "DECFLOAT", "TINYINT",
    "REAL", "DOUBLE", "NUMBER", "LONG", "LONG RAW", "VARCHAR", "CHAR", "LONG VARCHAR", "VARCHAR2", "DATE", "TIME",
    "TIMESTAMP", "TIME", "TIMESTAMP", "DATETIME", "DATETIME2", "SMALLDATETIME", "DATETIMEOFFSET", "GRAPHIC",
    "VARGRAPHIC", "Geometry", "Point", "Curve", "LineString", "Surface", "Polygon", "GeometryCollection",
    "MultiPoint", "MultiCurve", "MultiLineString", "MultiSurface", "MultiPolygon", "BLOB", "CLOB", "DBCLOB",
    "BINARY", "LONG BINARY", "NUMERIC", "DECIMAL", "TEXT", "NCHAR", "NVARCHAR", "NVARCHAR2", "NTEXT", "NCLOB",
    "SMALLINT", "QUAD", "CSTRING", "NATIONAL CHAR", "RAW", "ROWID", "UROWID", "MEDIUMINT", "YEAR", "TINYBLOB",
    "MEDIUMBLOB", "LONGBLOB", "TINYTEXT", "MEDIUMTEXT", "LONGTEXT", "ENUM", "SET", "BIT", "VARBIT", "MONEY",
    "SMALLMONEY", "GUID", "VARBINARY", "IMAGE", "BFILE", "UNIQUEIDENTIFIER", "SYSNAME", "SQL_VARIANT", "CURSOR",
    "CURSOR VARYING", "TABLE", "XML", "INTERVAL YEAR TO MONTH", "INTERVAL DAY TO SECOND", "SERIAL", "BIGSERIAL",
    "BYTEA", "INTERVAL", "INT2", "INT4", "INT8", "OID", "BOOLEAN", ""};

// Versions that know a column's DEFAULT for routine parameters (" = value").
constexpr TIBSQLServerVersionSet kParamDefaultVersions = {st_InterBase_7x, st_InterBase_75, st_Firebird_25,
                                                          st_Firebird_30,  st_Firebird_40,  st_InterBase_2020};
// Versions with identity columns.
constexpr TIBSQLServerVersionSet kIdentityVersions = {st_Firebird_30, st_Firebird_40};

// A default-constructed options object shared by every field that has no server options; it is
// built on first use.
const TIBServerOptions& DefaultServerOptions() {
    static const TIBServerOptions options;
    return options;
}

bool IsBinaryType(TDBFieldType aType) { return aType == iftBinary || aType == iftVarBinary; }

// Firebird 4's INT128: the 128-bit number of the catalogue (type 26) without precision or scale;
// NUMERIC and DECIMAL of more than 18 digits are stored in the same type with a precision.
bool IsInt128(const TFldData& aFld) {
    return aFld.FieldType == iftNumeric && aFld.FldType == 26 && aFld.Precision == 0 && aFld.Scale == 0;
}

}  // namespace

std::string_view FieldTypeName(TDBFieldType aType) {
    const auto i = static_cast<std::size_t>(aType);
    // Out-of-range values fall back to the first entry instead of reading past the table.
    return i < kFieldTypeNames.size() ? kFieldTypeNames[i] : kFieldTypeNames[0];
}

TFldData::TFldData(TCustomObjs* aObjs, TDbObj* aOwnObj) : TDbObj(aObjs), OwnObj(aOwnObj) { SetObjType(dboField); }

// ---------------------------------------------------------------------------------------------
// Context

TIBSQLServerVersionType TFldData::TargetVersion() const {
    // Without server options, the defaults of TIBServerOptions decide the version, and likewise
    // the dialect below.
    const TIBServerOptions* options = IBserverOptions();
    return (options ? *options : DefaultServerOptions()).SQLServerVersion;
}

int TFldData::TargetDialect() const {
    const TIBServerOptions* options = IBserverOptions();
    return (options ? *options : DefaultServerOptions()).SQLDialect;
}

bool TFldData::FldCharsetCompare() const {
    const TIBServerOptions* options = IBserverOptions();
    // Without options, character-set comparison is off, and TypeDef then writes neither CHARACTER
    // SET nor COLLATE.
    return options && options->IBCompareOptions.FldCharsetCompare;
}

void TFldData::AddCommentOf(TDbObj* aObj, const std::string& aText) {
    if (TCustomSQLExec* exec = SQLExec()) exec->AddComment(aObj->GenComment(aText));
}

TDmnData* TFldData::DmnData() const {
    if (FieldType != iftDomain) return nullptr;
    const auto* objs = dynamic_cast<const TObjs*>(Objs());
    // Null when the field is not domain-based, when the collection is not a TObjs, or when no
    // domain of that name exists.
    return objs ? objs->GetDomain(DomainName) : nullptr;
}

std::string TFldData::DefValue() const {
    // A dialect-1 string default in double quotes becomes a dialect-3 literal.
    if (FDefValue.size() >= 2 && FDefValue.front() == '"' && FDefValue.back() == '"')
        return qorQuotedStr(std::string_view(FDefValue).substr(1, FDefValue.size() - 2), dbInterBase);
    return FDefValue;
}

bool UsableSource(const std::string& aSource, std::string_view aKeyword) {
    // True only when the source starts with the keyword in any case, holds more than the keyword,
    // and contains no "--" anywhere. A line comment would swallow any text appended after it.
    return aSource.size() > aKeyword.size() && qorSameText(std::string_view(aSource).substr(0, aKeyword.size()), aKeyword) &&
           aSource.find("--") == std::string::npos;
}

std::string TFldData::DefaultClause() const {
    const std::string defValue = DefValue();
    if (defValue.empty()) return {};
    // A dialect-1 string default is rewritten as a literal: its stored source would not do.
    if (defValue == FDefValue && UsableSource(DefaultSource, "DEFAULT")) return DefaultSource;
    // For example, FDefValue 0 with no usable source gives DEFAULT 0.
    return "DEFAULT " + defValue;
}

std::string TFldData::ParamDefaultClause() const {
    const std::string defValue = DefValue();
    if (defValue.empty()) return {};
    // The source as the catalogue keeps it ("default 1", "= 1"), its blanks and comments too; a
    // line comment at its end is closed by a line break before what follows.
    const std::string_view source = DefaultSource;
    // The keyword must be followed by whitespace, so "DEFAULTX" is not taken as a stored DEFAULT
    // clause.
    const bool keyword = source.size() > 7 && qorSameText(source.substr(0, 7), "DEFAULT") &&
                         std::isspace(static_cast<unsigned char>(source[7]));
    const bool stored = defValue == FDefValue && (keyword || (source.size() > 1 && source.front() == '='));
    // For example, FDefValue 5 with an empty source gives "= 5".
    if (!stored) return "= " + defValue;
    const std::size_t lineComment = DefaultSource.rfind("--");
    // Only a "--" after the last line break needs the closing CR LF. "= 1 -- one" gets one
    // appended; "= 1 -- one" followed by a line break does not.
    return lineComment != std::string::npos && DefaultSource.find('\n', lineComment) == std::string::npos
               ? DefaultSource + "\r\n"
               : DefaultSource;
}

std::string TFldData::CheckClause() const {
    if (CheckDef.empty()) return {};
    // The catalogue's source is used as typed when it begins with CHECK and has no line comment;
    // otherwise the keyword is joined directly to CheckDef as stored.
    if (UsableSource(CheckSource, "CHECK")) return CheckSource;
    return "CHECK" + CheckDef;
}

// ---------------------------------------------------------------------------------------------
// Type text

std::string TFldData::FieldTypeDef() {
    // A UDF argument given by position is written only as PARAMETER n, and TypeDef returns it
    // without further clauses.
    if (FncParameter != 0) return "PARAMETER " + std::to_string(FncParameter);
    if (FieldType == iftDomain) {
        std::string text = TypeOf ? "TYPE OF " : "";
        // TYPE OF COLUMN needs both the table and the column; if either is missing, the domain
        // name is used instead.
        if (!TypeOfTbl.empty() && !TypeOfFld.empty())
            return text + "COLUMN " + QuoteIdent(TypeOfTbl) + "." + QuoteIdent(TypeOfFld);
        return text + QuoteIdent(DomainName);
    }
    // For example, an INTEGER computed column gives INTEGER COMPUTED BY followed by its body.
    if (Computed()) return ComputedTypeText() + "COMPUTED BY " + Body();
    return PlainTypeDef();
}

std::string TFldData::ComputedTypeText() {
    // A computed column keeps its declared type: without it the server infers another one.
    return FieldType == iftUnknown || !Collation.empty() ? std::string() : PlainTypeDef() + " ";
}

std::string TFldData::PlainTypeDef() {
    const TIBSQLServerVersionType version = TargetVersion();
    // Binary strings are CHAR/VARCHAR in OCTETS on servers without BINARY and VARBINARY.
    const bool octets = IsBinaryType(FieldType) && version != st_Firebird_40;
    std::string text(FieldTypeName(FieldType));
    if (octets) text = FieldType == iftBinary ? "CHAR" : "VARCHAR";
    // An InterBase 2020 target gets BIGINT columns written as INTEGER.
    if (FieldType == iftBigInt && version == st_InterBase_2020) text = "INTEGER";
    // INT128 replaces NUMERIC here, and IsInt128 also suppresses the precision below.
    if (IsInt128(*this)) text = "INT128";

    // Length, precision and time zone belong to the type word; array bounds follow them.
    const int binaryLength = CharLength > 0 ? CharLength : FieldLength;
    switch (FieldType) {
        case iftChar:
        case iftNChar:
            // A length of 1 is left out, so CHAR(1) is written as bare CHAR.
            if (CharLength > 1) text += "(" + std::to_string(CharLength) + ")";
            break;
        case iftVarchar:
        case iftNVarChar:
        case iftCstring:
            if (CharLength > 0) text += "(" + std::to_string(CharLength) + ")";
            break;
        case iftBinary:
        case iftVarBinary:
            // In octets form, BINARY(1) becomes bare CHAR, while VARBINARY, and any native BINARY,
            // always gets its length. For example, VARBINARY of 10 on Firebird 3 gives VARCHAR(10)
            // CHARACTER SET OCTETS.
            if (!octets || FieldType == iftVarBinary || binaryLength > 1)
                text += "(" + std::to_string(binaryLength) + ")";
            break;
        case iftTime:
        case iftTimeStamp:
            // WITH TIME ZONE is written only for a Firebird 4 target.
            if (WithTimeZone && version == st_Firebird_40) text += " WITH TIME ZONE";
            break;
        case iftNumber:
        case iftNumeric:
        case iftDecimal:
            if (Precision != 0 && !IsInt128(*this)) {
                text += "(" + std::to_string(Precision);
                // For example, precision 15 and scale 2 give NUMERIC(15,2), while scale 0 gives
                // NUMERIC(15).
                if (Scale != 0) text += "," + std::to_string(Scale);
                text += ")";
            }
            break;
        case iftDecFloat:
            // A precision of 0 or 34 writes bare DECFLOAT.
            if (Precision != 0 && Precision != 34) text += "(" + std::to_string(Precision) + ")";
            break;
        default: break;
    }
    if (!ArrayBounds.empty()) {
        text += " [";
        for (std::size_t i = 0; i < ArrayBounds.size(); ++i) {
            if (i > 0) text += ", ";
            // For example, bounds 1:10 and 0:5 give " [1:10, 0:5]" after the type word.
            text += std::to_string(ArrayBounds[i].LowerBound) + ":" + std::to_string(ArrayBounds[i].UpperBound);
        }
        text += "]";
    }
    if (FieldType == iftBlob) {
        if (BlobSubType != 0) text += " SUB_TYPE " + std::to_string(BlobSubType);
        // A segment size of 0 or 80 is left out, and no segment size is written for an item owned
        // by a UDF.
        if (BlobSegSize != 0 && BlobSegSize != 80 && !dynamic_cast<const TUdfData*>(OwnObj))
            text += " SEGMENT SIZE " + std::to_string(BlobSegSize);
    }
    if (octets) text += " CHARACTER SET OCTETS";
    // Dialect 1 knows only DATE, which carries date and time.
    if (TargetDialect() != 3 && (FieldType == iftTime || FieldType == iftTimeStamp)) text = "DATE";
    return text;
}

std::string TFldData::TypeDef() {
    std::string text = FieldTypeDef();
    // Positional UDF arguments take no further clauses.
    if (FncParameter != 0) return text;
    const TIBServerOptions* options = IBserverOptions();
    const TIBSQLServerVersionType version = TargetVersion();
    const bool charsetCompare = FldCharsetCompare();

    if (FncByDescriptor) text += " BY DESCRIPTOR";
    if (FncByValue) text += " BY VALUE";
    std::string charSet;
    // A domain or TYPE OF [COLUMN] names the whole type, its character set included.
    if (charsetCompare && !CharSet.empty() && DomainName.empty() && FieldType != iftDomain && !IsBinaryType(FieldType) &&
        (CharSet != (options ? options->DBCharSet() : std::string()) || !Collation.empty()))
        charSet = " CHARACTER SET " + CharSet;
    // The character set of a computed column belongs to its type, before COMPUTED BY. A
    // collation cannot be declared there: a computed column with one has the type, character set
    // and collation the server infers from its expression, and is written without a type.
    if (Computed() && !Collation.empty()) return "COMPUTED BY " + Body();
    if (Computed() && FieldType != iftUnknown && FieldType != iftDomain)
        return PlainTypeDef() + charSet + " COMPUTED BY " + Body();
    // A computed column without a declared type already has its COMPUTED BY text from FieldTypeDef
    // and gets no character set.
    if (!Computed()) text += charSet;
    if (Identity && kIdentityVersions.Contains(version)) {
        // Firebird 3 knows only BY DEFAULT.
        text += IdentityAlways && version == st_Firebird_40 ? " GENERATED ALWAYS AS IDENTITY"
                                                            : " GENERATED BY DEFAULT AS IDENTITY";
        // For example, seed 100 gives START WITH 100, and seed 0 is left out.
        if (IdentitySeed != 0) text += " (START WITH " + std::to_string(IdentitySeed) + ")";
    }

    // A routine parameter's default comes last: the server takes NOT NULL and COLLATE only
    // before it, while a column's default goes before its constraints.
    const bool parameter = dynamic_cast<const TPrcData*>(OwnObj) != nullptr;
    std::string defaultText;
    if (const std::string defValue = DefValue(); !defValue.empty()) {
        // A domain-based item writes its own default too: it may override the domain's.
        if (parameter && kParamDefaultVersions.Contains(version)) defaultText = " " + ParamDefaultClause();
        if (!parameter) defaultText = " " + DefaultClause();
    }
    if (!parameter) text += defaultText;
    // An identity column is written without NOT NULL, and a named NOT NULL constraint keeps its
    // name.
    if (!Identity && !Nullable) text += (CtrName.empty() ? "" : " CONSTRAINT " + QuoteIdent(CtrName)) + " NOT NULL";
    if (!CheckDef.empty()) text += " " + CheckClause();
    if (charsetCompare && !Collation.empty()) text += " COLLATE " + QuoteIdent(Collation);
    if (parameter) text += defaultText;
    return text;
}

// Maps catalogue type codes to field types, and unlisted codes give iftUnknown. Codes 28 and 29
// also set WithTimeZone on this field, so call it on the field that will hold the result.
TDBFieldType TFldData::FldTypeFromIbType(int IbType, int IbSubType) {
    switch (IbType) {
        case 7: return iftSmallInt;
        case 8: return iftInteger;
        case 9: return iftQuad;
        case 10: return iftFloat;
        case 12: return iftDate;
        case 13: return iftTime;
        // Subtype 1 selects the binary variant, here and for code 37.
        case 14: return IbSubType == 1 ? iftBinary : iftChar;
        case 16: return iftBigInt;
        case 17:
        case 23: return iftBoolean;
        case 24:
        case 25: return iftDecFloat;
        case 26: return iftNumeric;
        case 27: return iftDoublePrecision;
        case 28: WithTimeZone = true; return iftTime;
        case 29: WithTimeZone = true; return iftTimeStamp;
        // This code depends on the target dialect: TIMESTAMP in dialect 3, DATE otherwise.
        case 35: return TargetDialect() == 3 ? iftTimeStamp : iftDate;
        case 37: return IbSubType == 1 ? iftVarBinary : iftVarchar;
        case 40: return iftCstring;
        case 261: return iftBlob;
        default: return iftUnknown;
    }
}

bool TFldData::IsCharType() const {
    switch (FieldType) {
        case iftVarchar:
        case iftChar:
        case iftNChar:
        case iftCstring: return true;
        // Only blobs of subtype 1 count as character data.
        case iftBlob: return BlobSubType == 1;
        case iftDomain: {
            const TDmnData* dmn = DmnData();
            // A domain-based field is character data when its domain's type is; a domain that
            // cannot be found counts as not.
            return dmn && dmn->Data()->IsCharType();
        }
        default: return false;
    }
}

std::string TFldData::DefaultCharSet() const {
    if (!IsCharType()) return {};
    // The set is taken from the field itself, then from its domain, then from the database
    // default.
    if (!CharSet.empty()) return CharSet;
    if (const TDmnData* dmn = DmnData(); dmn && !dmn->Data()->CharSet.empty()) return dmn->Data()->CharSet;
    return Objs() ? Objs()->IBServerOptions.DBCharSet() : std::string();
}

void TFldData::GetCharsetCollation(int aCharsetID, const std::string& aCharsetName, int aCollationID,
                                   const std::string& aCollationName) {
    // Stores the catalogue's set and collation, then clears those equal to the defaults, so that
    // TypeDef writes only the ones that are not defaults.
    if (IsCharType()) {
        CharSetID = aCharsetID;
        CharSet = aCharsetName;
        CollationID = aCollationID;
        Collation = aCollationName;
        // Only a collation other than the default (the set's own, or the domain's) is kept.
        const TDmnData* dmn = FieldType == iftDomain ? DmnData() : nullptr;
        // A domain without a collation of its own has its set's default one: the set's own, or
        // the one the database made its default (ALTER CHARACTER SET).
        std::string setCollation = DefaultCharSet();
        if (const TCustomObjs* objs = Objs())
            if (const auto made = objs->CharSetCollations.find(setCollation); made != objs->CharSetCollations.end())
                setCollation = made->second;
        const bool setDefault = Collation == setCollation;
        // For example, a plain UTF8 column with collation UTF8 loses the collation. A domain-based
        // column drops a collation equal to its domain's, or equal to the set default when the
        // domain has none.
        if (dmn ? Collation == dmn->Data()->Collation || (dmn->Data()->Collation.empty() && setDefault) : setDefault) {
            Collation.clear();
            CollationID = 0;
        }
        const std::string dbCharSet = Objs() ? Objs()->IBServerOptions.DBCharSet() : std::string();
        // A set equal to the database's set is cleared, and so is NONE when the database has no
        // set.
        if (aCharsetName == dbCharSet || (aCharsetName == "NONE" && dbCharSet.empty())) {
            CharSet.clear();
            CharSetID = 0;
        }
    } else {
        // Non-character types only clear their collation; the given set and collation are not
        // stored.
        Collation.clear();
        CollationID = 0;
    }
    // A computed column's collation other than its set's default comes from its expression: a
    // declared type takes none (see TypeDef).
}

bool TFldData::ArrayBoundsDiff(const TFldData& fData) const {
    // Different numbers of dimensions count as a difference; otherwise each lower and upper bound
    // is compared in order.
    if (ArrayBounds.size() != fData.ArrayBounds.size()) return true;
    for (std::size_t i = 0; i < ArrayBounds.size(); ++i)
        if (ArrayBounds[i].LowerBound != fData.ArrayBounds[i].LowerBound ||
            ArrayBounds[i].UpperBound != fData.ArrayBounds[i].UpperBound)
            return true;
    return false;
}

// Copies only the type part. Name, nullability, default, check and the other options stay as they
// are; Assign copies those as well.
void TFldData::AssignDataType(const TFldData& fData) {
    FieldType = fData.FieldType;
    FieldLength = fData.FieldLength;
    CharLength = fData.CharLength;
    FldType = fData.FldType;
    Precision = fData.Precision;
    Scale = fData.Scale;
    DomainName = fData.DomainName;
    CharSet = fData.CharSet;
    CharSetID = fData.CharSetID;
    SetBody(fData.Body());
    Collation = fData.Collation;
    CollationID = fData.CollationID;
    BlobSubType = fData.BlobSubType;
    BlobSubTypeIdent = fData.BlobSubTypeIdent;
    BlobSegSize = fData.BlobSegSize;
    TypeOf = fData.TypeOf;
    TypeOfTbl = fData.TypeOfTbl;
    TypeOfFld = fData.TypeOfFld;
}

void TFldData::Assign(const TFldData& fData) {
    AssignDataType(fData);
    SetObjName(fData.ObjName());
    Nullable = fData.Nullable;
    Position = fData.Position;
    // The copy stores the result of DefValue, so a dialect-1 default in double quotes arrives
    // already rewritten as a quoted literal.
    FDefValue = fData.DefValue();
    Exists = fData.Exists;
    Compare = fData.Compare;
    DomainSchema = fData.DomainSchema;
    CheckDef = fData.CheckDef;
    // A source that DefValue rewrote (a dialect-1 string) is not the copy's: it would stand for
    // the literal again.
    DefaultSource = fData.DefValue() == fData.FDefValue ? fData.DefaultSource : std::string();
    CheckSource = fData.CheckSource;
    SetDescription(fData.Description());
    InOut = fData.InOut;
    FncByValue = fData.FncByValue;
    FncByDescriptor = fData.FncByDescriptor;
    FncParameter = fData.FncParameter;
    IndexSortType = fData.IndexSortType;
    DBPosition = fData.DBPosition;
    Identity = fData.Identity;
    IdentityAlways = fData.IdentityAlways;
    IdentitySeed = fData.IdentitySeed;
    IdentityIncrement = fData.IdentityIncrement;
    WithTimeZone = fData.WithTimeZone;
    Unsigned = fData.Unsigned;
    ZeroFill = fData.ZeroFill;
    Binary = fData.Binary;
    AutoInc = fData.AutoInc;
    CtrName = fData.CtrName;
    WithLocalTimeZone = fData.WithLocalTimeZone;
    Logged = fData.Logged;
    Compact = fData.Compact;
}

// ---------------------------------------------------------------------------------------------
// Column DDL

std::string TFldData::GetCaption() { return ObjName(); }

std::string TFldData::Def() {
    // An unnamed item, such as a domain's type record, writes only its type.
    if (ObjName().empty()) return TypeDef();
    return QuoteIdent(ObjName()) + " " + TypeDef();
}

std::string TFldData::CreateDef() {
    // Excluded columns produce no statement.
    if (CompExclude) return {};
    // The table name comes from the owner when there is one, else from OwnName; DropDef always
    // uses OwnName.
    const std::string table = OwnObj ? OwnObj->RefObjName() : OwnName;
    return "ALTER TABLE " + QuoteIdent(table) + " ADD " + Def();
}

std::string TFldData::DropDef() { return "ALTER TABLE " + QuoteIdent(OwnName) + " DROP " + QuoteIdent(ObjName()); }

void TFldData::DoBeforeCreate() {
    TDbObj::DoBeforeCreate();
    if (FieldType == iftDomain) {
        TCustomObjs* master = Objs() ? Objs()->ObjsMaster() : nullptr;
        if (auto* objs = dynamic_cast<TObjs*>(master))
            if (TDmnData* dmn = objs->GetDomain(DomainName); dmn && !dmn->ObjCreated()) dmn->CreateDependDef();
    }
    if (Computed()) {
        for (int i = 0; i < UseOf().Count(); ++i) {
            TDependObj* link = UseOf().Items(i);
            if (!link->Active) continue;
            // UDFs used by a computed column's expression are created first, and their links are
            // deactivated so each is created once.
            if (auto* udf = dynamic_cast<TUdfData*>(link->Obj)) {
                udf->CreateDependDef();
                link->Active = false;
            }
        }
    }
}

void TFldData::DoBeforeDrop() {
    const std::string self = OwnName + "(" + ObjName() + ")";
    for (int i = 0; i < UseIn().Count(); ++i) {
        TDependObj* link = UseIn().Items(i);
        TDbObj* user = link->Obj;
        if (!link->Active || !user) continue;
        if (auto* prc = dynamic_cast<TPrcData*>(user)) {
            // A procedure whose body is already empty is skipped, and its link stays active.
            if (prc->HasEmptyBody()) continue;
            // The procedure is kept: only its body goes while the column changes.
            AddCommentOf(prc, "Empty " + prc->ObjName() + " for drop " + self);
            prc->AssignEmptyBody(true);
            link->Active = false;
        } else if (auto* fld = dynamic_cast<TFldData*>(user); fld && fld->Computed()) {
            AddCommentOf(fld, "Drop " + fld->OwnName + "(" + fld->ObjName() + ") for drop " + self);
            fld->DropDependDef();
            link->Active = false;
        } else if (dynamic_cast<TIdxData*>(user) || dynamic_cast<TCtrData*>(user) || dynamic_cast<TPblData*>(user)) {
            user->DropDependDef();
            link->Active = false;
        }
    }
    // Views reach a column through its table: every view on the table goes.
    TCustomObjs* target = Objs() ? Objs()->ObjsTarget() : nullptr;
    if (target) {
        for (TDbObj* obj : target->Viw) {
            for (int i = 0; i < obj->UseOf().Count(); ++i) {
                TDependObj* link = obj->UseOf().Items(i);
                // Any active view link to the owning table qualifies, whether or not the view
                // reads this column.
                if (link->Active && dynamic_cast<TTblData*>(link->Obj) && link->ObjName() == OwnName) {
                    link->Active = false;
                    obj->DropDependDef();
                }
            }
        }
    }
    // The base handling runs only after the dependents have been dropped.
    TDbObj::DoBeforeDrop();
}

void TFldData::DoAfterDrop() {
    TDbObj::DoAfterDrop();
    if (auto* tbl = dynamic_cast<TTblData*>(OwnObj)) {
        // After a table column is dropped, the table is flagged to update its field positions, and
        // the grants on that column are forgotten.
        tbl->SetUpdateFieldPosition(true);
        ForgetGrantsOnColumn(Objs(), OwnName, ObjName());
    }
}

// ---------------------------------------------------------------------------------------------
// TFldList

int TFldList::IndexOf(std::string_view aName) const {
    // Linear search by exact, case-sensitive name; with duplicate names the first one wins, and -1
    // means no match.
    for (std::size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].Name == aName) return static_cast<int>(i);
    return -1;
}

TFldData* TFldList::Find(std::string_view aName) const {
    const int i = IndexOf(aName);
    return i < 0 ? nullptr : Objects(i);
}

TFldData* TFldList::Add(std::unique_ptr<TFldData> aFld) {
    std::string name = aFld->ObjName();
    // The entry's name is a copy taken now. A later SetObjName on the field does not change it;
    // only Rename updates both.
    fItems.push_back({std::move(name), std::move(aFld)});
    return fItems.back().Obj.get();
}

void TFldList::AddName(std::string aName, std::unique_ptr<TFldData> aFld) {
    // The entry's name is aName, which may differ from the field's ObjName.
    fItems.push_back({std::move(aName), std::move(aFld)});
}

// There is no range check, so aIndex must be a valid position. Ownership passes to the caller, and
// the entries after it move down by one.
std::unique_ptr<TFldData> TFldList::Take(int aIndex) {
    const auto at = fItems.begin() + aIndex;
    std::unique_ptr<TFldData> fld = std::move(at->Obj);
    fItems.erase(at);
    return fld;
}

void TFldList::Rename(std::string_view aOldName, const std::string& aNewName) {
    const int at = IndexOf(aOldName);
    // Unknown names are ignored. Only the first entry with the old name is renamed, and its field
    // with it.
    if (at < 0) return;
    Item& item = fItems[static_cast<std::size_t>(at)];
    item.Name = aNewName;
    if (item.Obj) item.Obj->SetObjName(aNewName);
}

void TFldList::Insert(int aIndex, std::unique_ptr<TFldData> aFld) {
    std::string name = aFld->ObjName();
    // An index at or past the end appends the field.
    const auto at = static_cast<std::size_t>(std::max(aIndex, 0)) < fItems.size() ? fItems.begin() + aIndex : fItems.end();
    fItems.insert(at, {std::move(name), std::move(aFld)});
}

}  // namespace qor
