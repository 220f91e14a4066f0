// Hand-built master and target structures compared by a real comparer, for the tests of domains,
// tables, columns and type conversion: builders for typed columns and domains, the generated
// statements and warnings, and their execution on a scratch database.
#pragma once

#include "IBTestAttachment.h"
#include "ScratchDatabase.h"
#include "qorComp_Dmn.h"
#include "qorComp_Fld.h"
#include "qorComp_Tbl.h"
#include "qorDBComparer.h"
#include "qorDBStructure.h"
#include "qorObjs.h"
#include "qorSQLExec.h"
#include "qorStatement.h"
#include "qorUtils.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qor::kindskit {

// A type (and constraints) for a column or a domain, composed with "+".
struct TType {
    std::function<void(TFldData&)> Set;
    void operator()(TFldData& f) const {
        if (Set) Set(f);
    }
    TType operator+(const TType& aMore) const {
        auto a = Set;
        auto b = aMore.Set;
        return {[a, b](TFldData& f) {
            if (a) a(f);
            if (b) b(f);
        }};
    }
};

inline TType Plain(TDBFieldType aType) {
    return {[aType](TFldData& f) { f.FieldType = aType; }};
}
inline TType SmallInt() { return Plain(iftSmallInt); }
inline TType Integer() { return Plain(iftInteger); }
inline TType BigInt() { return Plain(iftBigInt); }
inline TType Float() { return Plain(iftFloat); }
inline TType Double() { return Plain(iftDoublePrecision); }
inline TType Date() { return Plain(iftDate); }
inline TType TimeStamp() { return Plain(iftTimeStamp); }
inline TType Text(TDBFieldType aType, int aLength) {
    return {[aType, aLength](TFldData& f) {
        f.FieldType = aType;
        f.CharLength = aLength;
        f.FieldLength = aLength;
    }};
}
inline TType VarChar(int aLength) { return Text(iftVarchar, aLength); }
inline TType Char(int aLength) { return Text(iftChar, aLength); }
inline TType Numeric(int aPrecision, int aScale, TDBFieldType aScaled = iftNumeric) {
    return {[=](TFldData& f) {
        f.FieldType = aScaled;
        f.Precision = aPrecision;
        f.Scale = aScale;
        f.NumericFieldType = aPrecision < 5 ? iftSmallInt : aPrecision < 10 ? iftInteger : iftBigInt;
    }};
}
inline TType Blob(int aSubType, int aSegment = 80) {
    return {[=](TFldData& f) {
        f.FieldType = iftBlob;
        f.BlobSubType = aSubType;
        f.BlobSegSize = aSegment;
    }};
}
inline TType Domain(const std::string& aName) {
    return {[aName](TFldData& f) {
        f.FieldType = iftDomain;
        f.DomainName = aName;
    }};
}
inline TType Computed(const std::string& aBody) {
    return {[aBody](TFldData& f) { f.SetBody(aBody); }};
}
inline TType NotNull() {
    return {[](TFldData& f) { f.Nullable = false; }};
}
inline TType Default(const std::string& aValue) {
    return {[aValue](TFldData& f) { f.SetDefValue(aValue); }};
}
inline TType CharSet(const std::string& aName) {
    return {[aName](TFldData& f) { f.CharSet = aName; }};
}
inline TType Collate(const std::string& aName) {
    return {[aName](TFldData& f) { f.Collation = aName; }};
}
inline TType Check(const std::string& aCheck) {
    return {[aCheck](TFldData& f) { f.CheckDef = aCheck; }};
}
inline TType Identity() {
    return {[](TFldData& f) { f.Identity = true; }};
}
inline TType Array(std::vector<TDbArrayBound> aBounds) {
    return {[aBounds](TFldData& f) { f.ArrayBounds = aBounds; }};
}

// One column: its name and type.
struct TCol {
    std::string Name;
    TType Type;
};

inline void Configure(TObjs& aObjs, TIBSQLServerVersionType aVersion, const std::string& aCharSet) {
    aObjs.SetDatabaseType(dbInterBase);
    aObjs.IBServerOptions.SQLServerVersion = aVersion;
    aObjs.IBServerOptions.SQLDialect = 3;
    aObjs.IBServerOptions.SetDBCharSet(aCharSet);
}

inline TTblData* AddTable(TObjs& aObjs, const std::string& aName, const std::vector<TCol>& aColumns) {
    auto tbl = std::make_unique<TTblData>(&aObjs);
    tbl->SetObjName(aName);
    int position = 0;
    for (const TCol& col : aColumns) {
        auto fld = std::make_unique<TFldData>(&aObjs, tbl.get());
        fld->SetObjName(col.Name);
        fld->OwnName = aName;
        fld->Position = position++;
        col.Type(*fld);
        tbl->Flds.Add(std::move(fld));
    }
    return aObjs.AddObj(std::move(tbl));
}

inline TDmnData* AddDomain(TObjs& aObjs, const std::string& aName, const TType& aType) {
    auto dmn = std::make_unique<TDmnData>(&aObjs);
    dmn->SetObjName(aName);
    aType(*dmn->Data());
    return aObjs.AddObj(std::move(dmn));
}

// A master and a target structure compared by one comparer into one statement list.
struct TKindsCompare {
    TDBStructure MasterStructure;
    TDBStructure TargetStructure;
    TSQLExec Exec;
    TDBComparer Comparer;
    TObjs& Master;
    TObjs& Target;

    explicit TKindsCompare(TIBSQLServerVersionType aVersion = st_Firebird_30, const std::string& aCharSet = "UTF8")
        : Master(*MasterStructure.Metadata()), Target(*TargetStructure.Metadata()) {
        Configure(Master, aVersion, aCharSet);
        Configure(Target, aVersion, aCharSet);
        Comparer.SetDBStructureMaster(&MasterStructure);
        Comparer.SetDBStructureTarget(&TargetStructure);
        Comparer.SetSQLExec(&Exec);
        Comparer.IBCompareOptions().FldCharsetCompare = true;
    }

    // The same table on both sides.
    std::pair<TTblData*, TTblData*> Tables(const std::string& aName, const std::vector<TCol>& aMaster,
                                           const std::vector<TCol>& aTarget) {
        return {AddTable(Master, aName, aMaster), AddTable(Target, aName, aTarget)};
    }

    void Compare() { Comparer.CompareDatabases(); }

    // The statements that change the database (header and comments left out).
    std::vector<std::string> Statements() const {
        std::vector<std::string> texts;
        for (int i = 0; i < Exec.StatementsCount(); ++i)
            if (const TStatement* st = Exec.Statement(i); st->Typ == stStatement) texts.push_back(st->TextStr());
        return texts;
    }
    // Every statement and comment, joined.
    std::string Script() const {
        std::string text;
        for (int i = 0; i < Exec.StatementsCount(); ++i) text += Exec.Statement(i)->TextStr();
        return text;
    }
    std::vector<std::string> Warnings() const {
        std::vector<std::string> lines;
        for (const TWrnLine& line : Comparer.WrnScript()) lines.push_back(line.Text);
        return lines;
    }
    // The text of the statement a warning line concerns; empty without one.
    std::string WarningStatement(std::size_t aIndex) const {
        const TStatement* st = Comparer.WrnScript().at(aIndex).Statement;
        return st ? st->TextStr() : std::string();
    }
    // Runs the statements in order on the server, each committed.
    void ExecuteOn(const velmora::test::ScratchDatabase& aDb) const {
        for (const std::string& text : Statements()) aDb.Execute(text);
    }
};

inline bool Contains(const std::string& aText, const std::string& aPart) { return aText.find(aPart) != std::string::npos; }

inline bool HasWarning(const TKindsCompare& aCmp, const std::string& aPart) {
    for (const std::string& line : aCmp.Warnings())
        if (Contains(line, aPart)) return true;
    return false;
}

// One case of a text table: a master and a target type on one server version, a part of the
// script expected and a part of some warning line (whose statement must be set); "" for none.
struct TVersionCase {
    const char* what;
    TIBSQLServerVersionType version;
    bool allow;  // AllowDataTypeConversion
    TType master;
    TType target;
    const char* statement;
    const char* warning;
};

// Compares the objects aBuild files for the case and checks the script and the warnings.
template <typename Build, typename Check>
void RunVersionCase(const TVersionCase& aCase, Build aBuild, Check aCheck) {
    TKindsCompare cmp(aCase.version);
    cmp.Comparer.IBCompareOptions().AllowDataTypeConversion = aCase.allow;
    aBuild(cmp);
    cmp.Compare();
    const std::string script = cmp.Script();
    aCheck(Contains(script, aCase.statement), script);
    if (*aCase.warning) {
        bool named = true;
        for (const TWrnLine& line : cmp.Comparer.WrnScript()) named = named && line.Statement;
        aCheck(HasWarning(cmp, aCase.warning) && named, script);
    }
}

// The rows of a query on the server, each as its trimmed values joined by "|" (NULL as <null>).
inline std::vector<std::string> Rows(const velmora::test::ScratchDatabase& aDb, const std::string& aSql) {
    velmora::test::AttachedStatement q(aDb.ConnectionString());
    q.SQL.SQL().SetText(aSql);
    q.SQL.ExecQuery();
    std::vector<std::string> rows;
    while (q.SQL.Next()) {
        std::string row;
        for (int i = 0; i < q.SQL.Fields().Count(); ++i) {
            const TQORField& f = q.SQL.Fields()[i];
            if (i > 0) row += "|";
            row += f.IsNull() ? std::string("<null>") : qorTrim(f.AsString());
        }
        rows.push_back(row);
    }
    q.Transaction.Commit();
    return rows;
}

// Each column of a table in position order: name, type code, character length, character set,
// collation, NOT NULL flag and domain ("name|type|length|charset|collation|notnull|source").
inline std::vector<std::string> Columns(const velmora::test::ScratchDatabase& aDb, const std::string& aTable) {
    return Rows(aDb,
                "SELECT R.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, C.RDB$CHARACTER_SET_NAME, "
                "COALESCE(R.RDB$COLLATION_ID, F.RDB$COLLATION_ID), COALESCE(R.RDB$NULL_FLAG, 0), "
                "IIF(R.RDB$FIELD_SOURCE STARTING WITH 'RDB$', '', R.RDB$FIELD_SOURCE) "
                "FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                "LEFT JOIN RDB$CHARACTER_SETS C ON C.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                "WHERE R.RDB$RELATION_NAME = '" +
                    aTable + "' ORDER BY R.RDB$FIELD_POSITION");
}

}  // namespace qor::kindskit
