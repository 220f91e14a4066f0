// The code and security phases of the Firebird extractor on a real database: collations,
// external and PSQL functions, procedures, packages, triggers, generators, exceptions, roles and
// grants with their fields, the links of every body to what it uses, and a failed read ending
// the run as an error.
#include "IBTestAttachment.h"
#include "qorComp_Clt.h"
#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Exc.h"
#include "qorComp_Gnr.h"
#include "qorComp_Gnt.h"
#include "qorComp_Idx.h"
#include "qorComp_Pkg.h"
#include "qorComp_Prc.h"
#include "qorComp_Rol.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorComp_Udf.h"
#include "qorComp_Viw.h"
#include "qorConnectionIBX.h"
#include "qorDBStructure.h"
#include "qorExtractTestKit.h"
#include "qorIBDBExtract.h"
#include "qorObjs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

using namespace qor;
using velmora::test::NewAttachment;
using velmora::test::ScratchDatabase;
using Lines = std::vector<std::string>;

namespace {

// One statement per entry: bodies hold semicolons.
const char* const kCatalogue[] = {
    "create collation UNI_NS for UTF8 from UNICODE case insensitive 'NUMERIC-SORT=1'",
    "create collation UNI_PLAIN for UTF8 from UNICODE",
    "comment on collation UNI_NS is 'numbers '",
    "declare external function UDF_P2 integer, cstring(10) returns parameter 2 entry_point 'ep2' module_name 'mod'",
    "declare external function UDF_FREE cstring(80), integer by descriptor returns cstring(80) free_it "
    "entry_point 'ep' module_name 'mod'",
    "create domain D_POS integer default 1 check (value > 0)",
    "create table ORDERS (ID integer not null, NM varchar(10))",
    "create table B (ID integer)",
    // the relation kinds whose sources read other objects
    "create domain D_IN_B integer check (value in (select ID from B))",
    // a computed column reading a table that comes after its own in name order
    "create table Z_LATER (ID integer)",
    "create table A (ID integer, C computed by ((select count(*) from Z_LATER)), check (ID > (select max(ID) from B)))",
    "create index IX_B on B (ID)",
    "create view V_PLAN as select ID from B plan (B index (IX_B))",
    "create sequence G1",
    "create sequence G10 increment by 10",
    "comment on sequence G1 is 'counter'",
    "create exception EX1 'boom ''quoted''  '",
    "create procedure PR (A type of column ORDERS.ID, B varchar(10) character set win1251 collate pxw_cyrl, "
    "E integer not null, C D_POS = 5) returns (R D_POS)\n"
    "as\nbegin\n  r = gen_id(G1, 1);\n  if (r is null) then exception EX1;\n  select count(*) from ORDERS "
    "where NM = :b into :r;\n  suspend;\nend",
    "comment on procedure PR is 'the procedure'",
    "create function FN (A varchar(10), B D_POS, N numeric(12,2) = 3) returns integer\nas\nbegin\n  return (select count(*) from "
    "PR(1, :a, 1, :b));\nend",
    "create package PK as\nbegin\n  procedure PR (X integer);\n  function PF returns integer;\nend",
    "create package body PK as\nbegin\n  procedure PR (X integer) as begin insert into B (ID) values (:x); end\n"
    "  function PF returns integer as begin return FN('a', 1); end\nend",
    "create procedure P_CALLS_PK as begin execute procedure PK.PR(1); end",
    "create trigger T_BIU for ORDERS active before insert or update position 5\nas\nbegin\n  new.ID = "
    "gen_id(G1, 1) + PK.PF();\nend",
    "create trigger T_AD for ORDERS inactive after delete as begin end",
    "create trigger T_TS on transaction start as begin end",
    "create trigger T_DDL before any ddl statement as begin end",
    "comment on trigger T_AD is 'off'",
    "create role R1",
    "comment on role R1 is 'readers'",
    "grant update (ID) on ORDERS to U1",
    "grant update (NM) on ORDERS to U1",
    "grant select, insert on ORDERS to U1",
    "grant select on B to U1",
    "grant select on ORDERS to U2 with grant option",
    "grant R1 to U1",
    "grant usage on sequence G1 to procedure PR",
    "grant usage on exception EX1 to function FN",
    "grant usage on sequence G10 to package PK",
    "grant execute on procedure PR to function FN",
    "grant usage on sequence G10 to trigger T_TS",
    "create table IBE$LOG (ID integer)",
    "grant select on IBE$LOG to U1",
};

// Opens the hooks to the tests: the body parser can be told to fail on named objects.
class TCodeExtract : public TIBDBExtract {
public:
    // Called with "Collations" or "Functions" just before that real phase runs; no other phase
    // calls it.
    std::function<void(const std::string& aPhase, TCodeExtract& aSelf)> BeforePhase;
    // Object names whose body parse is forced to fail.
    Lines UnreadableBodies;
    // Closes the extractor's own connection, so the real phase that runs next meets a closed
    // connection and its catalogue read fails.
    void Disconnect() { fConnection->SetConnected(false); }

protected:
    // The hook runs first, then the real extraction, so a hook that disconnects makes this phase's
    // own read fail.
    void ExtractCollations() override {
        if (BeforePhase) BeforePhase("Collations", *this);
        TIBDBExtract::ExtractCollations();
    }
    void ExtractFunctions() override {
        if (BeforePhase) BeforePhase("Functions", *this);
        TIBDBExtract::ExtractFunctions();
    }
    // A listed name gets "unexpected token" and false, the same shape as a real parse failure; any
    // other object goes to the real parser. The match is by object name alone.
    bool ParseObjBody(TDbObj& aObj, std::string& aError) override {
        if (std::find(UnreadableBodies.begin(), UnreadableBodies.end(), aObj.ObjName()) != UnreadableBodies.end()) {
            aError = "unexpected token";
            return false;
        }
        return TIBDBExtract::ParseObjBody(aObj, aError);
    }
};

// The names of the objects aObj uses, sorted.
Lines UsedNames(const TDbObj& aObj) {
    // The test kit returns names in its own order; sorting lets expected lists be written
    // alphabetically.
    Lines names = qor::testkit::UsedNames(aObj);
    std::sort(names.begin(), names.end());
    return names;
}

Lines Names(const TFldList& aList) {
    Lines names;
    // A linked item gives its object's name and an unlinked one its stored name, so the list reads
    // the same either way.
    for (const TFldList::Item& item : aList) names.push_back(item.Obj ? item.Obj->ObjName() : item.Name);
    return names;
}

class IBExtractCode : public ::testing::Test {
protected:
    // The catalogue is built once for the whole suite. Tests only read it, and each test gets a
    // fresh fixture with its own connection, structure and extractor, so every test extracts from
    // scratch.
    static void SetUpTestSuite() {
        Db = new ScratchDatabase();
        // Statements run one at a time in array order, because later ones use earlier objects; PR,
        // for example, needs D_POS, ORDERS, G1 and EX1 to exist.
        for (const char* statement : kCatalogue) Db->Execute(statement);
    }
    static void TearDownTestSuite() {
        delete Db;
        Db = nullptr;
    }

    // Reads the catalogue database; the errors reported.
    Lines Extract() {
        // A new attachment per call; assigning it releases the one from an earlier call in the
        // same test.
        Attachment = NewAttachment(Db->ConnectionString(), "");
        Connection.SetDatabase(Attachment.get());
        // The server version is given explicitly rather than detected.
        Structure.Metadata()->IBServerOptions.SQLServerVersion = st_Firebird_30;
        Extractor.SetQORConnection(&Connection);
        Extractor.SetDBStructure(&Structure);
        Lines errors;
        Extractor.OnErrorMessage = [&errors](TObject*, const std::string& t) { errors.push_back(t); };
        Extractor.OnLogNextLine = [this](TObject*, const std::string& t) { Log.push_back(t); };
        // The run's success is kept in Result, while the error texts are returned.
        Result = Extractor.ExtractDatabase();
        return errors;
    }
    TObjs& Objs() { return *Structure.Metadata(); }
    // The catalogue's own value of one column of one row.
    static std::int64_t CatalogueInt64(const std::string& aSql) {
        auto attachment = NewAttachment(Db->ConnectionString(), "");
        TQORConnectionIBX connection;
        connection.SetDatabase(attachment.get());
        connection.SetConnected(true);
        auto q = connection.CreateQuery();
        q->SQL().Add(aSql);
        q->Open();
        return q->Fields()[0].AsInt64();
    }

    static ScratchDatabase* Db;
    std::unique_ptr<TIBDatabase> Attachment;
    TQORConnectionIBX Connection;
    TDBStructure Structure;
    TCodeExtract Extractor;
    Lines Log;
    bool Result = false;
};
ScratchDatabase* IBExtractCode::Db = nullptr;

}  // namespace

TEST_F(IBExtractCode, CollationsFunctionsProceduresAndPackagesComeWithTheirFields) {
    ASSERT_EQ(Extract(), Lines{});
    ASSERT_TRUE(Result) << Extractor.MsgManager().ErrSummary();
    TObjs& objs = Objs();

    TCltData* ns = objs.GetCollation("UNI_NS");
    ASSERT_NE(ns, nullptr);
    EXPECT_EQ(ns->Charset, "UTF8");
    EXPECT_EQ(ns->BaseCollation, "UNICODE");
    // The comment was stored with a trailing space, and the description comes back trimmed;
    // exception messages below are not.
    EXPECT_EQ(ns->Description(), "numbers");
    EXPECT_TRUE(ns->PadSpace);
    EXPECT_FALSE(ns->CaseSensitive);
    EXPECT_TRUE(ns->AccentSensitive);
    EXPECT_NE(ns->Attributes.find("NUMERIC-SORT=1"), std::string::npos) << ns->Attributes;
    ASSERT_NE(objs.GetCollation("UNI_PLAIN"), nullptr);
    // Declared without attributes of its own, so none are reported even though its base has some.
    EXPECT_EQ(objs.GetCollation("UNI_PLAIN")->Attributes, "") << "the same attributes as its base";
    EXPECT_TRUE(objs.GetCollation("UNI_PLAIN")->CaseSensitive);

    // RETURNS PARAMETER 2: the second argument is both the return value and an argument.
    TUdfData* p2 = objs.GetFunction("UDF_P2");
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p2->EntryPoint, "ep2");
    EXPECT_EQ(p2->ModuleName, "mod");
    // RETURNS PARAMETER 2 yields FncParameter 2, and the return field takes the cstring type of
    // that second argument.
    EXPECT_EQ(p2->RtnFld->FncParameter, 2);
    EXPECT_EQ(p2->RtnFld->FieldType, iftCstring);
    ASSERT_EQ(p2->PrmList.Count(), 2);
    EXPECT_EQ(p2->PrmList.Objects(0)->FieldType, iftInteger);
    EXPECT_EQ(p2->PrmList.Objects(1)->FieldType, iftCstring);
    TUdfData* free = objs.GetFunction("UDF_FREE");
    ASSERT_NE(free, nullptr);
    EXPECT_TRUE(free->FreeIt);
    EXPECT_FALSE(free->RtnFld->FncByValue);
    EXPECT_FALSE(free->RtnFld->FncByDescriptor);
    // FncParameter stays 0 when the function returns a value of its own instead of one of its
    // arguments.
    EXPECT_EQ(free->RtnFld->FncParameter, 0);
    ASSERT_EQ(free->PrmList.Count(), 2);
    EXPECT_FALSE(free->PrmList.Objects(0)->FncByDescriptor);
    EXPECT_TRUE(free->PrmList.Objects(1)->FncByDescriptor);

    // A PSQL function is a procedure with Func; a VARCHAR(10) in UTF8 has 10 characters.
    TPrcData* fn = objs.GetProcedure("FN");
    ASSERT_NE(fn, nullptr);
    EXPECT_TRUE(fn->Func);
    // The catalogue's "\n" line breaks come back as "\r\n", and SourceBody holds the same text as
    // Body.
    EXPECT_EQ(fn->Body(), "begin\r\n  return (select count(*) from PR(1, :a, 1, :b));\r\nend");
    EXPECT_EQ(fn->SourceBody, fn->Body());
    EXPECT_EQ(Names(fn->Params), (Lines{"A", "B", "N"}));
    EXPECT_EQ(fn->Params.Objects(0)->FieldType, iftVarchar);
    EXPECT_EQ(fn->Params.Objects(0)->CharLength, 10);
    EXPECT_EQ(fn->Params.Objects(1)->DomainName, "D_POS");
    // B is declared with domain D_POS, whose default is 1, but that default is not copied onto the
    // argument.
    EXPECT_EQ(fn->Params.Objects(1)->DefValue(), "") << "the domain's default is not the argument's";
    TFldData* n = fn->Params.Objects(2);
    EXPECT_EQ(n->FieldType, iftNumeric);
    EXPECT_EQ(n->Precision, 12);
    EXPECT_EQ(n->Scale, 2);
    EXPECT_EQ(n->DefValue(), "3");
    ASSERT_EQ(fn->Returns.Count(), 1);
    EXPECT_EQ(fn->Returns.Objects(0)->FieldType, iftInteger);

    TPrcData* pr = objs.GetProcedure("PR");
    ASSERT_NE(pr, nullptr);
    EXPECT_FALSE(pr->Func);
    EXPECT_EQ(pr->Description(), "the procedure");
    EXPECT_EQ(pr->Body().substr(0, 9), "begin\r\n  ");
    // Declaration order A, B, E, C; the packaged PR(X) is a separate object and must not be merged
    // in.
    EXPECT_EQ(Names(pr->Params), (Lines{"A", "B", "E", "C"})) << "not the parameter of the packaged PR";
    TFldData* a = pr->Params.Objects(0);
    EXPECT_EQ(a->ObjType(), dboParam);
    // TYPE OF COLUMN ORDERS.ID gives TypeOf set, field type iftDomain, and the table and column
    // kept by name.
    EXPECT_TRUE(a->TypeOf);
    EXPECT_EQ(a->FieldType, iftDomain);
    EXPECT_EQ(a->TypeOfTbl, "ORDERS");
    EXPECT_EQ(a->TypeOfFld, "ID");
    TFldData* b = pr->Params.Objects(1);
    EXPECT_EQ(b->CharSet, "WIN1251");
    EXPECT_EQ(b->Collation, "PXW_CYRL") << "a parameter keeps the collation it is declared with";
    EXPECT_EQ(b->CharLength, 10);
    EXPECT_FALSE(pr->Params.Objects(2)->Nullable);
    TFldData* c = pr->Params.Objects(3);
    EXPECT_EQ(c->DomainName, "D_POS");
    EXPECT_EQ(c->FieldType, iftDomain);
    // C declares = 5 while D_POS defaults to 1; the parameter's own value is the one reported.
    EXPECT_EQ(c->DefValue(), "5") << "its own default before the domain's";
    ASSERT_EQ(Names(pr->Returns), Lines{"R"});
    EXPECT_EQ(pr->Returns.Objects(0)->DomainName, "D_POS");
    EXPECT_EQ(pr->Returns.Objects(0)->DefValue(), "") << "an output parameter has no default of its own";

    TPkgData* pk = objs.GetPackage("PK");
    ASSERT_NE(pk, nullptr);
    EXPECT_EQ(pk->HeaderBody, "begin\r\n  procedure PR (X integer);\r\n  function PF returns integer;\r\nend");
    EXPECT_NE(pk->Body().find("insert into B (ID) values (:x);"), std::string::npos) << pk->Body();
    EXPECT_EQ(objs.GetProcedure("PF"), nullptr) << "packaged routines come with their package";
}

TEST_F(IBExtractCode, TriggersGeneratorsExceptionsRolesAndGrantsComeWithTheirFields) {
    ASSERT_EQ(Extract(), Lines{});
    TObjs& objs = Objs();

    // Expected owner, raw type value, activity, position and event per trigger; database-level
    // triggers report the owner DATABASE. T_DDL's type is read from the catalogue instead of
    // written here, so the test checks that the full value is kept rather than any particular
    // number.
    struct TrgCase {
        const char* name;
        const char* owner;
        std::int64_t typ;
        bool active;
        int position;
        const char* event;
    } const triggers[] = {
        {"T_BIU", "ORDERS", 17, true, 5, ""},
        {"T_AD", "ORDERS", 6, false, 0, ""},
        {"T_TS", "DATABASE", 8194, true, 0, "TRANSACTION START"},
        {"T_DDL", "DATABASE", CatalogueInt64("select rdb$trigger_type from rdb$triggers where rdb$trigger_name = 'T_DDL'"),
         true, 0, ""},
    };
    for (const TrgCase& t : triggers) {
        SCOPED_TRACE(t.name);
        TTrgData* trg = objs.GetTrigger(t.name);
        ASSERT_NE(trg, nullptr);
        EXPECT_EQ(trg->OwnName(), t.owner);
        // Both sides are widened to 64 bits; the check below shows T_DDL's value exceeds
        // INT32_MAX, so storing it in 32 bits would change it.
        EXPECT_EQ(static_cast<std::int64_t>(trg->Typ), t.typ) << "DDL triggers need all 64 bits";
        EXPECT_EQ(trg->Active, t.active);
        EXPECT_EQ(trg->Position, t.position);
        EXPECT_EQ(trg->EventType, t.event);
        EXPECT_EQ(trg->SourceBody, trg->Body());
    }
    EXPECT_GT(triggers[3].typ, std::int64_t{INT32_MAX});
    EXPECT_EQ(objs.GetTrigger("T_BIU")->OwnObj(), objs.GetTable("ORDERS"));
    // T_BIU's two events stay encoded in its type and leave InsUpdDel empty, while T_AD's single
    // event fills the set.
    EXPECT_TRUE(objs.GetTrigger("T_BIU")->InsUpdDel.Empty()) << "two events are read from the type alone";
    EXPECT_EQ(objs.GetTrigger("T_AD")->BefAft, baAfter);
    EXPECT_EQ(objs.GetTrigger("T_AD")->InsUpdDel, TInsUpdDelSet{iudDelete});
    EXPECT_EQ(objs.GetTrigger("T_AD")->Description(), "off");
    EXPECT_EQ(objs.GetTrigger("T_BIU")->Body(), "as\r\nbegin\r\n  new.ID = gen_id(G1, 1) + PK.PF();\r\nend");
    // Firebird backs CHECK constraints, such as the one on A, with system triggers named CHECK_n;
    // none of them may be filed as user triggers.
    for (TDbObj* obj : objs.Trg) EXPECT_EQ(obj->ObjName().rfind("CHECK_", 0), std::string::npos) << "check triggers";

    ASSERT_NE(objs.GetGenerator("G1"), nullptr);
    // G1 uses the default increment and reports an empty IncrementBy, while G10 reports "10".
    EXPECT_EQ(objs.GetGenerator("G1")->IncrementBy, "");
    EXPECT_EQ(objs.GetGenerator("G1")->Description(), "counter");
    EXPECT_EQ(objs.GetGenerator("G10")->IncrementBy, "10");
    EXPECT_EQ(objs.Gnr.Count(), 2) << "no identity or system generators";
    ASSERT_NE(objs.GetException("EX1"), nullptr);
    // The doubled quotes in the SQL literal become single ones, and the two trailing spaces are
    // kept.
    EXPECT_EQ(objs.GetException("EX1")->Msg, "boom 'quoted'  ") << "messages are not trimmed";
    ASSERT_NE(objs.GetRole("R1"), nullptr);
    EXPECT_EQ(objs.GetRole("R1")->Description(), "readers");
    EXPECT_EQ(objs.GetRole("R1")->OwnName, "SYSDBA");
    EXPECT_EQ(objs.Rol.Count(), 1) << "RDB$ADMIN is the server's";

    // Every grant, by grantee and object: rights of one grantee on one object fold into one.
    Lines grants;
    // One line per grant: grantee, object, the numbers of the privileges it holds in a fixed
    // order, its column names, and the option flag. For example, update(ID) and update(NM) to U1
    // fold into "U1 on ORDERS: <update> ID NM", kept apart from the select and insert grant.
    for (TDbObj* obj : objs.Gnt) {
        auto* g = static_cast<TGntData*>(obj);
        std::string text = g->User + " on " + g->GntObjName + ":";
        for (TGrantPrivilege p : {gntSelect, gntInsert, gntUpdate, gntUsageOn, gntExecute})
            if (g->Privilege.Contains(p)) text += " " + std::to_string(p);
        for (const std::string& f : g->Flds) text += " " + f;
        if (g->Option) text += " with option";
        grants.push_back(text);
    }
    // The extractor's order is not relied on.
    std::sort(grants.begin(), grants.end());
    const std::string sel = std::to_string(gntSelect), ins = std::to_string(gntInsert),
                      upd = std::to_string(gntUpdate), usage = std::to_string(gntUsageOn),
                      exe = std::to_string(gntExecute);
    // There is no line for IBE$LOG, although U1 was granted select on it, so that grant is left
    // out; the role grant carries no privileges and reads "U1 on R1:".
    EXPECT_EQ(grants, (Lines{"FN on EX1: " + usage, "FN on PR: " + exe, "PK on G10: " + usage,
                             "PR on G1: " + usage, "T_TS on G10: " + usage, "U1 on B: " + sel, "U1 on ORDERS: " + upd + " ID NM",
                             "U1 on ORDERS: " + sel + " " + ins, "U1 on R1:", "U2 on ORDERS: " + sel + " with option"}));
    // Kinds for a role grant and for grants to a procedure and to a package.
    for (TDbObj* obj : objs.Gnt) {
        auto* g = static_cast<TGntData*>(obj);
        if (g->User == "U1" && g->GntObjName == "R1") {
            EXPECT_EQ(g->CmpGrantType, coUserGrant);
            EXPECT_EQ(g->GntObjType, dboRole);
        }
        if (g->User == "PR") {
            EXPECT_EQ(g->GntUserType, dboProcedure);
            EXPECT_EQ(g->GntObjType, dboGenerator);
            EXPECT_EQ(g->CmpGrantType, coObjGrant);
        }
        if (g->User == "PK") {
            EXPECT_EQ(g->GntUserType, dboPackage);
        }
    }
}

TEST_F(IBExtractCode, ProgressNeverPassesItsMaximum) {
    Lines passed;
    int phases = 0, triggers = -1, triggersMax = -1;
    // Keeps any run-level report whose value exceeds its maximum; the test expects none.
    Extractor.OnProgressUpdate = [&](TObject*, int v, int m) {
        if (v > m) passed.push_back("run " + std::to_string(v) + " of " + std::to_string(m));
    };
    Extractor.OnProgressUpdateEx = [&](TObject*, bool detailed, const std::string& t, int v, int m) {
        if (v > m) passed.push_back(t + " " + std::to_string(v) + " of " + std::to_string(m));
        if (!detailed) ++phases;
        // In this catalogue only trigger names begin with T_, so the last detailed report with
        // that prefix is where trigger progress ended.
        if (detailed && t.rfind("T_", 0) == 0) {
            triggers = v;
            triggersMax = m;
        }
    };
    ASSERT_EQ(Extract(), Lines{});
    EXPECT_EQ(passed, Lines{});
    EXPECT_EQ(phases, 17 + 2) << "Starting, the seventeen phases, Finished";
    // All four triggers count, so the trigger progress must end exactly at its own maximum.
    EXPECT_EQ(triggers, Objs().Trg.Count()) << "database and DDL triggers are counted too";
    EXPECT_EQ(triggersMax, Objs().Trg.Count());
}

TEST_F(IBExtractCode, EveryBodyIsLinkedToWhatItUses) {
    ASSERT_EQ(Extract(), Lines{});
    TObjs& objs = Objs();
    // D_POS comes from the parameter domains, EX1 and G1 from the body, and ORDERS with ID and NM
    // from TYPE OF COLUMN and the select.
    EXPECT_EQ(UsedNames(*objs.GetProcedure("PR")), (Lines{"D_POS", "EX1", "G1", "ORDERS", "ORDERS.ID", "ORDERS.NM"}));
    EXPECT_EQ(UsedNames(*objs.GetProcedure("FN")), (Lines{"D_POS", "PR"}));
    EXPECT_EQ(UsedNames(*objs.GetProcedure("P_CALLS_PK")), Lines{"PK"}) << "a packaged routine through its package";
    // The insert into B (ID) gives B and B.ID, and PF's call gives FN.
    EXPECT_EQ(UsedNames(*objs.GetPackage("PK")), (Lines{"B", "B.ID", "FN"}));
    // G1 comes from gen_id, PK from the call to PK.PF, and ORDERS.ID from new.ID.
    EXPECT_EQ(UsedNames(*objs.GetTrigger("T_BIU")), (Lines{"G1", "ORDERS.ID", "PK"}));
    // The relation kinds whose sources read other objects.
    EXPECT_EQ(UsedNames(*objs.GetDomain("D_IN_B")), (Lines{"B", "B.ID"}));
    // Z_LATER is read after A in name order, so this link exists only if links are made once every
    // table has been read.
    EXPECT_EQ(UsedNames(*objs.GetTable("A")->Flds.Find("C")), Lines{"Z_LATER"}) << "a table after its own";
    const TDbObj* check = nullptr;
    // Finds the CHECK constraint on table A among all constraints.
    for (TDbObj* obj : objs.Ctr)
        if (static_cast<TCtrData*>(obj)->ctType() == ctCheck && static_cast<TCtrData*>(obj)->TblName() == "A") check = obj;
    ASSERT_NE(check, nullptr);
    // The check compares A.ID with a subquery on B.ID.
    EXPECT_EQ(UsedNames(*check), (Lines{"A.ID", "B", "B.ID"}));
    Lines view = UsedNames(*objs.GetView("V_PLAN"));
    EXPECT_NE(std::find(view.begin(), view.end(), "IX_B"), view.end()) << "the index its PLAN names";
    // A grant hangs on its object and its grantee.
    for (TDbObj* obj : objs.Gnt) {
        auto* g = static_cast<TGntData*>(obj);
        // The grant to PR on G1 links to both its object and its grantee.
        if (g->User == "PR") {
            EXPECT_EQ(UsedNames(*g), (Lines{"G1", "PR"}));
        }
        if (g->User == "U1" && g->GntObjName == "R1") {
            EXPECT_EQ(UsedNames(*g), Lines{"R1"});
        }
    }
    // When every body parses, no warnings are recorded.
    EXPECT_EQ(Extractor.MsgManager().WrnCount(), 0);
}

TEST_F(IBExtractCode, ABodyTheParserCannotReadKeepsTheCataloguesDependenciesWithAWarning) {
    // PR's parse and V_PLAN's parse both fail, so two warnings are expected.
    Extractor.UnreadableBodies = {"PR", "V_PLAN"};
    ASSERT_EQ(Extract(), Lines{});
    EXPECT_TRUE(Result) << "a warning, not an error";
    TObjs& objs = Objs();
    // The same list the full parse gives in the linking test, so the dependencies here come from
    // the catalogue.
    EXPECT_EQ(UsedNames(*objs.GetProcedure("PR")), (Lines{"D_POS", "EX1", "G1", "ORDERS", "ORDERS.ID", "ORDERS.NM"}));
    ASSERT_EQ(Extractor.MsgManager().WrnCount(), 2);
    // The first recorded item is PR's warning, and it carries the parser's text.
    const std::string warning = Extractor.MsgManager().Items(0)->Msg;
    EXPECT_NE(warning.find("PR"), std::string::npos) << warning;
    EXPECT_NE(warning.find("unexpected token"), std::string::npos) << warning;
    // The warning is also written to the log.
    EXPECT_NE(std::find(Log.begin(), Log.end(), warning), Log.end());
}

TEST_F(IBExtractCode, AFailedReadOfFunctionsOrCollationsEndsTheRunAsAnError) {
    // One fixture serves both cases: Extract attaches again each time, and the hook is replaced.
    for (const char* phase : {"Collations", "Functions"}) {
        SCOPED_TRACE(phase);
        Extractor.BeforePhase = [phase](const std::string& aPhase, TCodeExtract& x) {
            // The disconnect happens just before the named phase's own read.
            if (aPhase == phase) x.Disconnect();
        };
        const Lines errors = Extract();
        EXPECT_FALSE(Result);
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_EQ(Extractor.MsgManager().ErrCount(), 1);
        // Tables are read after both hooked phases, so an empty list shows the run ended at the
        // failure.
        EXPECT_EQ(Objs().Tbl.Count(), 0) << "no later phase runs on a half-read database";
    }
}
