// The comparer: header and database character set statements, the three phase switches and
// their events, missing components, removal of referenced components, pairing down to columns,
// created flags, the step sequence with its guards, the option flow, and a failed catalogue
// read that keeps the comparison from running. Database runs use the real server.
#include "IBTestAttachment.h"
#include "qorObjsTestKit.h"
#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Fld.h"
#include "qorComp_Idx.h"
#include "qorComp_Prc.h"
#include "qorComp_Tbl.h"
#include "qorComp_Viw.h"
#include "qorConnectionIBX.h"
#include "qorDBComparer.h"
#include "qorDBStructure.h"
#include "qorIBDBExtract.h"
#include "qorObjs.h"
#include "qorSQLExec.h"
#include "qorStatement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace qor;
using qor::testkit::File;
using velmora::test::NewAttachment;
using velmora::test::ScratchDatabase;
using Lines = std::vector<std::string>;

namespace {

// Each statement as "<type>|<text>" with the password hidden and the last line break dropped.
Lines Statements(const TCustomSQLExec* aExec) {
    Lines result;
    // A null list, as when no comparison has run, gives an empty result, so callers can compare it
    // directly with Lines{} without checking for null first.
    if (!aExec) return result;
    for (int i = 0; i < aExec->StatementsCount(); ++i) {
        const TStatement* st = aExec->Statement(i);
        // Every trailing CRLF pair is stripped in a loop, so a statement ending in several of them
        // still compares by its text alone; the CONNECT expectations show DisplayText carrying
        // '********' in place of the password.
        std::string text = st->DisplayText();
        while (text.ends_with("\r\n")) text.resize(text.size() - 2);
        // The type is written as its numeric enum value, which is why expectations are built
        // through S() and never with literal numbers.
        result.push_back(std::to_string(st->Typ) + "|" + text);
    }
    return result;
}

// Builds the same "<type>|<text>" form as Statements, so an expected line matches a recorded one
// whatever number TStatType gives the type.
std::string S(TStatType aTyp, const std::string& aText) { return std::to_string(aTyp) + "|" + aText; }

template <typename T>
T* WithColumns(TObjs& aObjs, const std::string& aName, const Lines& aColumns) {
    // Creates an object of kind T named aName, with one TFldData per entry of aColumns in order;
    // each column gets obj as its parent and aName as OwnName, like the column of a real table.
    auto obj = std::make_unique<T>(&aObjs);
    obj->SetObjName(aName);
    for (const std::string& c : aColumns) {
        // The column is built with obj.get() as its parent before obj is moved into aObjs; the
        // pointer stays the same after the move, so the link survives.
        auto fld = std::make_unique<TFldData>(&aObjs, obj.get());
        fld->SetObjName(c);
        fld->OwnName = aName;
        obj->Flds.Add(std::move(fld));
    }
    // Ownership passes to aObjs, and the returned raw pointer is valid only while aObjs lives.
    return aObjs.AddObj(std::move(obj));
}

// Two hand-built Firebird structures under a comparer, errors and events recorded.
struct HandBuilt {
    HandBuilt() {
        // Both sides are set to InterBase type at Firebird 3.0, so a comparison takes the Firebird
        // 3 paths unless a test changes the target's version afterwards.
        for (TDBStructure* s : {&Master, &Target}) {
            s->Metadata()->SetDatabaseType(dbInterBase);
            s->Metadata()->IBServerOptions.SQLServerVersion = st_Firebird_30;
        }
        // The name "Cmp" is the one error texts carry, as in "TDBComparer(Cmp): property ...".
        Comparer.Name = "Cmp";
        Comparer.SetDBStructureMaster(&Master);
        Comparer.SetDBStructureTarget(&Target);
        // Errors are collected here instead of going to the message box that is used when no
        // handler is set.
        Comparer.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
    }
    TObjs& M() { return *Master.Metadata(); }
    TObjs& T() { return *Target.Metadata(); }

    // Declared before the comparer, so on destruction the comparer goes first while both
    // structures still exist.
    TDBStructure Master, Target;
    TDBComparer Comparer;
    Lines Errors;
};

// A scratch database with its connection, structure and extractor.
struct Side {
    // Attachment's initializer reads Db, which works only because Db is declared before
    // Attachment; reordering these members would read a database not yet built. An empty aCharset
    // makes a database without character set.
    Side(const std::string& aCharset, const std::string& aName) : Db(aCharset), Attachment(NewAttachment(Db.ConnectionString(), "")) {
        Connection.SetDatabase(Attachment.get());
        Extract.Name = aName;
        // The extractor reads through Connection into Structure, so one Side gives the comparer
        // both a source and a place to read into.
        Extract.SetQORConnection(&Connection);
        Extract.SetDBStructure(&Structure);
        Extract.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
        // The version is set before any extraction; HandBuilt sets the same value, so hand-built
        // and server-read targets start from the same server version.
        Structure.Metadata()->IBServerOptions.SQLServerVersion = st_Firebird_30;
    }
    ScratchDatabase Db;
    std::unique_ptr<TIBDatabase> Attachment;
    TQORConnectionIBX Connection;
    TDBStructure Structure;
    TIBDBExtract Extract;
    Lines Errors;
};

// An extractor whose domains phase reads a column the catalogue does not have.
class TFailingExtract : public TIBDBExtract {
protected:
    // The catalogue has no such column, so the server rejects the query and the domains phase
    // fails; tests look for "RDB$NO_SUCH_COLUMN" in the comparer's error summary.
    void ExtractDomains() override {
        Q().SQL().SetText("select rdb$no_such_column from rdb$fields");
        Q().Open();
    }
};

// A UTF8 master and a target without character set on the real server, every event recorded.
struct Rig {
    // The master gets UTF8 and the target no character set, so with DbCharsetCompare on a
    // comparison has a character set difference to script.
    Rig() : Master("UTF8", "XM"), Target("", "XT") {
        Comparer.Name = "Cmp";
        Comparer.SetDBStructureMaster(&Master.Structure);
        Comparer.SetDBStructureTarget(&Target.Structure);
        Comparer.SetExtractorMaster(&Master.Extract);
        Comparer.SetExtractorTarget(&Target.Extract);
        Comparer.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
        // Log lines are kept so a test can check that a run logs only "Comparing databases...".
        Comparer.OnLogNextLine = [this](TObject*, const std::string& t) { Log.push_back(t); };
        // Maps each event field to the name recorded for it; the list order is only for reading,
        // and the recorded order comes from the comparer.
        const std::pair<TNotifyEvent*, const char*> events[] = {
            {&Comparer.OnBeforeExtract, "BeforeExtract"},
            {&Comparer.OnBeforeExtractTarget, "BeforeExtractTarget"},
            {&Comparer.OnAfterExtractTarget, "AfterExtractTarget"},
            {&Comparer.OnBeforeExtractMaster, "BeforeExtractMaster"},
            {&Comparer.OnAfterExtractMaster, "AfterExtractMaster"},
            {&Comparer.OnAfterExtract, "AfterExtract"},
            {&Comparer.OnBeforeCompare, "BeforeCompare"},
            {&Comparer.OnAfterCompare, "AfterCompare"},
        };
        // Each handler appends its name and then runs the hook registered under that name, so a
        // test can change a switch from inside a given event and see its effect in the same run.
        for (const auto& [event, name] : events) {
            const std::string n = name;
            *event = [this, n](TObject*) {
                Events.push_back(n);
                if (auto it = Hooks.find(n); it != Hooks.end()) it->second();
            };
        }
    }

    Side Master, Target;
    TDBComparer Comparer;
    Lines Errors, Log, Events;
    // Keyed by event name; an event with no entry only records itself.
    std::map<std::string, std::function<void()>> Hooks;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Header and character set

TEST(DBComparerScript, HeaderAndCharsetStatementsForFirebird3And25Targets) {
    // One case per target version: the character set statements expected right after the header,
    // and whether GenerateCOMMIT is on.
    struct Case {
        TIBSQLServerVersionType version;
        bool generateCommit;
        Lines charset;  // after the header
    } const cases[] = {
        {st_Firebird_30, false,
         {S(stStatement, "ALTER DATABASE SET DEFAULT CHARACTER SET UTF8"), S(stComment, "/* Database charset: UTF8 */"),
          S(stCharSet, "SET NAMES UTF8"), S(stReconnect, "RECONNECT")}},
        {st_Firebird_25, true,
         {S(stStatement, "UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = 'UTF8'"), S(stCharSet, "SET NAMES UTF8"),
          S(stReconnect, "RECONNECT")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Rig rig;
        // Set before the run; the Firebird 2.5 case expecting UPDATE shows this version is still
        // the one the comparison uses after the target is read.
        rig.Target.Structure.Metadata()->IBServerOptions.SQLServerVersion = c.version;
        // Without DbCharsetCompare the UTF8 master and the target without character set would give
        // no character set statements.
        rig.Comparer.IBCompareOptions().DbCharsetCompare = true;
        // With GenerateCOMMIT on, the header has no SET AUTODDL ON line.
        rig.Comparer.IBCompareOptions().GenerateCOMMIT = c.generateCommit;
        rig.Comparer.ExtractAndCompareDatabases();
        // ASSERT stops the case here, so the statement checks never run against a failed run.
        ASSERT_FALSE(rig.Comparer.MsgManager().IsErr()) << rig.Comparer.MsgManager().ErrSummary();

        Lines got = Statements(rig.Comparer.SQLExec());
        ASSERT_GE(got.size(), 4u);
        // The server version text depends on the running server, so only its prefix is checked and
        // the line itself is copied into the expected list.
        EXPECT_TRUE(got[0].starts_with(S(stComment, "/* Server version: "))) << got[0];
        // A target without character set has no SET NAMES line.
        Lines expected = {got[0], S(stSqlDialect, "SET SQL DIALECT 3"),
                          S(stConnect, "CONNECT '" + rig.Target.Db.ConnectionString() + "' USER '" +
                                           velmora::test::TestCredentials().user + "' PASSWORD '********'")};
        // Example: the Firebird 3 case has GenerateCOMMIT off, giving comment, dialect, CONNECT,
        // AUTODDL and then four character set lines, eight in all.
        if (!c.generateCommit) expected.push_back(S(stSet, "SET AUTODDL ON"));
        expected.insert(expected.end(), c.charset.begin(), c.charset.end());
        EXPECT_EQ(got, expected);
        // The log holds exactly one line, so a full extract-and-compare run logs nothing else
        // here.
        EXPECT_EQ(rig.Log, Lines{"Comparing databases..."});
    }
}

TEST(DBComparerScript, TheCharsetStatementOfAFirebird3TargetExecutesWhereTheUpdateIsRefused) {
    // An empty character set gives a target database without one.
    ScratchDatabase target("");
    // Firebird 3 and later keep their system tables read-only: only ALTER DATABASE changes it.
    EXPECT_ANY_THROW(target.Execute("UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = Null"));
    EXPECT_NO_THROW(target.Execute("ALTER DATABASE SET DEFAULT CHARACTER SET UTF8"));
    velmora::test::AttachedStatement check(target.ConnectionString());
    // trim drops the blanks of the fixed-width name column, so the value compares equal to "UTF8".
    ASSERT_TRUE(check.Open("select trim(rdb$character_set_name) from rdb$database"));
    EXPECT_EQ(check.SQL.Fields()[0].AsString(), "UTF8");
}

TEST(DBComparerScript, CharsetStatementsByMasterCharsetAndTargetVersion) {
    // An empty master character set is written as NONE in the ALTER form used for Firebird 3 and
    // later.
    const std::string alterNone = S(stStatement, "ALTER DATABASE SET DEFAULT CHARACTER SET NONE");
    const std::string commentNone = S(stComment, "/* Database charset: <none> */");
    // The same empty master character set becomes Null in the UPDATE form used for Firebird 2.5,
    // InterBase 2020 and Firebird 1.5.
    const std::string updateNull = S(stStatement, "UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = Null");
    const std::string namesNone = S(stCharSet, "SET NAMES NONE");
    const std::string reconnect = S(stReconnect, "RECONNECT");
    // Each case gives master and target character sets, the target version, the DbCharsetCompare
    // switch, and the statements expected after the header.
    struct Case {
        std::string master, target;
        TIBSQLServerVersionType version;
        bool compare;
        Lines expected;
    } const cases[] = {
        {"", "UTF8", st_Firebird_30, true, {alterNone, commentNone, namesNone, reconnect}},
        {"", "UTF8", st_Firebird_40, true, {alterNone, commentNone, namesNone, reconnect}},
        {"", "UTF8", st_Firebird_25, true, {updateNull, namesNone, reconnect}},
        {"", "UTF8", st_InterBase_2020, true, {updateNull, namesNone, reconnect}},
        {"WIN1252", "UTF8", st_Firebird_40, true,
         {S(stStatement, "ALTER DATABASE SET DEFAULT CHARACTER SET WIN1252"), S(stComment, "/* Database charset: WIN1252 */"),
          S(stCharSet, "SET NAMES WIN1252"), reconnect}},
        {"WIN1252", "", st_FireBird_15, true,
         {S(stStatement, "UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = 'WIN1252'"), S(stCharSet, "SET NAMES WIN1252"),
          reconnect}},
        {"UTF8", "UTF8", st_Firebird_30, true, {}},
        {"UTF8", "NONE", st_Firebird_30, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.master + " -> " + c.target + " on " + std::to_string(c.version));
        // A fresh HandBuilt per case, so no state from one case reaches the next.
        HandBuilt h;
        h.M().IBServerOptions.SetDBCharSet(c.master);
        h.T().IBServerOptions.SetDBCharSet(c.target);
        h.T().IBServerOptions.SQLServerVersion = c.version;
        h.Comparer.IBCompareOptions().DbCharsetCompare = c.compare;
        // Compares without extraction, working only on the hand-built collections; with no
        // database name no CONNECT line appears.
        h.Comparer.CompareDatabases();
        Lines got = Statements(h.Comparer.SQLExec());
        // Header: SET NAMES (when the target has a character set other than NONE), dialect,
        // AUTODDL; no CONNECT without a database name.
        const std::size_t header = c.target.empty() || c.target == "NONE" ? 2 : 3;
        ASSERT_GE(got.size(), header);
        // The cast turns the count into the signed type used for iterator arithmetic.
        EXPECT_EQ(Lines(got.begin() + static_cast<long>(header), got.end()), c.expected);
        for (int i = static_cast<int>(header); i < h.Comparer.SQLExec()->StatementsCount(); ++i) {
            const TStatement* st = h.Comparer.SQLExec()->Statement(i);
            // Character set statements carry no object identity: empty name, unknown type and
            // unknown operation, unlike statements made for a database object.
            if (st->Typ == stStatement || st->Typ == stCharSet) {
                EXPECT_EQ(st->ObjName, "");
                EXPECT_EQ(st->ObjType, dboUnknown);
                EXPECT_EQ(st->Operation, odbUnknown);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Phases, switches and events

TEST(DBComparerPhases, EventsInOrderAndExtractionOnlyOfComparedKinds) {
    Rig rig;
    // Only tables and views are compared, which also limits what is extracted.
    rig.Comparer.CompareObjects = {coTable, coView};
    rig.Comparer.ExtractAndCompareDatabases();
    EXPECT_TRUE(rig.Errors.empty());
    EXPECT_EQ(rig.Events, (Lines{"BeforeExtract", "BeforeExtractTarget", "AfterExtractTarget", "BeforeExtractMaster",
                                 "AfterExtractMaster", "AfterExtract", "BeforeCompare", "AfterCompare"}));
    // With the option at its initial value, the target extractor is given only the compared kinds.
    EXPECT_EQ(rig.Target.Extract.ExtractObjects, (TCmpObjSetType{coTable, coView}));
    EXPECT_EQ(rig.Master.Extract.DBStructure(), &rig.Master.Structure);
    // The compared kinds are copied into the master's collection as well.
    EXPECT_EQ(rig.Master.Structure.Metadata()->CompareObjects, (TCmpObjSetType{coTable, coView}));
    // After a full run the comparer's connection options are the target's.
    EXPECT_EQ(rig.Comparer.ConnectionOptions().DatabaseName, rig.Target.Db.ConnectionString());

    // Switched off, a plain extraction reads every kind even though only two are compared.
    rig.Comparer.IBCompareOptions().ExtractOnlyComparedObjects = false;
    rig.Comparer.ExtractDatabases();
    EXPECT_EQ(rig.Target.Extract.ExtractObjects, AllCmpObjTypes);
}

TEST(DBComparerPhases, HandlersSwitchPhasesOffAndTheNextExtractionReArmsThem) {
    Rig rig;
    // The target is not read again: its collection (read before) stays, the connection options
    // come from the master.
    rig.Target.Structure.Metadata()->SetDatabaseType(dbInterBase);
    // The table is placed in the target's collection by hand; finding it unchanged afterwards
    // shows the target was not read again.
    TTblData* kept = File<TTblData>(*rig.Target.Structure.Metadata(), "KEPT");
    rig.Target.Structure.Metadata()->ConnectionOptions.DatabaseName = "unchanged";
    // BeforeExtract fires before the target phase, so turning the switch off here skips the target
    // in this same run.
    rig.Hooks["BeforeExtract"] = [&] { rig.Comparer.AllowExtractTarget = false; };
    // Skipping a side is not a failure: ExtractDatabases still returns true.
    EXPECT_TRUE(rig.Comparer.ExtractDatabases()) << rig.Comparer.MsgManager().ErrSummary();
    EXPECT_EQ(rig.Target.Structure.Metadata()->GetTable("KEPT"), kept);
    EXPECT_EQ(rig.Comparer.ConnectionOptions().DatabaseName, rig.Master.Db.ConnectionString());
    EXPECT_EQ(std::count(rig.Events.begin(), rig.Events.end(), "BeforeExtractTarget"), 0);

    // The master is not read: connection options from the target.
    rig.Hooks.clear();
    rig.Events.clear();
    TTblData* masterKept = File<TTblData>(*rig.Master.Structure.Metadata(), "MASTER_KEPT");
    // Turning the switch off inside BeforeExtractMaster still stops the master read, so
    // AfterExtractMaster never fires.
    rig.Hooks["BeforeExtractMaster"] = [&] { rig.Comparer.AllowExtractMaster = false; };
    EXPECT_TRUE(rig.Comparer.ExtractDatabases());
    // The target switch, left off by the previous run, is back on at the start of this extraction.
    EXPECT_TRUE(rig.Comparer.AllowExtractTarget) << "re-armed";
    // The re-read replaces the target's collection with what the server holds, and the scratch
    // database has no KEPT table.
    EXPECT_EQ(rig.Target.Structure.Metadata()->GetTable("KEPT"), nullptr) << "the target was read again";
    EXPECT_EQ(rig.Master.Structure.Metadata()->GetTable("MASTER_KEPT"), masterKept);
    EXPECT_EQ(rig.Comparer.ConnectionOptions().DatabaseName, rig.Target.Db.ConnectionString());
    EXPECT_EQ(std::count(rig.Events.begin(), rig.Events.end(), "AfterExtractMaster"), 0);

    // Comparison switched off: nothing is compared.
    rig.Hooks.clear();
    rig.Events.clear();
    // Switched off in AfterExtract, the comparison does not run: the recorded events end there and
    // no statement list is created.
    rig.Hooks["AfterExtract"] = [&] { rig.Comparer.AllowCompare = false; };
    rig.Comparer.ExtractAndCompareDatabases();
    EXPECT_EQ(rig.Events.back(), "AfterExtract");
    EXPECT_EQ(rig.Comparer.SQLExec(), nullptr) << "no statement list was made";
    rig.Hooks.clear();
    // One more extraction turns all three switches back on.
    EXPECT_TRUE(rig.Comparer.ExtractDatabases());
    EXPECT_TRUE(rig.Comparer.AllowCompare && rig.Comparer.AllowExtractMaster && rig.Comparer.AllowExtractTarget);
}

TEST(DBComparerPhases, AFailedCatalogueReadStopsTheComparison) {
    for (bool failTarget : {true, false}) {
        SCOPED_TRACE(failTarget ? "target" : "master");
        Rig rig;
        // The failing extractor reads through the chosen side's connection, so it fails against
        // the same scratch database.
        TFailingExtract failing;
        failing.OnErrorMessage = [](TObject*, const std::string&) {};
        Side& side = failTarget ? rig.Target : rig.Master;
        failing.SetQORConnection(&side.Connection);
        (failTarget ? rig.Comparer.SetExtractorTarget(&failing) : rig.Comparer.SetExtractorMaster(&failing));
        rig.Comparer.ExtractAndCompareDatabases();

        EXPECT_TRUE(rig.Comparer.MsgManager().IsErr());
        // The server's error text names the missing column, and it reaches the comparer's error
        // summary.
        EXPECT_NE(rig.Comparer.MsgManager().ErrSummary().find("RDB$NO_SUCH_COLUMN"), std::string::npos);
        EXPECT_FALSE(rig.Comparer.AllowCompare);
        EXPECT_EQ(std::count(rig.Events.begin(), rig.Events.end(), "BeforeCompare"), 0);
        EXPECT_EQ(rig.Comparer.SQLExec(), nullptr) << "no script from a half-read database";
        // After the failure the connection is closed.
        EXPECT_FALSE(side.Connection.Connected());
        // After a failed target read the master is not read at all.
        EXPECT_EQ(std::count(rig.Events.begin(), rig.Events.end(), "AfterExtractMaster"), failTarget ? 0 : 1);
    }
}

TEST(DBComparerPhases, MissingComponentsAreReported) {
    // The prefix carries the comparer's name as set on each comparer below.
    const std::string head = "TDBComparer(Cmp): property ";
    {
        TDBComparer c;
        c.Name = "Cmp";
        Lines errors;
        c.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
        // With nothing assigned, the target phase reports its extractor and then its structure,
        // and the call returns false.
        EXPECT_FALSE(c.ExtractDatabases());
        EXPECT_EQ(errors, (Lines{head + "ExtractorTarget not assigned.", head + "DBStructureTarget not assigned."}));

        errors.clear();
        // With the target phase switched off, the same checks move on to the master side.
        c.OnBeforeExtract = [&](TObject*) { c.AllowExtractTarget = false; };
        EXPECT_FALSE(c.ExtractDatabases());
        EXPECT_EQ(errors, (Lines{head + "ExtractorMaster not assigned.", head + "DBStructureMaster not assigned."}));

        errors.clear();
        // CompareDatabases checks the target structure first and stops at the first missing one;
        // assigning it reveals the master gap next.
        c.CompareDatabases();
        EXPECT_EQ(errors, Lines{head + "DBStructureTarget not assigned."});
        TDBStructure target;
        c.SetDBStructureTarget(&target);
        errors.clear();
        c.CompareDatabases();
        EXPECT_EQ(errors, Lines{head + "DBStructureMaster not assigned."});
    }
    // Without a handler the text goes to the message box.
    Lines shown;
    // A global handler catches text when a comparer has no OnErrorMessage; it is reset right
    // after, so other tests see the default again.
    SetShowMessageHandler([&](const std::string& t) { shown.push_back(t); });
    TDBComparer c;
    c.Name = "Cmp";
    c.CompareDatabases();
    SetShowMessageHandler(nullptr);
    EXPECT_EQ(shown, Lines{head + "DBStructureTarget not assigned."});
}

TEST(DBComparerComponents, ReferencesAreForgottenAndStructuresLinked) {
    auto master = std::make_unique<TDBStructure>();
    auto target = std::make_unique<TDBStructure>();
    auto extract = std::make_unique<TIBDBExtract>();
    auto exec = std::make_unique<TSQLExec>();
    // The extractor belongs to the target structure, so the comparer reaches it through that
    // structure.
    extract->SetDBStructure(target.get());
    {
        TDBComparer c;
        c.SetShowFullLog(false);
        c.SetDBStructureMaster(master.get());
        c.SetDBStructureTarget(target.get());
        // The setting given before the structures were assigned reaches the structure's extractor
        // when the structure is set, and later changes reach it too.
        EXPECT_FALSE(extract->ShowFullLog) << "the structure's extractor takes the comparer's setting";
        EXPECT_EQ(master->CompareRole(), crMasterRole);
        EXPECT_EQ(target->CompareRole(), crTargetRole);
        // Assigning both structures gives each its role and links each collection to the other.
        EXPECT_EQ(master->Objs()->LinkedObjs(), target->Objs());
        EXPECT_EQ(target->Objs()->LinkedObjs(), master->Objs());
        c.SetShowFullLog(true);
        EXPECT_TRUE(extract->ShowFullLog);

        // Another master: the old one loses its link.
        TDBStructure other;
        // Replacing the master unlinks the old one and links the target to the new one; the
        // original master is then put back.
        c.SetDBStructureMaster(&other);
        EXPECT_EQ(master->Objs()->LinkedObjs(), nullptr);
        EXPECT_EQ(target->Objs()->LinkedObjs(), other.Objs());
        c.SetDBStructureMaster(master.get());

        c.SetExtractorTarget(extract.get());
        // The same extractor serves both roles, and its destruction below must clear both
        // references.
        c.SetExtractorMaster(extract.get());
        c.SetSQLExec(exec.get());
        EXPECT_EQ(c.SQLExec(), exec.get());
        c.CompareDatabases();
        // A comparison hands the assigned statement list to the target's collection.
        EXPECT_EQ(target->Objs()->SQLExec(), exec.get());

        // Destroying the extractor clears both of the comparer's references to it.
        extract.reset();
        EXPECT_EQ(c.ExtractorTarget(), nullptr);
        EXPECT_EQ(c.ExtractorMaster(), nullptr);
        exec.reset();
        EXPECT_EQ(c.SQLExec(), nullptr);
        // Destroying the statement list clears it from the comparer and from the collections.
        EXPECT_EQ(target->Objs()->SQLExec(), nullptr) << "the collections forget a destroyed statement list";
        // With no list assigned, the comparison makes one of its own and gives it to the
        // collections.
        c.CompareDatabases();  // now with the internal list
        EXPECT_NE(target->Objs()->SQLExec(), nullptr);
        // Destroying the master clears the comparer's master references and the target's link to
        // it.
        master.reset();
        EXPECT_EQ(c.DBStructureMaster(), nullptr);
        EXPECT_EQ(c.MObjs(), nullptr);
        EXPECT_EQ(target->Objs()->LinkedObjs(), nullptr);
    }
    // The internal list is destroyed with the comparer, and the target's collection no longer
    // points to it.
    EXPECT_EQ(target->Objs()->SQLExec(), nullptr) << "the internal list went with the comparer";
}

// ---------------------------------------------------------------------------------------------
// Pairing and created flags

TEST(DBComparerPairing, TwinsPairBothWaysDownToColumns) {
    HandBuilt h;
    TTblData* mOrders = WithColumns<TTblData>(h.M(), "ORDERS", {"ID", "NAME"});
    TTblData* tOrders = WithColumns<TTblData>(h.T(), "ORDERS", {"ID", "OLD"});
    TTblData* mOnly = WithColumns<TTblData>(h.M(), "NEW_TABLE", {"ID"});
    TTblData* tOnly = WithColumns<TTblData>(h.T(), "OLD_TABLE", {"ID"});
    TViwData* mView = WithColumns<TViwData>(h.M(), "V", {"A", "B"});
    TViwData* tView = WithColumns<TViwData>(h.T(), "V", {"B"});
    TPrcData* mProc = File<TPrcData>(h.M(), "P");
    TDmnData* tDomain = File<TDmnData>(h.T(), "D");
    TIdxData* mIdx = File<TIdxData>(h.M(), "IX");
    TIdxData* tIdx = File<TIdxData>(h.T(), "IX");
    // Builds a primary key PK_ORDERS on ORDERS in the given collection, so each side gets a
    // same-named constraint.
    auto ctr = [](TObjs& o) {
        auto c = std::make_unique<TCtrData>(&o);
        c->SetObjName("PK_ORDERS");
        c->SetCtType(ctPKey);
        c->SetTblName("ORDERS");
        return o.AddObj(std::move(c));
    };
    TCtrData* mCtr = ctr(h.M());
    TCtrData* tCtr = ctr(h.T());
    // A link left over from elsewhere is not a twin.
    TPrcData stray(&h.T());
    // After pairing mProc has no twin, so PairObjects clears links that came from elsewhere before
    // it pairs.
    mProc->SetRefObj(&stray);

    h.Comparer.PairObjects();
    // Objects of one kind with the same name point at each other, and so do same-named columns of
    // paired tables and views.
    for (auto [m, t] : std::vector<std::pair<TDbObj*, TDbObj*>>{
             {mOrders, tOrders}, {mView, tView}, {mIdx, tIdx}, {mCtr, tCtr},
             {mOrders->Flds.Find("ID"), tOrders->Flds.Find("ID")}, {mView->Flds.Find("B"), tView->Flds.Find("B")}}) {
        EXPECT_EQ(m->RefObj(), t) << m->ObjName();
        EXPECT_EQ(t->RefObj(), m) << t->ObjName();
    }
    // No twin: names found on one side only, the master-only procedure, the target-only domain,
    // one-sided columns, and columns of unpaired tables.
    for (TDbObj* alone : std::vector<TDbObj*>{mOnly, tOnly, mProc, tDomain, mOrders->Flds.Find("NAME"),
                                              tOrders->Flds.Find("OLD"), mView->Flds.Find("A"), mOnly->Flds.Find("ID"),
                                              tOnly->Flds.Find("ID")})
        EXPECT_EQ(alone->RefObj(), nullptr) << alone->ObjName();

    // The assertions show the result: every target object is marked created, and a master object
    // only when it has a twin; so ORDERS.ID is created and ORDERS.NAME is not.
    h.Comparer.InitCreatedFlags();
    for (TDbObj* created : std::vector<TDbObj*>{mOrders, mView, mIdx, mCtr, mOrders->Flds.Find("ID"), tOnly, tDomain,
                                                tOrders->Flds.Find("OLD"), tOnly->Flds.Find("ID")})
        EXPECT_TRUE(created->ObjCreated()) << created->ObjName();
    for (TDbObj* missing : std::vector<TDbObj*>{mOnly, mProc, mOrders->Flds.Find("NAME"), mOnly->Flds.Find("ID")})
        EXPECT_FALSE(missing->ObjCreated()) << missing->ObjName();
}

TEST(DBComparerPairing, ACheckOptionTailDifferingOnlyInCaseTakesTheMastersSpelling) {
    // Each case gives master and target view bodies and the target body expected after pairing.
    struct Case {
        std::string master, target, targetAfter;
    } const cases[] = {
        {"SELECT * FROM T WHERE A > 0 WITH CHECK OPTION", "SELECT * FROM T WHERE A > 0 with check option",
         "SELECT * FROM T WHERE A > 0 WITH CHECK OPTION"},
        {"SELECT * FROM T WHERE A > 0 With Check Option", "SELECT * FROM T WHERE A > 0 WITH CHECK OPTION",
         "SELECT * FROM T WHERE A > 0 With Check Option"},
        {"SELECT * FROM T WHERE A > 0", "SELECT * FROM T WHERE A > 0 with check option",
         "SELECT * FROM T WHERE A > 0 with check option"},
        {"SELECT 1 FROM T", "CHECK", "CHECK"},
    };
    for (const Case& c : cases) {
        HandBuilt h;
        TViwData* m = File<TViwData>(h.M(), "V");
        TViwData* t = File<TViwData>(h.T(), "V");
        // Example: master "... WITH CHECK OPTION" and target "... with check option" differ only
        // in the tail's case, so the target takes the master's upper-case spelling.
        m->SetBody(c.master);
        t->SetBody(c.target);
        h.Comparer.PairObjects();
        // When the master has no such tail, or the target body is just "CHECK", the target is left
        // unchanged; the master body never changes.
        EXPECT_EQ(t->Body(), c.targetAfter) << c.target;
        EXPECT_EQ(m->Body(), c.master);
    }
}

// ---------------------------------------------------------------------------------------------
// The step sequence and the option flow

TEST(DBComparerSteps, TheSequenceAndItsGuards) {
    // Lists step names for the compared kinds and database type; CreateConstraints, CreateViews
    // and AlterProcedures each appear twice.
    const Lines all = TDBComparer::StepsFor(AllCmpObjTypes, dbInterBase);
    const Lines expected = {
        "MarkExistingTables", "AddScriptHeader", "CompareDatabaseCharset", "CreateCollations", "AlterCollations",
        "CreateSchemas", "AlterSchemaDescriptions", "DropConstraints", "CreateDomains", "DeclareFunctions",
        "EmptyTriggerBodies", "DropProcedures", "DropTriggers", "DropIndices", "DropViews", "AlterFunctions",
        "DropExceptions", "DropFunctions", "AlterDomains", "CreateTables", "CreateTableFields", "AlterTables",
        "DropTableFieldsAndTables", "CreateProcedures", "DropDomains", "CreateViews", "AlterViews", "CreateIndices",
        "AlterIndices", "CreateGenerators", "CreateExceptions", "AlterExceptions", "CreateConstraints",
        "AlterProcedures", "CreateConstraints", "CreateTriggers", "CreateViews", "AlterTriggers", "AlterGenerators",
        "DropGenerators", "AlterProcedures", "DropPackages", "AlterPackages", "CreatePackages", "UpdateFieldPositions",
        "DropPublications", "AlterPublications", "CreatePublications", "CreateRoles", "AlterRoles", "CreateEvents",
        "AlterEvents", "DropEvents", "DropSchemas", "DropCollations", "RevokeGrants", "CreateGrants", "DropRoles"};
    EXPECT_EQ(all, expected);

    // Gives each step of the full list, once per occurrence, whose count drops when the given
    // kinds are removed.
    auto without = [&](TCmpObjSetType aRemoved, TDatabaseType aType = dbInterBase) {
        const Lines steps = TDBComparer::StepsFor(AllCmpObjTypes - aRemoved, aType);
        Lines missing;
        std::set_difference(all.begin(), all.end(), steps.begin(), steps.end(), std::back_inserter(missing));
        Lines gone;
        // Every occurrence of a step is listed once any of its occurrences goes; so without
        // procedures both CreateConstraints entries appear, though only one pass goes.
        for (const std::string& s : all)
            if (std::count(steps.begin(), steps.end(), s) < std::count(all.begin(), all.end(), s)) gone.push_back(s);
        return gone;
    };
    EXPECT_EQ(without({coView}), (Lines{"DropViews", "CreateViews", "AlterViews", "CreateViews"}));
    EXPECT_EQ(without({coPrimaryKey, coForeignKey, coUnique, coCheck}),
              (Lines{"DropConstraints", "CreateConstraints", "CreateConstraints"}));
    // Keeping coCheck alone keeps every constraint step.
    EXPECT_EQ(without({coPrimaryKey, coForeignKey, coUnique}), Lines{}) << "one constraint kind is enough";
    EXPECT_EQ(without({coProcedure}),
              (Lines{"DropProcedures", "CreateProcedures", "CreateConstraints", "AlterProcedures", "CreateConstraints",
                     "AlterProcedures"}))
        << "the second constraint pass goes with the procedures";
    EXPECT_EQ(without({coGrant, coRoleGrant}), Lines{}) << "user grants alone keep the grant steps";
    // For a MySQL database only the three package steps leave the full list.
    EXPECT_EQ(without({}, dbMySQL), (Lines{"DropPackages", "AlterPackages", "CreatePackages"}));

    // These steps run whatever is compared, including the package and event steps for InterBase.
    const Lines none = TDBComparer::StepsFor({}, dbInterBase);
    EXPECT_EQ(none, (Lines{"MarkExistingTables", "AddScriptHeader", "CompareDatabaseCharset", "CreateCollations",
                           "AlterCollations", "CreateSchemas", "AlterSchemaDescriptions", "DropPackages",
                           "AlterPackages", "CreatePackages", "CreateEvents", "AlterEvents", "DropEvents",
                           "DropSchemas", "DropCollations"}));
    // Only the first view pass reports an error and goes on.
    int reporting = 0;
    // Goes over the whole step table, not the StepsFor list, so a flag on any step is counted.
    for (const TCompareStep& s : TDBComparer::CompareSteps())
        if (s.ReportErrors) {
            ++reporting;
            EXPECT_STREQ(s.Name, "CreateViews");
        }
    EXPECT_EQ(reporting, 1);
}

namespace {

// Records what the master generates for while the steps run.
class TObservingComparer : public TDBComparer {
public:
    bool GenTargetDefDuringSteps = false;
    void AddScriptHeader() override {
        // Records GenTargetDef at the moment the steps run, then calls the base so the header is
        // still written.
        GenTargetDefDuringSteps = MObjs()->GenTargetDef;
        TDBComparer::AddScriptHeader();
    }
};

}  // namespace

TEST(DBComparerSteps, OptionsFlowFromTheComparerAndWarningsAreCleared) {
    TDBStructure master, target;
    for (TDBStructure* s : {&master, &target}) s->Metadata()->SetDatabaseType(dbInterBase);
    target.Metadata()->IBServerOptions.SQLServerVersion = st_Firebird_25;
    // Dialect 1 on the target decides both the header and quoting below.
    target.Metadata()->IBServerOptions.SQLDialect = 1;
    // The comparer's own false value replaces this on both structures during the comparison.
    target.Metadata()->IBServerOptions.IBCompareOptions.UpdateFieldPosition = true;  // overwritten
    target.Metadata()->ConnectionOptions.DatabaseName = "host:/db/target.fdb";
    TObservingComparer c;
    c.SetDBStructureMaster(&master);
    c.SetDBStructureTarget(&target);
    c.IBCompareOptions().UpdateFieldPosition = false;
    c.IBCompareOptions().GenerateCOMMIT = true;
    TSQLExec exec;
    c.SetSQLExec(&exec);
    // A statement and a warning that refers to it, both made before the comparison.
    exec.Add("SELECT 1 FROM RDB$DATABASE", stSelect);
    c.AddWarning("risky", exec.Statement(0));
    ASSERT_EQ(c.WrnScript().size(), 1u);
    EXPECT_EQ(c.WrnScript()[0].Statement, exec.Statement(0));

    // The statement list is emptied too: after the run it holds only the CONNECT line, not the
    // SELECT added above.
    c.CompareDatabases();
    EXPECT_TRUE(c.WrnScript().empty()) << "emptied at the start of a comparison";
    EXPECT_TRUE(c.GenTargetDefDuringSteps);
    // GenTargetDef is on only while the steps run and is off again afterwards.
    EXPECT_FALSE(master.Metadata()->GenTargetDef);
    for (TDBStructure* s : {&master, &target}) {
        EXPECT_FALSE(s->Metadata()->IBServerOptions.IBCompareOptions.UpdateFieldPosition);
        // The comparer's options are copied into both structures.
        EXPECT_TRUE(s->Metadata()->IBServerOptions.IBCompareOptions.GenerateCOMMIT);
        EXPECT_EQ(s->Metadata()->SQLExec(), &exec);
    }
    // The statement list takes server version, dialect and database name from the target.
    EXPECT_EQ(exec.IBServerOptions.SQLServerVersion, st_Firebird_25) << "the statement list takes the target's";
    EXPECT_EQ(exec.IBServerOptions.SQLDialect, 1);
    EXPECT_EQ(exec.ConnectionOptions.DatabaseName, "host:/db/target.fdb");
    EXPECT_EQ(c.ConnectionOptions().DatabaseName, "host:/db/target.fdb");
    // Dialect 1: no SET SQL DIALECT; GenerateCOMMIT: no SET AUTODDL ON; only the CONNECT.
    EXPECT_EQ(Statements(&exec), Lines{S(stConnect, "CONNECT 'host:/db/target.fdb' USER 'SYSDBA'")});

    // QuoteIdent reads the target's dialect at call time: after switching it to 3 with no new
    // comparison, the same name is quoted.
    EXPECT_EQ(c.QuoteIdent("ORDER"), "ORDER") << "dialect 1 knows no quoted names";
    target.Metadata()->IBServerOptions.SQLDialect = 3;
    EXPECT_EQ(c.QuoteIdent("ORDER"), "\"ORDER\"");
    // TargetOptions refers to the target's own options, not to a copy.
    EXPECT_EQ(&c.TargetOptions(), &target.Metadata()->IBServerOptions);
}
