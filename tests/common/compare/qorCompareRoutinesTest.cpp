// The routine steps' statements where no server of ours can run them: external functions that
// others use (this server runs no external code), the texts for Firebird 2.5 and 4.0 targets,
// and descriptions.
#include "qorRoutinesTestKit.h"

#include "qorComp_Trg.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::routinekit;
using namespace qor::kindskit;
using Texts = std::vector<std::string>;

namespace {

// Gathers one text per statement in the order the executor holds them, formed as the object name
// followed by its operation caption (the expected lists read like "P_EXT: empty body"). Statements
// whose ObjType is dboUnknown are left out, so only steps tied to an object are compared.
Texts StepsOf(const TKindsCompare& aCmp) {
    Texts steps;
    for (int i = 0; i < aCmp.Exec.StatementsCount(); ++i)
        if (const TStatement* st = aCmp.Exec.Statement(i); st->ObjType != dboUnknown)
            steps.push_back(st->ObjName + qorDbOperationCaption(st->Operation));
    return steps;
}

// Builds an INTEGER parameter with the given name. An empty name is used for F_EXT's unnamed
// argument.
TParam Int(const std::string& aName) { return {aName, "INTEGER", Integer()}; }

// One side: table T with a computed column using F_EXT, a view reading it through a column, a
// procedure and a trigger calling it.
void BuildUsers(TObjs& aObjs, const std::string& aEntry) {
    TSide side;
    // F_EXT takes one INTEGER argument and returns INTEGER BY VALUE. The two sides are built alike
    // except for aEntry, so the entry point is what makes the function differ between master and
    // target.
    side.Externals = {{"F_EXT", {Int("")}, {"", "INTEGER BY VALUE", Integer()}, aEntry, "velmora_udf"}};
    side.Routines = {{"P_EXT", false, {}, {Int("R")}, "BEGIN R = F_EXT(1); SUSPEND; END", {"F_EXT"}}};
    side.Views = {{"V_EXT", {"X"}, "SELECT F_EXT(ID) FROM T", {}}};
    FileIn(aObjs, side);
    // Column C is computed from F_EXT. The LinkDepend calls below record each user of F_EXT (the
    // column, the view's column X and the trigger), and the comparer finds them through these
    // links.
    TTblData* table = AddTable(aObjs, "T", {{"ID", Integer()}, {"C", Integer() + Computed("(F_EXT(ID))")}});
    TUdfData* udf = aObjs.GetFunction("F_EXT");
    aObjs.LinkDepend(table->Flds.Find("C"), udf, "");
    aObjs.LinkDepend(aObjs.GetView("V_EXT")->Flds.Find("X"), udf, "");
    // T_BI is owned by table T and its body calls F_EXT. It must be linked to the function like
    // the other users to take part in the steps.
    auto* trg = testkit::File<TTrgData>(aObjs, "T_BI");
    trg->SetOwnName("T");
    trg->SetBody("AS BEGIN NEW.ID = F_EXT(NEW.ID); END");
    aObjs.LinkDepend(trg, udf, "");
}

TEST(CompareRoutinesTest, ChangedExternalFunctionIsRedeclaredAfterItsUsersAreEmptiedOrDropped) {
    TKindsCompare cmp;
    // Tables and triggers are not among the compared kinds, yet the expected steps drop C and
    // alter T_BI. Those steps come from their dependence on the changed F_EXT, not from comparing
    // those kinds.
    cmp.Comparer.CompareObjects = {coFunction, coProcedure, coView};
    BuildUsers(cmp.Master, "fn_new");
    BuildUsers(cmp.Target, "fn_old");
    cmp.Compare();
    // The emptied procedure differs from the master's now, so the alter step writes it again.
    EXPECT_EQ(StepsOf(cmp), (Texts{"P_EXT: empty body", "C: drop", "V_EXT: drop", "T_BI: alter", "F_EXT: drop", "F_EXT: create",
                                   "V_EXT: create", "P_EXT: alter"}))
        << cmp.Script();
    // Each marker comment below shows that a dependent kind was handled before the function was
    // dropped and declared again.
    const std::string script = cmp.Script();
    EXPECT_NE(script.find("/* Empty dependent procedure body before Function Alter (Drop/Create) */"), std::string::npos);
    EXPECT_NE(script.find("/* Empty dependent trigger body before Function Alter (Drop/Create) */"), std::string::npos);
    EXPECT_NE(script.find("/* drop calc-field for UDF alter */"), std::string::npos);
    EXPECT_NE(script.find("/* drop view (field) for UDF alter */"), std::string::npos);
    // C is dropped as a column of T, since a computed column cannot stay while its function is
    // redeclared.
    EXPECT_NE(script.find("ALTER TABLE T DROP C"), std::string::npos) << script;
    // The declaration is written line by line with CRLF endings, and it carries the master's entry
    // point fn_new.
    EXPECT_NE(script.find("DECLARE EXTERNAL FUNCTION F_EXT\r\nINTEGER\r\nRETURNS INTEGER\r\n"
                          "ENTRY_POINT 'fn_new'"),
              std::string::npos)
        << script;
}

// Texts that differ between a Firebird 2.5 and a Firebird 4.0 target: a new procedure's empty
// creation and an external function's declaration.
struct TTextCase {
    // Label used in SCOPED_TRACE. Cases for the two versions share it, and the version is added to
    // the trace.
    const char* what;
    TIBSQLServerVersionType version;
    // The procedure's single input parameter, built from its type parts.
    TParam param;
    // A piece the generated script must contain for this version.
    const char* text;
};

TEST(CompareRoutinesTest, TextsFollowTheTargetVersion) {
    // The cases come in pairs for 2.5 and 4.0. The pair for a plain default expects the same text
    // on both versions.
    const TTextCase cases[] = {
        {"a word reserved from 4.0 on", st_Firebird_25, {"WITHOUT", "", Integer()}, "CREATE PROCEDURE P_NEW(WITHOUT INTEGER)\r\n AS"},
        {"a word reserved from 4.0 on", st_Firebird_40, {"WITHOUT", "", Integer()}, "CREATE PROCEDURE P_NEW(\"WITHOUT\" INTEGER)\r\n AS"},
        {"a binary string", st_Firebird_25, {"B", "", Text(iftBinary, 8)}, "(B CHAR(8) CHARACTER SET OCTETS)"},
        {"a binary string", st_Firebird_40, {"B", "", Text(iftBinary, 8)}, "(B BINARY(8))"},
        {"a time with time zone", st_Firebird_25, {"Z", "", Plain(iftTime) + TType{[](TFldData& f) { f.WithTimeZone = true; }}},
         "(Z TIME)"},
        {"a time with time zone", st_Firebird_40, {"Z", "", Plain(iftTime) + TType{[](TFldData& f) { f.WithTimeZone = true; }}},
         "(Z TIME WITH TIME ZONE)"},
        {"a parameter default", st_Firebird_25, {"D", "", Integer() + Default("5")}, "(D INTEGER = 5)"},
        {"a parameter default", st_Firebird_40, {"D", "", Integer() + Default("5")}, "(D INTEGER = 5)"},
        // The server takes NOT NULL and COLLATE only before a parameter's default.
        {"a parameter default with NOT NULL", st_Firebird_25,
         {"D", "", VarChar(10) + CharSet("UTF8") + NotNull() + Collate("UNICODE") + Default("'x'")},
         "(D VARCHAR(10) CHARACTER SET UTF8 NOT NULL COLLATE UNICODE = 'x')"},
        {"a parameter default with NOT NULL", st_Firebird_40, {"D", "", Integer() + NotNull() + Default("5")},
         "(D INTEGER NOT NULL = 5)"},
    };
    for (const TTextCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.version == st_Firebird_25 ? " on 2.5" : " on 4.0"));
        TKindsCompare cmp(c.version);
        cmp.Comparer.CompareObjects = {coProcedure};
        TSide side;
        side.Routines = {{"P_NEW", false, {c.param}, {}, "BEGIN EXIT; END", {}}};
        FileIn(cmp.Master, side);
        cmp.Compare();
        EXPECT_NE(cmp.Script().find(c.text), std::string::npos) << cmp.Script();
        EXPECT_NE(cmp.Script().find("/* Restore proc. body: P_NEW */"), std::string::npos) << cmp.Script();
    }
    // BY VALUE belongs to the returned value alone, on every version.
    for (TIBSQLServerVersionType version : {st_Firebird_25, st_Firebird_40}) {
        TKindsCompare cmp(version);
        cmp.Comparer.CompareObjects = {coFunction};
        TSide side;
        // FncByValue is set on both the argument and the result. The expected text puts BY VALUE
        // only after RETURNS BIGINT, and the argument line is a bare INTEGER.
        const TType byValue{[](TFldData& f) { f.FncByValue = true; }};
        side.Externals = {{"F_EXT", {{"", "", Integer() + byValue}}, {"", "", BigInt() + byValue}, "fn", "m"}};
        FileIn(cmp.Master, side);
        cmp.Compare();
        EXPECT_NE(cmp.Script().find("DECLARE EXTERNAL FUNCTION F_EXT\r\nINTEGER\r\nRETURNS BIGINT BY VALUE\r\n"), std::string::npos)
            << cmp.Script();
    }
}

// Descriptions: a new procedure's with its parameters'; a changed one alone on a procedure whose
// text is the same.
TEST(CompareRoutinesTest, DescriptionsOfNewAndUnchangedProcedures) {
    TKindsCompare cmp;
    cmp.Comparer.CompareObjects = {coProcedure, coDescription};
    cmp.Comparer.IBCompareOptions().UpdateDescriptionMode = udComment;
    TSide side;
    side.Routines = {{"P_NEW", false, {Int("A")}, {}, "BEGIN EXIT; END", {}}, {"P_SAME", false, {Int("A")}, {}, "BEGIN EXIT; END", {}}};
    FileIn(cmp.Master, side);
    TSide targetSide;
    // The target holds P_SAME with the same text but no descriptions, and it lacks P_NEW.
    targetSide.Routines = {side.Routines[1]};
    FileIn(cmp.Target, targetSide);
    cmp.Master.GetProcedure("P_NEW")->SetDescription("New one");
    cmp.Master.GetProcedure("P_NEW")->Params.Find("A")->SetDescription("Its parameter");
    cmp.Master.GetProcedure("P_SAME")->SetDescription("Now described");
    cmp.Compare();
    const std::string script = cmp.Script();
    // P_NEW is first created empty and described together with its parameter. When its body is
    // restored, A's description is written a second time, so "A: description" appears twice.
    // P_SAME gets only a description step.
    EXPECT_EQ(StepsOf(cmp), (Texts{"P_NEW: create empty", "P_NEW: description", "A: description", "P_SAME: description",
                                   "P_NEW: restore body", "A: description"}))
        << script;
    EXPECT_NE(script.find("COMMENT ON PARAMETER P_NEW.A IS\r\n'Its parameter'"), std::string::npos) << script;
    EXPECT_NE(script.find("COMMENT ON PROCEDURE P_SAME IS\r\n'Now described'"), std::string::npos) << script;
}

}  // namespace
