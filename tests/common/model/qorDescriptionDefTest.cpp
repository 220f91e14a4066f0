// Description statements in every mode, with an apostrophe in the text and in the name, and a
// double quote in a quoted name.
#include "qorObjsTestKit.h"

#include "qorComp_Clt.h"
#include "qorComp_Dmn.h"
#include "qorComp_Idx.h"
#include "qorComp_Udf.h"
#include "qorDescriptionDef.h"

#include "ScratchDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qor;
using namespace qor::testkit;

namespace {

// One row of the table below: a label streamed on failure, the description mode and server version
// set on a fresh collection, a builder that files and names the object in that collection, and the
// exact text DescriptionDef must return.
struct DescriptionCase {
    const char* what;
    TUpdateDescriptionType mode;
    TIBSQLServerVersionType version;
    // The builder gets the collection after its mode and version are set, so the object it files
    // reads those options when DescriptionDef runs.
    std::function<TDbObj*(TObjs&)> build;
    const char* expected;
};

// Objects named O'NEIL (quoted "O'NEIL" as an identifier, 'O''NEIL' as a literal) with the
// description It's new.
TDbObj* Named(TDbObj* aObj) {
    // The apostrophe shows both quoting rules in each expected text: inside a double-quoted
    // identifier it stays single ("O'NEIL"), inside a string literal it is doubled ('O''NEIL'),
    // and the description becomes 'It''s new'.
    aObj->SetObjName("O'NEIL");
    aObj->SetDescription("It's new");
    return aObj;
}

// Creates a field owned by aOwner, hands it to aList (which keeps ownership and returns the raw
// pointer), then names it O'NEIL.
TDbObj* ColumnOf(TObjs& aObjs, TDbObj* aOwner, TFldList& aList) {
    auto fld = std::make_unique<TFldData>(&aObjs, aOwner);
    // Column and parameter statements name their owner through OwnName, so it must match the
    // owner's name: a table named A"B yields WHERE RDB$RELATION_NAME = 'A"B' and COLUMN
    // "A""B"."O'NEIL".
    fld->OwnName = aOwner->ObjName();
    TFldData* column = aList.Add(std::move(fld));
    return Named(column);
}

TDbObj* TableColumn(TObjs& o) {
    // The double quote in the table name is doubled only inside a quoted identifier ("A""B") and
    // left as is inside a literal ('A"B').
    TTblData* t = Table(o, "A\"B", {});
    return ColumnOf(o, t, t->Flds);
}
// View columns sit in the view's Flds, so DESCRIBE writes VIEW V and InterBase 2020 writes COLUMN
// V."O'NEIL".
TDbObj* ViewColumn(TObjs& o) {
    TViwData* v = View(o, "V", "SELECT 1 FROM RDB$DATABASE");
    return ColumnOf(o, v, v->Flds);
}
// Parameters go into the procedure's Params list, so their statements carry PROCEDURE P or
// P."O'NEIL".
TDbObj* Param(TObjs& o) {
    TPrcData* p = Procedure(o, "P", "AS BEGIN EXIT; END");
    return ColumnOf(o, p, p->Params);
}
// Files a bare object of kind T under X, then renames it, so the statement uses the new name
// O'NEIL.
template <typename T>
TDbObj* Kind(TObjs& o) {
    return Named(File<T>(o, "X"));
}
// Func marks the procedure as a function: COMMENT ON then writes FUNCTION, while the InterBase
// 2020 row still writes PROCEDURE.
TDbObj* Function(TObjs& o) {
    auto* prc = static_cast<TPrcData*>(Named(File<TPrcData>(o, "X")));
    prc->Func = true;
    return prc;
}

// Rows are grouped by mode. A collation has no system-table form and gets a plain comment with its
// apostrophe left single, and it gets nothing in DESCRIBE mode. The InterBase 2020 rows write
// ALTER DESCRIPTION whichever of the three modes is set.
const DescriptionCase Cases[] = {
    {"table, system tables", udSysTables, st_Firebird_30, Kind<TTblData>,
     "UPDATE RDB$RELATIONS SET RDB$DESCRIPTION = \r\n'It''s new'\r\nWHERE RDB$RELATION_NAME = 'O''NEIL'"},
    {"domain, system tables", udSysTables, st_Firebird_30, Kind<TDmnData>,
     "UPDATE RDB$FIELDS SET RDB$DESCRIPTION = \r\n'It''s new'\r\nWHERE RDB$FIELD_NAME = 'O''NEIL'"},
    {"table column, system tables", udSysTables, st_Firebird_30, TableColumn,
     "UPDATE RDB$RELATION_FIELDS SET RDB$DESCRIPTION = \r\n'It''s new'\r\n"
     "WHERE RDB$RELATION_NAME = 'A\"B' AND RDB$FIELD_NAME = 'O''NEIL'"},
    {"parameter, system tables", udSysTables, st_Firebird_30, Param,
     "UPDATE RDB$PROCEDURE_PARAMETERS SET RDB$DESCRIPTION = \r\n'It''s new'\r\n"
     "WHERE RDB$PROCEDURE_NAME = 'P' AND RDB$PARAMETER_NAME = 'O''NEIL'"},
    {"collation, system tables", udSysTables, st_Firebird_30, Kind<TCltData>, "/* It's new */"},
    {"table, DESCRIBE", udDescribe, st_Firebird_30, Kind<TTblData>, "DESCRIBE TABLE \"O'NEIL\"\r\n'It''s new'"},
    {"external function, DESCRIBE", udDescribe, st_Firebird_30, Kind<TUdfData>,
     "DESCRIBE FUNCTION \"O'NEIL\"\r\n'It''s new'"},
    {"table column, DESCRIBE", udDescribe, st_Firebird_30, TableColumn,
     "DESCRIBE FIELD \"O'NEIL\" TABLE \"A\"\"B\"\r\n'It''s new'"},
    {"view column, DESCRIBE", udDescribe, st_Firebird_30, ViewColumn, "DESCRIBE FIELD \"O'NEIL\" VIEW V\r\n'It''s new'"},
    {"parameter, DESCRIBE", udDescribe, st_Firebird_30, Param,
     "DESCRIBE PARAMETER \"O'NEIL\" PROCEDURE P\r\n'It''s new'"},
    {"collation, DESCRIBE", udDescribe, st_Firebird_30, Kind<TCltData>, ""},
    {"index, COMMENT ON", udComment, st_Firebird_30, Kind<TIdxData>, "COMMENT ON INDEX \"O'NEIL\" IS\r\n'It''s new'"},
    {"procedure, COMMENT ON", udComment, st_Firebird_30, Kind<TPrcData>,
     "COMMENT ON PROCEDURE \"O'NEIL\" IS\r\n'It''s new'"},
    {"function, COMMENT ON", udComment, st_Firebird_30, Function, "COMMENT ON FUNCTION \"O'NEIL\" IS\r\n'It''s new'"},
    {"external function, COMMENT ON", udComment, st_Firebird_30, Kind<TUdfData>,
     "COMMENT ON EXTERNAL FUNCTION \"O'NEIL\" IS\r\n'It''s new'"},
    {"table column, COMMENT ON", udComment, st_Firebird_30, TableColumn,
     "COMMENT ON COLUMN \"A\"\"B\".\"O'NEIL\" IS\r\n'It''s new'"},
    {"parameter, COMMENT ON", udComment, st_Firebird_30, Param, "COMMENT ON PARAMETER P.\"O'NEIL\" IS\r\n'It''s new'"},
    {"table, InterBase 2020", udComment, st_InterBase_2020, Kind<TTblData>,
     "ALTER DESCRIPTION FOR TABLE \"O'NEIL\" SET\r\n'It''s new'"},
    {"function, InterBase 2020", udSysTables, st_InterBase_2020, Function,
     "ALTER DESCRIPTION FOR PROCEDURE \"O'NEIL\" SET\r\n'It''s new'"},
    {"view column, InterBase 2020", udDescribe, st_InterBase_2020, ViewColumn,
     "ALTER DESCRIPTION FOR COLUMN V.\"O'NEIL\" SET\r\n'It''s new'"},
    {"parameter, InterBase 2020", udDescribe, st_InterBase_2020, Param,
     "ALTER DESCRIPTION FOR PARAMETER P.\"O'NEIL\" SET\r\n'It''s new'"},
};

// Each row builds a new collection, so the mode, version and objects of one row cannot reach the
// next.
TEST(DescriptionDef, EveryModeQuotesNamesAndDoublesApostrophes) {
    for (const DescriptionCase& c : Cases) {
        TObjs objs;
        ConfigureFirebird(objs, nullptr);
        // Set after ConfigureFirebird, so these two options override whatever it chose.
        objs.IBServerOptions.IBCompareOptions.UpdateDescriptionMode = c.mode;
        objs.IBServerOptions.SQLServerVersion = c.version;
        TDbObj* obj = c.build(objs);
        EXPECT_EQ(obj->DescriptionDef(), c.expected) << c.what;
    }
}

// DescriptionDef returns an empty string when the object is excluded from comparison or when
// descriptions are removed from the compared classes.
TEST(DescriptionDef, NothingWhenDescriptionsAreNotComparedOrTheObjectIsExcluded) {
    TObjs objs;
    ConfigureFirebird(objs, nullptr);
    TDbObj* t = Kind<TTblData>(objs);
    // A non-empty text with default settings proves that each empty result below comes from the
    // flag just changed.
    ASSERT_FALSE(t->DescriptionDef().empty());
    t->CompExclude = true;
    EXPECT_EQ(t->DescriptionDef(), "");
    // Excluding the object is undone first, so the second check tests only the compared classes.
    t->CompExclude = false;
    objs.CompareObjects.Exclude(coDescription);
    EXPECT_EQ(t->DescriptionDef(), "");
}

// The statement keeps the raw names and the unescaped description: O'NEIL and It's new carry no
// quoting, and OwnName is the owner's name A"B.
TEST(DescriptionDef, StatementCarriesOwnerAndDescription) {
    TSQLExec exec;
    TObjs objs;
    ConfigureFirebird(objs, &exec);
    TDbObj* column = TableColumn(objs);
    TStatement* st = AddDescription(&exec, column);
    // Stops here when no statement comes back, because the checks below would dereference it.
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->Typ, stDescription);
    EXPECT_EQ(st->Operation, odbDescription);
    EXPECT_EQ(st->ObjName, "O'NEIL");
    EXPECT_EQ(st->OwnName, "A\"B");
    EXPECT_EQ(st->Description, "It's new");
}

// COMMENT ON, the mode of Firebird 2 and later (Firebird 3 refuses updates of its system
// tables), is accepted by the server for a name and a text that both hold apostrophes.
TEST(DescriptionDef, ServerAcceptsTheCommentStatement) {
    // A scratch database on a live server, so the generated text is parsed by the server itself.
    velmora::test::ScratchDatabase server;
    // The table is created under the quoted name, so the COMMENT ON statement's identifier
    // "O'NEIL" names an existing object.
    server.Execute("CREATE TABLE \"O'NEIL\" (ID INTEGER)");
    TObjs objs;
    ConfigureFirebird(objs, nullptr);
    objs.IBServerOptions.IBCompareOptions.UpdateDescriptionMode = udComment;
    TDbObj* t = Kind<TTblData>(objs);
    // The statement is streamed on failure, so a server refusal shows the exact text that was
    // sent.
    EXPECT_NO_THROW(server.Execute(t->DescriptionDef())) << t->DescriptionDef();
}

}  // namespace
