// Collections and the structure: filing objects (acceptance, the IBE$ filter, duplicate and
// case-sensitive keys), dependency links, grant merging, lookups and the scripts a collection
// writes of itself.
#include "qorObjsTestKit.h"

#include "IBTestAttachment.h"

#include "qorComp_Clt.h"
#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Exc.h"
#include "qorComp_Idx.h"
#include "qorComp_OtherKinds.h"
#include "qorComp_Pkg.h"
#include "qorComp_Rol.h"
#include "qorComp_Udf.h"
#include "qorDBStructure.h"
#include "qorEncoding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include <unistd.h>

using namespace qor;
using namespace qor::testkit;
using Lines = std::vector<std::string>;

namespace {

// An extractor that refuses names beginning SKIP and collects what is reported to it.
class TestExtractor : public TStructureExtractor {
public:
    // Refuses names starting with SKIP, whatever their kind.
    bool AcceptObjName(const std::string& aObjName, TDbObject) override { return !aObjName.starts_with("SKIP"); }
    // Collects error messages in order, so a test can compare the exact text.
    void DoErrorMessage(const std::string& aErrMsg) override { Errors.push_back(aErrMsg); }
    Lines Errors;
};

// Def returns a fixed one-column CREATE TABLE built from ObjFullName, so the expected scripts
// below hold exactly this text.
class TTestTable : public TTblData {
public:
    using TTblData::TTblData;
    std::string Def() override { return "CREATE TABLE " + ObjFullName() + " (ID INTEGER)"; }
};

// Returns the base unique_ptr that the AddObj overload taking a reference and a FreeNotAdded flag
// accepts.
template <typename T>
std::unique_ptr<TDbObj> Make(TObjs& aObjs, const std::string& aName) {
    auto obj = std::make_unique<T>(&aObjs);
    obj->SetObjName(aName);
    return obj;
}

// Each class is filed into its own list of the collection: one add per case leaves exactly one
// entry there.
TEST(ObjsAddObj, EachKindGoesToItsOwnList) {
    TObjs objs;
    struct Case {
        std::function<std::unique_ptr<TDbObj>()> make;
        TObjList* list;
    } const cases[] = {
        {[&] { return Make<TUdfData>(objs, "X"); }, &objs.Udf}, {[&] { return Make<TDmnData>(objs, "X"); }, &objs.Dmn},
        {[&] { return Make<TTblData>(objs, "X"); }, &objs.Tbl}, {[&] { return Make<TViwData>(objs, "X"); }, &objs.Viw},
        {[&] { return Make<TPrcData>(objs, "X"); }, &objs.Prc}, {[&] { return Make<TTrgData>(objs, "X"); }, &objs.Trg},
        {[&] { return Make<TIdxData>(objs, "X"); }, &objs.Idx}, {[&] { return Make<TGnrData>(objs, "X"); }, &objs.Gnr},
        {[&] { return Make<TCtrData>(objs, "X"); }, &objs.Ctr}, {[&] { return Make<TExcData>(objs, "X"); }, &objs.Exc},
        {[&] { return Make<TPkgData>(objs, "X"); }, &objs.Pkg}, {[&] { return Make<TRolData>(objs, "X"); }, &objs.Rol},
        {[&] { return Make<TCltData>(objs, "X"); }, &objs.Clt}, {[&] { return Make<TEvtData>(objs, "X"); }, &objs.Evt},
        {[&] { return Make<TDefData>(objs, "X"); }, &objs.Def}, {[&] { return Make<TSchData>(objs, "X"); }, &objs.Sch},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TDbObj> obj = c.make();
        TDbObj* raw = obj.get();
        // On success AddObj returns the raw pointer of the object now held by the list.
        EXPECT_EQ(objs.AddObj(obj, true), raw) << raw->ClassName();
        EXPECT_EQ(c.list->Count(), 1) << raw->ClassName();
    }
}

// A duplicate key is refused without being freed, even with FreeNotAdded true: the second object
// stays in the caller's pointer and the first keeps the key.
TEST(ObjsAddObj, DuplicateKeyKeepsTheFirstAndLeavesTheSecondToTheCaller) {
    TObjs objs;
    std::unique_ptr<TDbObj> first = Make<TTblData>(objs, "T");
    TDbObj* filed = objs.AddObj(first, true);
    std::unique_ptr<TDbObj> second = Make<TTblData>(objs, "T");
    TDbObj* secondRaw = second.get();
    EXPECT_EQ(objs.AddObj(second, true), nullptr);
    EXPECT_EQ(second.get(), secondRaw) << "neither filed nor destroyed";
    EXPECT_EQ(objs.GetTable("T"), filed);
    EXPECT_EQ(objs.Tbl.Count(), 1);
}

// The typed AddObj taking an rvalue takes ownership only when it files; after std::move a refused
// object is still in the caller's pointer.
TEST(ObjsAddObj, TypedShortcutLeavesWhatIsNotFiledWithTheCaller) {
    TObjs objs;
    TTblData* filed = Table(objs, "T", {});
    auto second = std::make_unique<TTblData>(&objs);
    second->SetObjName("T");
    TTblData* kept = second.get();
    EXPECT_EQ(objs.AddObj(std::move(second)), nullptr);
    ASSERT_EQ(second.get(), kept) << "neither filed nor destroyed";
    EXPECT_EQ(kept->ObjName(), "T");
    EXPECT_EQ(objs.GetTable("T"), filed);

    // A handler that always refuses: the object stays with the caller here too, not destroyed.
    objs.OnAccept_Obj = [](TObject*, TDbObj*, bool& aAccept) { aAccept = false; };
    auto refused = std::make_unique<TTblData>(&objs);
    refused->SetObjName("R");
    EXPECT_EQ(objs.AddObj(refused), nullptr);
    EXPECT_NE(refused, nullptr) << "a refused object stays with the caller too";
}

// Under dbInterBase the keys are case-sensitive, so ABC and abc are both filed (count 2); under
// dbMSSQL and dbSybaseASE they collide and the second is refused (count 1).
TEST(ObjsAddObj, KeysAreCaseSensitiveForFirebirdOnly) {
    for (const auto& [type, count] : {std::pair{dbInterBase, 2}, std::pair{dbMSSQL, 1}, std::pair{dbSybaseASE, 1}}) {
        TObjs objs;
        objs.SetDatabaseType(type);
        Table(objs, "ABC", {});
        Table(objs, "abc", {});
        EXPECT_EQ(objs.Tbl.Count(), count) << type;
        EXPECT_NE(objs.GetTable("ABC"), nullptr);
    }
    // The Firebird lookup is exact as well: abc is not found as ABC.
    TObjs firebird;
    firebird.SetDatabaseType(dbInterBase);
    TTblData* lower = Table(firebird, "abc", {});
    EXPECT_EQ(firebird.GetTable("ABC"), nullptr);
    EXPECT_EQ(firebird.GetTable("abc"), lower);
}

// While IgnoreIBEObjects is set, names starting IBE$ are refused; XIBE$ is filed because only the
// start counts. With FreeNotAdded false the refused object stays with the caller, with true it is
// destroyed.
TEST(ObjsAddObj, HelperObjectsOfTheAdministrationToolAreNotFiled) {
    TObjs objs;
    objs.SetDatabaseType(dbInterBase);
    std::unique_ptr<TDbObj> log = Make<TTblData>(objs, "IBE$LOG");
    EXPECT_EQ(objs.AddObj(log, false), nullptr);
    EXPECT_NE(log, nullptr) << "left to the caller without FreeNotAdded";
    EXPECT_EQ(objs.AddObj(log, true), nullptr);
    EXPECT_EQ(log, nullptr) << "destroyed with FreeNotAdded";
    EXPECT_NE(Table(objs, "XIBE$", {}), nullptr);
    // Once the option is off, the same name is filed.
    objs.IBServerOptions.IBCompareOptions.IgnoreIBEObjects = false;
    EXPECT_NE(Table(objs, "IBE$LOG", {}), nullptr);
}

// The extractor's AcceptObjName refuses SKIP_ME, a handler can accept a name it refused, and a
// plain TDbObj, which has no list, is destroyed and reported through DoErrorMessage with its class
// name.
TEST(ObjsAddObj, ExtractorAndHandlerDecideAndUnknownClassesAreReported) {
    TDBStructure structure;
    TestExtractor extractor;
    structure.SetExtractor(&extractor);
    TObjs& objs = *structure.Metadata();

    EXPECT_EQ(Table(objs, "SKIP_ME", {}), nullptr);
    objs.OnAccept_Obj = [](TObject*, TDbObj* aObj, bool& Accept) {
        if (aObj->ObjName() == "SKIP_BUT_WANTED") Accept = true;
    };
    EXPECT_NE(Table(objs, "SKIP_BUT_WANTED", {}), nullptr);

    std::unique_ptr<TDbObj> plain = std::make_unique<TDbObj>(&objs);
    plain->SetObjName("ODD");
    EXPECT_EQ(objs.AddObj(plain, true), nullptr);
    EXPECT_EQ(plain, nullptr);
    EXPECT_EQ(extractor.Errors, Lines{"Unknown DbObject to add (TDbObj)"});
}

// The structure forgets an extractor that is destroyed while bound, and Clear empties the lists,
// clears the prefix and resets the compare role.
TEST(ObjsStructure, ForgetsItsExtractorAndClearsItsPrefix) {
    TDBStructure structure;
    structure.SetDb_prefix("AB");
    Table(*structure.Metadata(), "T", {});
    {
        TestExtractor extractor;
        structure.SetExtractor(&extractor);
    }
    EXPECT_EQ(structure.Extractor(), nullptr);
    structure.Clear();
    EXPECT_EQ(structure.Metadata()->Tbl.Count(), 0);
    EXPECT_EQ(structure.db_prefix(), "");
    EXPECT_EQ(structure.CompareRole(), crUnknownRole);
}

// LinkDepend(user, used, field) links to the named column when the used table or view has it. A
// repeated pair adds no second link, a missing column records nothing, and a procedure is linked
// as itself even when a field is named. When the user is a table with a field name, both the table
// and that column use the object, so the domain D gets two users.
TEST(ObjsLinks, FieldReferencesBecomeLinksToTheColumn) {
    TObjs objs;
    TTblData* t = Table(objs, "T", {"A", "B"});
    TViwData* v = View(objs, "V", "SELECT A FROM T");
    auto vcol = std::make_unique<TFldData>(&objs, v);
    vcol->SetObjName("A");
    TFldData* viewA = v->Flds.Add(std::move(vcol));
    TPrcData* p = Procedure(objs, "P", "AS BEGIN EXIT; END");
    TDmnData* d = File<TDmnData>(objs, "D");
    TCtrData* k = File<TCtrData>(objs, "PK_T");

    objs.LinkDepend(v, t, "A");
    objs.LinkDepend(v, t, "A");  // the same pair twice makes one pair of links
    objs.LinkDepend(p, v, "A");
    objs.LinkDepend(p, t, "MISSING");  // a column the table lacks records nothing
    objs.LinkDepend(t, d, "B");        // the table uses the domain, and so does its column
    objs.LinkDepend(t, k, "B");
    objs.LinkDepend(v, p, "OUT_X");  // a procedure is linked without field
    // A null user is ignored and adds nothing.
    objs.LinkDepend(nullptr, t, {});

    TFldData* a = t->Flds.Find("A");
    TFldData* b = t->Flds.Find("B");
    // V uses column A of T (the second call added nothing) and the procedure P.
    ASSERT_EQ(v->UseOf().Count(), 2);
    EXPECT_EQ(v->UseOf().Items(0)->Obj, a);
    EXPECT_EQ(v->UseOf().Items(1)->Obj, p);
    EXPECT_EQ(a->UseIn().Count(), 1);
    EXPECT_EQ(a->UseIn().Strings(0), "V");
    // Links made without positions carry -1 for PosX.
    EXPECT_EQ(a->UseIn().Items(0)->PosX, -1);
    ASSERT_EQ(p->UseOf().Count(), 1);
    EXPECT_EQ(p->UseOf().Items(0)->Obj, viewA);
    EXPECT_EQ(t->UseOf().Count(), 2);
    // Column B uses both the domain and the constraint, each once.
    EXPECT_EQ(b->UseOf().Count(), 2);
    EXPECT_EQ(d->UseIn().Count(), 2);
    EXPECT_EQ(b->UseOf().Items(0)->Obj, d);
    EXPECT_EQ(b->UseOf().Items(0)->ObjType(), dboDomain);
}

// Files a table grant through AddGrant, which returns the grant it filed, or nullptr when it
// merges the new one into an existing grant and consumes it. The check asserts that exactly one of
// the two happened.
TGntData* Grant(TObjs& aObjs, const std::string& aObjName, const std::string& aUser, TGrantPrivilegeSet aPrivileges,
                int aOption = 0, Lines aColumns = {}) {
    auto grant = std::make_unique<TGntData>(&aObjs);
    grant->GntObjName = aObjName;
    grant->GntObjType = dboTable;
    grant->User = aUser;
    grant->Privilege = aPrivileges;
    grant->Option = aOption;
    grant->Flds = std::move(aColumns);
    TGntData* filed = aObjs.AddGrant(grant);
    EXPECT_EQ(filed != nullptr, grant == nullptr) << "a merged grant stays with the caller";
    return filed;
}

// Grants on the same object to the same user with the same option and grantor merge by adding
// privileges. Column grants merge only with equal privileges and join their columns: UPDATE (A)
// and UPDATE (B, A) give UPDATE (A, B), while REFERENCES (A) stays apart.
TEST(ObjsGrants, EqualGrantsMergeIntoOne) {
    TObjs objs;
    ConfigureFirebird(objs, nullptr);
    TGntData* select = Grant(objs, "T", "U", {gntSelect});
    EXPECT_EQ(Grant(objs, "T", "U", {gntUpdate}), nullptr);
    EXPECT_NE(Grant(objs, "T", "U", {gntDelete}, 1), nullptr) << "another option is another grant";
    EXPECT_NE(Grant(objs, "T", "OTHER", {gntSelect}), nullptr);
    TGntData* columns = Grant(objs, "T", "U", {gntUpdate}, 0, {"A"});
    EXPECT_EQ(Grant(objs, "T", "U", {gntUpdate}, 0, {"B", "A"}), nullptr);
    EXPECT_NE(Grant(objs, "T", "U", {gntReferences}, 0, {"A"}), nullptr) << "column grants merge only alike";

    // The merged grants print their privileges and columns in sorted order, whatever order they
    // were added in.
    EXPECT_EQ(select->Def(), "GRANT SELECT, UPDATE ON T TO U");
    EXPECT_EQ(columns->Def(), "GRANT UPDATE (A, B) ON T TO U");
    EXPECT_EQ(objs.Gnt.Count(), 5);
    // The list keeps the key a grant had when filed; only SortGrants re-keys it to its merged
    // text.
    EXPECT_EQ(objs.Gnt.Find("GRANT SELECT ON T TO U"), select) << "filed under its first text until re-sorted";
    objs.SortGrants();
    EXPECT_EQ(objs.Gnt.Find("GRANT SELECT, UPDATE ON T TO U"), select);
    // After re-keying, the merge still finds the grant, which now prints INSERT, SELECT, UPDATE.
    EXPECT_EQ(Grant(objs, "T", "U", {gntInsert}), nullptr) << "merging still works after re-sorting";
    EXPECT_EQ(select->Def(), "GRANT INSERT, SELECT, UPDATE ON T TO U");
}

// Grants by different grantors are different grants: each is granted and revoked GRANTED BY its own.
TEST(ObjsGrants, GrantsOfOtherGrantorsStayApart) {
    TObjs objs;
    ConfigureFirebird(objs, nullptr);
    const auto by = [&objs](const std::string& aGrantor, TGrantPrivilegeSet aPrivileges) {
        auto grant = std::make_unique<TGntData>(&objs);
        grant->GntObjName = "T";
        grant->GntObjType = dboTable;
        grant->User = "U";
        grant->Privilege = aPrivileges;
        grant->Grantor = aGrantor;
        return objs.AddGrant(grant);
    };
    // An empty grantor marks the owner's own grant, which prints no GRANTED BY clause.
    TGntData* own = by("", {gntSelect});
    TGntData* boss = by("Boss", {gntUpdate});
    ASSERT_NE(boss, nullptr) << "not merged into the owner's grant";
    EXPECT_EQ(by("Boss", {gntDelete}), nullptr) << "merged into the same grantor's";
    EXPECT_EQ(own->Def(), "GRANT SELECT ON T TO U");
    EXPECT_EQ(boss->Def(), "GRANT DELETE, UPDATE ON T TO U GRANTED BY \"Boss\"");
    EXPECT_EQ(boss->DropDef(), "REVOKE DELETE, UPDATE ON T FROM U GRANTED BY \"Boss\"");
    // Different grantors make them different grantees in this comparison too.
    EXPECT_FALSE(own->SameGrantee(*boss));
}

// The key is the unquoted text: Def quotes the mixed-case names, while ObjKeyDef writes them bare.
TEST(ObjsGrants, KeyIsTheUnquotedText) {
    TObjs objs;
    ConfigureFirebird(objs, nullptr);
    TGntData* grant = Grant(objs, "Orders", "clerk", {gntSelect}, 1);
    EXPECT_EQ(grant->Def(), "GRANT SELECT ON \"Orders\" TO \"clerk\" WITH GRANT OPTION");
    EXPECT_EQ(grant->ObjKeyDef(), "GRANT SELECT ON Orders TO clerk WITH GRANT OPTION");
    // ObjKeyDef may change the dialect while it builds its text; afterwards the dialect is 3
    // again.
    EXPECT_EQ(objs.IBServerOptions.SQLDialect, 3) << "the dialect is put back";
}

// The grant index must never outlive what it describes: grants destroyed or re-sorted by
// changing Gnt directly, or by a new case rule, are not merged into afterwards.
TEST(ObjsGrants, ChangingTheListDirectlyNeverLeavesAStaleGrantToMergeInto) {
    // After Gnt.Clear, a new equal grant is filed anew rather than merged into the destroyed one:
    // one grant, printing UPDATE only.
    TObjs objs;
    ConfigureFirebird(objs, nullptr);
    Grant(objs, "T", "U", {gntSelect});
    objs.Gnt.Clear();
    TGntData* filed = Grant(objs, "T", "U", {gntUpdate});
    ASSERT_NE(filed, nullptr) << "nothing is left to merge into";
    EXPECT_EQ(objs.Gnt.Count(), 1);
    EXPECT_EQ(filed->Def(), "GRANT UPDATE ON T TO U");

    // Extracting a grant and destroying it must also end its use as a merge target, so the next
    // equal grant is filed.
    std::unique_ptr<TDbObj> taken = objs.Gnt.Extract(filed);
    ASSERT_TRUE(taken);
    taken.reset();
    EXPECT_NE(Grant(objs, "T", "U", {gntDelete}), nullptr);

    // Keys equal but for case collide once the lists ignore case; both grants stay merge targets.
    TObjs mssql;
    ConfigureFirebird(mssql, nullptr);
    TGntData* upper = Grant(mssql, "T", "U", {gntSelect});
    TGntData* lower = Grant(mssql, "T", "u", {gntSelect});
    // Switching to dbMSSQL makes the keys "U" and "u" equal; both grants stay in the list.
    mssql.SetDatabaseType(dbMSSQL);
    EXPECT_EQ(mssql.Gnt.Count(), 2);
    // A new grant to u merges into the lower-case grant and leaves the upper-case one unchanged.
    EXPECT_EQ(Grant(mssql, "T", "u", {gntInsert}), nullptr);
    EXPECT_EQ(lower->Privilege, (TGrantPrivilegeSet{gntSelect, gntInsert}));
    EXPECT_EQ(upper->Privilege, (TGrantPrivilegeSet{gntSelect}));
}

// Changing the database type re-sorts every list under the new case rule; keys that now collide
// are all kept, and a key that is taken still refuses a new object.
TEST(ObjsLists, NewCaseRuleAndReKeyingKeepEveryObjectInOrder) {
    TObjs objs;
    objs.SetDatabaseType(dbInterBase);
    TTblData* upper = Table(objs, "ABC", {});
    TTblData* lower = Table(objs, "abc", {});
    TTblData* other = Table(objs, "B", {});
    objs.SetDatabaseType(dbMSSQL);
    ASSERT_EQ(objs.Tbl.Count(), 3) << "colliding keys are kept side by side";
    EXPECT_EQ(objs.Tbl.As<TTblData>(), (std::vector<TTblData*>{upper, lower, other}));
    EXPECT_EQ(objs.GetTable("Abc"), upper) << "the first of equal keys is found";
    EXPECT_EQ(Table(objs, "ABC", {}), nullptr) << "a taken key is still not filed again";
    objs.SetDatabaseType(dbInterBase);
    // Back under Firebird the sort goes by byte value, and 'A' (65) < 'B' (66) < 'a' (97), so the
    // order is ABC, B, abc.
    EXPECT_EQ(objs.Tbl.As<TTblData>(), (std::vector<TTblData*>{upper, other, lower}));

    // Re-keyed to one key for all: every object stays, in its former order.
    objs.Tbl.Rekey([](TDbObj*) { return std::string("SAME"); });
    EXPECT_EQ(objs.Tbl.As<TTblData>(), (std::vector<TTblData*>{upper, other, lower}));
    EXPECT_EQ(objs.Tbl.IndexOf("SAME"), 0);
    EXPECT_EQ(objs.Tbl.Keys(2), "SAME");
}

// GetTableField matches the column name exactly, GetProcParam searches the inputs and then the
// outputs, roles are keyed "Role: " plus the name, and GetLogin does not return a role.
TEST(ObjsLookups, FindByKeyColumnParameterAndRole) {
    TObjs objs;
    TTblData* t = Table(objs, "T", {"A"});
    // With the last argument true the procedure gets an output named R, which the lookup of R
    // returns.
    TPrcData* p = Procedure(objs, "P", "AS BEGIN SUSPEND; END", true);
    auto in = std::make_unique<TFldData>(&objs, p);
    in->SetObjName("X");
    TFldData* input = p->Params.Add(std::move(in));
    auto role = std::make_unique<TRolData>(&objs);
    role->SetObjName("R");
    TRolData* r = objs.AddObj(std::move(role));

    EXPECT_EQ(objs.GetTable("T"), t);
    EXPECT_EQ(objs.GetTable("NONE"), nullptr);
    EXPECT_EQ(objs.GetTableField("T", "A"), t->Flds.Objects(0));
    EXPECT_EQ(objs.GetTableField("T", "a"), nullptr);
    EXPECT_EQ(objs.GetProcParam("P", "X"), input);
    EXPECT_EQ(objs.GetProcParam("P", "R"), p->Returns.Objects(0)) << "an output when no input has the name";
    EXPECT_EQ(objs.GetRole("R"), r);
    EXPECT_EQ(objs.GetLogin("R"), nullptr);
    EXPECT_EQ(objs.Rol.Find("Role: R"), r);
}

// A compare pair links master and target both ways; ODSMajorVersionOfTarget reads the target's
// options from either side, and a lone collection gives 0.
TEST(ObjsInfo, TargetInformationAndDefinedVersion) {
    TComparePair db;
    db.Target.IBServerOptions.IBDatabaseOptions.ODSMajorVersion = 12;
    EXPECT_EQ(db.Master.ODSMajorVersionOfTarget(), 12);
    EXPECT_EQ(db.Target.ODSMajorVersionOfTarget(), 12);
    EXPECT_EQ(db.Master.ObjsTarget(), &db.Target);
    EXPECT_EQ(db.Target.ObjsMaster(), &db.Master);
    EXPECT_EQ(db.Master.DefinedSQLVersion(), "Server Version (user defined): FireBird 3.0");
    db.Target.ConnectionOptions.DatabaseName = "db.fdb";
    // With no user name set, the connect string uses SYSDBA.
    EXPECT_EQ(db.Target.DbConnectStr(), "CONNECT 'db.fdb' USER 'SYSDBA'");
    TObjs lone;
    EXPECT_EQ(lone.ODSMajorVersionOfTarget(), 0);
}

// A log line goes to the first handler set among the collection's own, then the bound extractor's,
// then the executor's; with none, the line is dropped.
TEST(ObjsInfo, LogLinesGoToTheFirstHandlerThere) {
    TDBStructure structure;
    TestExtractor extractor;
    TSQLExec exec;
    TObjs& objs = *structure.Metadata();
    objs.SetSQLExec(&exec);
    Lines got;
    auto into = [&got](const char* who) {
        return [&got, who](TObject*, const std::string& aText) { got.push_back(std::string(who) + ":" + aText); };
    };
    objs.DoLogNextLine("dropped");
    exec.OnLogNextLine = into("exec");
    objs.DoLogNextLine("a");
    structure.SetExtractor(&extractor);
    extractor.OnLogNextLine = into("extractor");
    objs.DoLogNextLine("b");
    objs.OnLogNextLine = into("objs");
    objs.DoLogNextLine("c");
    EXPECT_EQ(got, (Lines{"exec:a", "extractor:b", "objs:c"}));
}

// ---- Scripts written from a collection ----

class ObjsScriptTest : public ::testing::Test {
protected:
    // Firebird 3 with a UTF8 character set and a password, so the scripts show the character set
    // and the masked password.
    ObjsScriptTest() {
        objs.SetDatabaseType(dbInterBase);
        objs.IBServerOptions.SQLServerVersion = st_Firebird_30;
        objs.IBServerOptions.SetDBCharSet("UTF8");
        objs.ConnectionOptions.DatabaseName = "db.fdb";
        objs.ConnectionOptions.Password = "secret";
    }
    // A test table described with an apostrophe, owning one described ID column, filed through the
    // typed AddObj.
    TTestTable* AddTable() {
        auto t = std::make_unique<TTestTable>(&objs);
        t->SetObjName("T");
        t->SetDescription("Main's table");
        auto id = std::make_unique<TFldData>(&objs, t.get());
        id->SetObjName("ID");
        id->OwnName = "T";
        id->SetDescription("Key");
        t->Flds.Add(std::move(id));
        return objs.AddObj(std::move(t));
    }
    TObjs objs;
};

// ExtractMetadata appends to the lines already there, writes the header and then each kind in a
// fixed order with an empty entry per empty kind. Descriptions come as COMMENT ON after their
// objects, and procedures sit between SET TERM lines.
TEST_F(ObjsScriptTest, WholeCollectionInKindOrderWithDescriptionsAndTermBlocks) {
    AddTable();
    Procedure(objs, "P", "BEGIN EXIT; END");
    View(objs, "V", "SELECT 1 FROM RDB$DATABASE");
    TGntData* g = File<TGntData>(objs, "");
    g->GntObjName = "T";
    g->GntObjType = dboTable;
    g->User = "U";
    g->Privilege = {gntSelect};

    Lines script{"-- kept"};
    objs.ExtractMetadata(script);

    const Lines expected{
        "-- kept",
        "SET NAMES UTF8;\r\n",
        "SET SQL DIALECT 3;\r\n",
        "CREATE DATABASE 'db.fdb'\r\n USER 'SYSDBA' PASSWORD '********'  DEFAULT CHARACTER SET UTF8;\r\n",
        "",
        "",  // schemas
        "",  // external functions
        "",  // collations
        "CREATE TABLE T (ID INTEGER);",
        "",
        "COMMENT ON TABLE T IS\r\n'Main''s table';",
        "",
        "COMMENT ON COLUMN T.ID IS\r\n'Key';",
        "",
        "",  // exceptions
        "",  // generators
        "CREATE VIEW V\r\n AS \r\nSELECT 1 FROM RDB$DATABASE;",
        "",
        "SET TERM ^ ;\r\n",
        "CREATE PROCEDURE P AS\r\nBEGIN EXIT; END\r\n^",
        "",
        "SET TERM ; ^\r\n",
        "",  // triggers
        "",  // roles
        "GRANT SELECT ON T TO U;",
        "",
    };
    EXPECT_EQ(script, expected);
    // The output went into the given lines, so MetaData stays empty, and the terminator is back to
    // ";".
    EXPECT_TRUE(objs.MetaData.empty());
    EXPECT_EQ(objs.TermString, ";");
    // The fixture never sets the mode, so udSysTables is its value at start; the script changes it
    // only while it writes and then restores it.
    EXPECT_EQ(objs.IBServerOptions.IBCompareOptions.UpdateDescriptionMode, udSysTables) << "the mode is put back";
}

// Firebird 2.0 and later get COMMENT ON, Firebird 1.5 and the InterBase versions shown get
// DESCRIBE. Without procedures no SET TERM block is written.
TEST_F(ObjsScriptTest, DescriptionStatementsFollowTheServerVersionAndNoBlockWithoutProcedures) {
    objs.ScriptOptions.Connect = false;
    objs.ScriptOptions.DBCharSet = false;
    AddTable();
    const std::pair<TIBSQLServerVersionType, const char*> cases[] = {
        {st_Firebird_20, "COMMENT ON TABLE T IS\r\n'Main''s table';"},
        {st_Firebird_25, "COMMENT ON TABLE T IS\r\n'Main''s table';"},
        {st_Firebird_30, "COMMENT ON TABLE T IS\r\n'Main''s table';"},
        {st_Firebird_40, "COMMENT ON TABLE T IS\r\n'Main''s table';"},
        {st_FireBird_15, "DESCRIBE TABLE T\r\n'Main''s table';"},
        {st_InterBase_6x, "DESCRIBE TABLE T\r\n'Main''s table';"},
        {st_InterBase_75, "DESCRIBE TABLE T\r\n'Main''s table';"},
    };
    for (const auto& [version, expected] : cases) {
        objs.IBServerOptions.SQLServerVersion = version;
        objs.ExtractMetadata();
        const Lines& m = objs.MetaData;
        EXPECT_NE(std::find(m.begin(), m.end(), expected), m.end()) << "version " << int(version);
        for (const std::string& line : m) EXPECT_EQ(line.find("SET TERM"), std::string::npos) << line;
    }
}

// While the master generates for the target, its descriptions follow the target's options:
// the script's switch away from system-table updates must act on those.
TEST_F(ObjsScriptTest, DescriptionSwitchActsOnTheOptionsTheTextIsGeneratedFrom) {
    // The target is set to Firebird 3 and the master to InterBase 7.5, so the two would write
    // different description statements.
    TObjs target;
    target.SetDatabaseType(dbInterBase);
    target.IBServerOptions.SQLServerVersion = st_Firebird_30;
    objs.IBServerOptions.SQLServerVersion = st_InterBase_75;
    // With GenTargetDef on, the master writes for the linked target: COMMENT ON follows from the
    // target's version, and no line updates RDB$DESCRIPTION.
    objs.SetLinkedObjs(&target);
    objs.GenTargetDef = true;
    AddTable();

    objs.ExtractMetadata();

    const Lines& m = objs.MetaData;
    EXPECT_NE(std::find(m.begin(), m.end(), "COMMENT ON TABLE T IS\r\n'Main''s table';"), m.end());
    for (const std::string& line : m) EXPECT_EQ(line.find("RDB$DESCRIPTION"), std::string::npos) << line;
    EXPECT_EQ(target.IBServerOptions.IBCompareOptions.UpdateDescriptionMode, udSysTables) << "the mode is put back";
    // The target is a local destroyed before the fixture's collection, so the link to it is
    // cleared first.
    objs.SetLinkedObjs(nullptr);
}

// The script written for a Firebird 3 database runs there, descriptions included.
TEST_F(ObjsScriptTest, Firebird3ScriptWithDescriptionsExecutesOnTheServer) {
    // A scratch database on a live server that runs each script entry.
    velmora::test::ScratchDatabase server;
    objs.ScriptOptions.Connect = false;
    objs.ScriptOptions.DBCharSet = false;
    objs.ScriptOptions.SQLDialect = false;
    AddTable();
    Lines script;
    objs.ExtractMetadata(script);
    // Blank entries are skipped and a trailing ";" is removed, since each Execute call gets one
    // statement.
    for (std::string entry : script) {
        if (entry.find_first_not_of("\r\n ") == std::string::npos) continue;
        if (entry.ends_with(";")) entry.pop_back();
        EXPECT_NO_THROW(server.Execute(entry)) << entry;
    }
    velmora::test::AttachedStatement check(server.ConnectionString());
    // Reads back the stored descriptions of T and ID, so the test checks that the COMMENT ON
    // statements took effect and not only that they ran.
    ASSERT_TRUE(check.Open("SELECT CAST(R.RDB$DESCRIPTION AS VARCHAR(40)), CAST(F.RDB$DESCRIPTION AS VARCHAR(40)) "
                           "FROM RDB$RELATIONS R JOIN RDB$RELATION_FIELDS F ON F.RDB$RELATION_NAME = R.RDB$RELATION_NAME "
                           "WHERE R.RDB$RELATION_NAME = 'T' AND F.RDB$FIELD_NAME = 'ID'"));
    EXPECT_EQ(check.SQL.Fields()[0].AsString(), "Main's table");
    EXPECT_EQ(check.SQL.Fields()[1].AsString(), "Key");
}

// The header masks the password without changing ConnectionOptions, writes PAGE_SIZE, and adds a
// comment with the server version and the ODS version 12.0.
TEST_F(ObjsScriptTest, HeaderShowsNoPasswordAndNamesTheServerVersion) {
    objs.ScriptOptions.DBCharSet = false;
    objs.IBServerOptions.SQLDialect = 1;
    objs.ConnectionOptions.UserName = "ADMIN";
    objs.IBServerOptions.IBDatabaseOptions.PageSize = 8192;
    objs.IBServerOptions.IBDatabaseOptions.ODSMajorVersion = 12;
    objs.IBServerOptions.IBDatabaseOptions.ServerVersion = "WI-V3.0.11";
    Lines header;
    objs.ExtractScriptHeader(header);
    EXPECT_EQ(header, (Lines{"CREATE DATABASE 'db.fdb'\r\n USER 'ADMIN' PASSWORD '********'\r\nPAGE_SIZE 8192  DEFAULT "
                             "CHARACTER SET UTF8;\r\n",
                             "/* Server Version: WI-V3.0.11.  ODS Version: 12.0. */\r\n"}));
    EXPECT_EQ(objs.ConnectionOptions.Password, "secret");
}

TEST_F(ObjsScriptTest, OneTableOrTheNotFoundComment) {
    AddTable();
    Lines script;
    objs.ExtractTable(script, "t", TCmpObjSetType{coDescription}, false);
    EXPECT_EQ(script, (Lines{"CREATE TABLE T (ID INTEGER);\r\n", "COMMENT ON TABLE T IS\r\n'Main''s table';", "",
                             "COMMENT ON COLUMN T.ID IS\r\n'Key';", ""}))
        << "found by its upper-cased name";
    script.clear();
    objs.ExtractTable(script, "NO*/NE", AllCmpObjTypes, true);
    EXPECT_EQ(script, Lines{"/* Table \"NO* /NE\" not found */"});
}

// Reads the file's bytes unchanged and decodes them as encUnicode, the encoding the saved object
// files are checked in.
std::string ReadUtf16File(const std::filesystem::path& aPath) {
    std::ifstream file(aPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return TqorEncoding::qorGetString(bytes, encUnicode);
}

// With MetadataSaveDir set, each object also goes to its own file named kind_name_part.sql. The
// slash in "../ESCAPE" becomes "_", so that file stays in the folder.
TEST_F(ObjsScriptTest, SavesEachObjectToItsOwnFileInsideTheFolder) {
    // The process id in the folder name keeps test runs that happen at the same time apart.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qor_objs_save_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "inner");
    objs.MetadataSaveDir = (dir / "inner").string();
    AddTable();
    Procedure(objs, "P", "AS BEGIN SUSPEND; END", true);
    View(objs, "../ESCAPE", "SELECT 1 FROM RDB$DATABASE");

    objs.ExtractMetadata();

    EXPECT_EQ(ReadUtf16File(dir / "inner" / "table_T_body.sql"), "CREATE TABLE T (ID INTEGER)");
    EXPECT_EQ(ReadUtf16File(dir / "inner" / "procedure_P_header.sql"),
              "CREATE PROCEDURE P RETURNS(R INTEGER)\r\n AS\r\n BEGIN SUSPEND; END");
    EXPECT_TRUE(std::filesystem::exists(dir / "inner" / "procedure_P_body.sql"));
    EXPECT_TRUE(std::filesystem::exists(dir / "inner" / "view_.._ESCAPE_body.sql"));
    EXPECT_FALSE(std::filesystem::exists(dir / "ESCAPE_body.sql")) << "a name cannot lead the file out of the folder";
    std::filesystem::remove_all(dir);
}

}  // namespace
