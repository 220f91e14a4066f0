// The comparer: header and database character set statements, the three phase switches and
// their events, missing components, removal of referenced components, pairing down to columns,
// created flags, the step sequence with its guards, the option flow, and a failed catalogue
// read that keeps the comparison from running; structures and statement lists that leave leave
// no pointer behind. Database runs use the real server.
#include "IBTestAttachment.h"
#include "qorObjsTestKit.h"
#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Fld.h"
#include "qorComp_Idx.h"
#include "qorComp_Prc.h"
#include "qorComp_Tbl.h"
#include "qorComp_Viw.h"
#include "qorCompareSteps.h"
#include "qorConnectionIBX.h"
#include "qorDBComparer.h"
#include "qorDBStructure.h"
#include "qorIBDBExtract.h"
#include "qorObjs.h"
#include "qorQueryData.h"
#include "qorSQLExec.h"
#include "qorStatement.h"
#include "qorUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>

using namespace qor;
using qor::testkit::File;
using velmora::test::NewAttachment;
using velmora::test::ScratchDatabase;
using Lines = std::vector<std::string>;

namespace {

// Each statement as "<type>|<text>" with the password hidden and the last line break dropped.
Lines Statements(const TCustomSQLExec* aExec) {
    // Collects one entry per statement in list order, so a test can compare a whole script with a
    // single EXPECT_EQ against values built by S().
    Lines result;
    // A null list gives an empty vector; this happens after a run that made no statement list, and
    // such a result compares equal to Lines{}.
    if (!aExec) return result;
    for (int i = 0; i < aExec->StatementsCount(); ++i) {
        const TStatement* st = aExec->Statement(i);
        std::string text = st->DisplayText();
        while (text.ends_with("\r\n")) text.resize(text.size() - 2);
        // The type is written as its integer value, which is why expected entries must be built
        // with S() and not typed out by hand.
        result.push_back(std::to_string(st->Typ) + "|" + text);
    }
    return result;
}

// Builds an expected entry in the same "<type>|<text>" form as Statements, so S(stReconnect,
// "RECONNECT") matches a RECONNECT statement of that type.
std::string S(TStatType aTyp, const std::string& aText) { return std::to_string(aTyp) + "|" + aText; }

// Builds a table or view named aName with one TFldData per entry of aColumns, in the given order,
// and hands it to aObjs. The collection owns the result, so the returned pointer lives only as
// long as aObjs.
template <typename T>
T* WithColumns(TObjs& aObjs, const std::string& aName, const Lines& aColumns) {
    auto obj = std::make_unique<T>(&aObjs);
    obj->SetObjName(aName);
    for (const std::string& c : aColumns) {
        auto fld = std::make_unique<TFldData>(&aObjs, obj.get());
        fld->SetObjName(c);
        // Each column carries its owner's name as well as being added to the owner's Flds.
        fld->OwnName = aName;
        obj->Flds.Add(std::move(fld));
    }
    // Ownership moves into the collection here; the returned pointer is the one the tests later
    // check for RefObj and ObjCreated.
    return aObjs.AddObj(std::move(obj));
}

// Two hand-built Firebird structures under a comparer, errors and events recorded.
struct HandBuilt {
    // Both structures start as InterBase-type with a Firebird 3.0 server, so a test changes only
    // what it needs. No extractor is assigned, which makes the fixture usable only through
    // CompareDatabases and PairObjects, not through extraction that reads a database.
    HandBuilt() {
        for (TDBStructure* s : {&Master, &Target}) {
            s->Metadata()->SetDatabaseType(dbInterBase);
            s->Metadata()->IBServerOptions.SQLServerVersion = st_Firebird_30;
        }
        Comparer.Name = "Cmp";
        Comparer.SetDBStructureMaster(&Master);
        Comparer.SetDBStructureTarget(&Target);
        // Errors are collected here. Without a handler, the comparer sends the text to the message
        // box instead, as MissingComponentsAreReported shows.
        Comparer.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
    }
    // M() and T() are shorthands for the master's and the target's object collections.
    TObjs& M() { return *Master.Metadata(); }
    TObjs& T() { return *Target.Metadata(); }

    // The structures are declared before the comparer, so the comparer is destroyed first and
    // never outlives the structures it points at.
    TDBStructure Master, Target;
    TDBComparer Comparer;
    Lines Errors;
};

// A scratch database with its connection, structure and extractor.
struct Side {
    // Members are initialised in declaration order, so Db already exists when its connection
    // string opens Attachment. An empty aCharset gives a database without a character set.
    Side(const std::string& aCharset, const std::string& aName) : Db(aCharset), Attachment(NewAttachment(Db.ConnectionString(), "")) {
        Connection.SetDatabase(Attachment.get());
        Extract.Name = aName;
        Extract.SetQORConnection(&Connection);
        Extract.SetDBStructure(&Structure);
        // The side's own extraction errors land in Errors. The comparer has a separate handler, so
        // the two lists are kept apart.
        Extract.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
        // Only the version is set here. The database type is left to the extraction run.
        Structure.Metadata()->IBServerOptions.SQLServerVersion = st_Firebird_30;
    }
    // The declaration order matters. Db must precede Attachment, and on destruction Extract goes
    // before the structure and connection it refers to.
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
    // The select names a column that rdb$fields lacks, so opening it fails on the server. The test
    // then looks for that column name, upper-cased, in the error summary.
    void ExtractDomains() override {
        Q().SQL().SetText("select rdb$no_such_column from rdb$fields");
        Q().Open();
    }
};

// An extractor that reads nothing: it gives its structure a database type and notes the
// compare options the structure held when it ran.
class TStubExtract : public TCustomExtract {
public:
    // aType is the database type the stub later stamps onto its structure; a different type for
    // master and target lets a test provoke the type check.
    explicit TStubExtract(TDatabaseType aType) : fType(aType) {}
    bool IgnoreIBEObjectsSeen = false;
    bool ExtractDatabase() override {
        // The base result is ignored and the stub reports success. Only the type and the option
        // snapshot matter to the tests.
        TCustomExtract::ExtractDatabase();
        DBStructure()->SetDatabaseType(fType);
        // This reads the option at the moment extraction runs. The options test uses it to show
        // that the comparer's setting has already been pushed into the structure by then.
        IgnoreIBEObjectsSeen = DBStructure()->IBServerOptions()->IBCompareOptions.IgnoreIBEObjects;
        return true;
    }

private:
    TDatabaseType fType;
};

// A UTF8 master and a target without character set on the real server, every event recorded.
struct Rig {
    // The master database is created as UTF8 and the target without a character set; "XM" and "XT"
    // become the extractors' names.
    Rig() : Master("UTF8", "XM"), Target("", "XT") {
        Comparer.Name = "Cmp";
        Comparer.SetDBStructureMaster(&Master.Structure);
        Comparer.SetDBStructureTarget(&Target.Structure);
        Comparer.SetExtractorMaster(&Master.Extract);
        Comparer.SetExtractorTarget(&Target.Extract);
        Comparer.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
        Comparer.OnLogNextLine = [this](TObject*, const std::string& t) { Log.push_back(t); };
        // Each event is paired with the name it records. The loop below installs one lambda per
        // pair, so every event the comparer fires shows up in Events in firing order.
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
        for (const auto& [event, name] : events) {
            // The name is copied into a std::string captured by value, so the lambda does not
            // depend on the loop variable and can use it directly as the Hooks key.
            const std::string n = name;
            *event = [this, n](TObject*) {
                Events.push_back(n);
                // A hook runs inside the event after the name is recorded. This is how a test
                // flips AllowExtractTarget, AllowExtractMaster or AllowCompare part way through a
                // run.
                if (auto it = Hooks.find(n); it != Hooks.end()) it->second();
            };
        }
    }

    // As in HandBuilt, the sides are declared before the comparer, so the comparer is destroyed
    // before the databases and structures it uses.
    Side Master, Target;
    TDBComparer Comparer;
    Lines Errors, Log, Events;
    // At most one hook per event name. Tests clear the map between runs so an old hook cannot fire
    // again.
    std::map<std::string, std::function<void()>> Hooks;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Header and character set

TEST(DBComparerScript, HeaderAndCharsetStatementsForFirebird3And25Targets) {
    // One case per target server version. charset holds what must follow the header: Firebird 3
    // gets an ALTER DATABASE and a comment, Firebird 2.5 an UPDATE of RDB$DATABASE.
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
        // This overrides the Firebird 3.0 version that Side gave the target structure. Setting it
        // before the run makes the script follow c.version.
        rig.Target.Structure.Metadata()->IBServerOptions.SQLServerVersion = c.version;
        rig.Comparer.IBCompareOptions().DbCharsetCompare = true;
        // With GenerateCOMMIT on, the header has no SET AUTODDL ON line, which is why the expected
        // header below adds that line only when it is off.
        rig.Comparer.IBCompareOptions().GenerateCOMMIT = c.generateCommit;
        rig.Comparer.ExtractAndCompareDatabases();
        // ASSERT stops the case here, since the statement checks below mean nothing after a failed
        // run.
        ASSERT_FALSE(rig.Comparer.MsgManager().IsErr()) << rig.Comparer.MsgManager().ErrSummary();

        Lines got = Statements(rig.Comparer.SQLExec());
        ASSERT_GE(got.size(), 4u);
        // The server version text depends on the running server, so only its prefix is checked and
        // the actual first line is reused in the expected list.
        EXPECT_TRUE(got[0].starts_with(S(stComment, "/* Server version: "))) << got[0];
        // A target without character set has no SET NAMES line.
        Lines expected = {got[0], S(stSqlDialect, "SET SQL DIALECT 3"),
                          S(stConnect, "CONNECT '" + rig.Target.Db.ConnectionString() + "' USER '" +
                                           velmora::test::TestCredentials().user + "' PASSWORD '********'")};
        // Worked case: Firebird 3 without COMMIT gives header, dialect, CONNECT and AUTODDL, then
        // the four charset lines. That is eight entries in all; the Firebird 2.5 case drops
        // AUTODDL and the comment, giving six.
        if (!c.generateCommit) expected.push_back(S(stSet, "SET AUTODDL ON"));
        expected.insert(expected.end(), c.charset.begin(), c.charset.end());
        EXPECT_EQ(got, expected);
        // A full run writes exactly one log line, whatever the server version.
        EXPECT_EQ(rig.Log, Lines{"Comparing databases..."});
    }
}

TEST(DBComparerScript, TheCharsetStatementOfAFirebird3TargetExecutesWhereTheUpdateIsRefused) {
    ScratchDatabase target("");
    // Firebird 3 and later keep their system tables read-only: only ALTER DATABASE changes it.
    EXPECT_ANY_THROW(target.Execute("UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = Null"));
    EXPECT_NO_THROW(target.Execute("ALTER DATABASE SET DEFAULT CHARACTER SET UTF8"));
    // A separate attachment reads the value back, so the check does not depend on the connection
    // that made the change.
    velmora::test::AttachedStatement check(target.ConnectionString());
    ASSERT_TRUE(check.Open("select trim(rdb$character_set_name) from rdb$database"));
    EXPECT_EQ(check.SQL.Fields()[0].AsString(), "UTF8");
}

TEST(DBComparerScript, CharsetStatementsByMasterCharsetAndTargetVersion) {
    const std::string alterNone = S(stStatement, "ALTER DATABASE SET DEFAULT CHARACTER SET NONE");
    const std::string commentNone = S(stComment, "/* Database charset: <none> */");
    const std::string updateNull = S(stStatement, "UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = Null");
    const std::string namesNone = S(stCharSet, "SET NAMES NONE");
    const std::string reconnect = S(stReconnect, "RECONNECT");
    // compare is DbCharsetCompare. The last case has differing character sets but the switch off,
    // and expects nothing after the header.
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
        // HandBuilt has no database name, so the header has no CONNECT line.
        HandBuilt h;
        h.M().IBServerOptions.SetDBCharSet(c.master);
        h.T().IBServerOptions.SetDBCharSet(c.target);
        h.T().IBServerOptions.SQLServerVersion = c.version;
        h.Comparer.IBCompareOptions().DbCharsetCompare = c.compare;
        h.Comparer.CompareDatabases();
        Lines got = Statements(h.Comparer.SQLExec());
        // Header: SET NAMES (when the target has a character set other than NONE), dialect,
        // AUTODDL; no CONNECT without a database name.
        const std::size_t header = c.target.empty() || c.target == "NONE" ? 2 : 3;
        ASSERT_GE(got.size(), header);
        // Only the statements after the header are compared. The header's own form is covered by
        // the other header tests.
        EXPECT_EQ(Lines(got.begin() + static_cast<long>(header), got.end()), c.expected);
        // Statements that change the character set name no database object: empty name, unknown
        // type and unknown operation.
        for (int i = static_cast<int>(header); i < h.Comparer.SQLExec()->StatementsCount(); ++i) {
            const TStatement* st = h.Comparer.SQLExec()->Statement(i);
            if (st->Typ == stStatement || st->Typ == stCharSet) {
                EXPECT_EQ(st->ObjName, "");
                EXPECT_EQ(st->ObjType, dboUnknown);
                EXPECT_EQ(st->Operation, odbUnknown);
            }
        }
    }
}

// A name with a semicolon and a second command must be rejected before any statement is written,
// on both the ALTER path and the UPDATE path.
TEST(DBComparerScript, ACharsetNameThatIsNoPlainNameIsReportedAndNotWritten) {
    for (TIBSQLServerVersionType version : {st_Firebird_30, st_Firebird_25}) {
        SCOPED_TRACE(version);
        HandBuilt h;
        h.M().IBServerOptions.SetDBCharSet("UTF8; DROP TABLE ORDERS");
        h.T().IBServerOptions.SQLServerVersion = version;
        h.Comparer.IBCompareOptions().DbCharsetCompare = true;
        h.Comparer.CompareDatabases();
        const std::string error = "Invalid character set name \"UTF8; DROP TABLE ORDERS\"";
        // The message reaches both the OnErrorMessage handler and the message manager's summary.
        EXPECT_EQ(h.Errors, Lines{error});
        EXPECT_NE(h.Comparer.MsgManager().ErrSummary().find(error), std::string::npos);
        // The header alone: dialect and AUTODDL.
        EXPECT_EQ(Statements(h.Comparer.SQLExec()),
                  (Lines{S(stSqlDialect, "SET SQL DIALECT 3"), S(stSet, "SET AUTODDL ON")}));
    }
}

// ---------------------------------------------------------------------------------------------
// Phases, switches and events

TEST(DBComparerPhases, EventsInOrderAndExtractionOnlyOfComparedKinds) {
    // Only tables and views are compared. The assertions below show that the extractor still reads
    // the kinds those objects may depend on.
    Rig rig;
    rig.Comparer.CompareObjects = {coTable, coView};
    rig.Comparer.ExtractAndCompareDatabases();
    EXPECT_TRUE(rig.Errors.empty());
    // The target is read before the master, and the comparison starts only after both reads and
    // AfterExtract.
    EXPECT_EQ(rig.Events, (Lines{"BeforeExtract", "BeforeExtractTarget", "AfterExtractTarget", "BeforeExtractMaster",
                                 "AfterExtractMaster", "AfterExtract", "BeforeCompare", "AfterCompare"}));
    // The compared kinds and what their objects may rest on: domains, routines, generators,
    // exceptions, tables, views, roles and packages are read as context.
    EXPECT_EQ(rig.Target.Extract.ExtractObjects, (TCmpObjSetType{coTable, coView, coDomain, coFunction, coGenerator,
                                                                  coException, coProcedure, coRole, coPackage}));
    EXPECT_EQ(rig.Master.Extract.DBStructure(), &rig.Master.Structure);
    // The structure keeps only the kinds actually compared, not the wider set that was read.
    EXPECT_EQ(rig.Master.Structure.Metadata()->CompareObjects, (TCmpObjSetType{coTable, coView}));
    // With both sides read, the comparer's connection options are the target's, since the script
    // is meant to run against the target.
    EXPECT_EQ(rig.Comparer.ConnectionOptions().DatabaseName, rig.Target.Db.ConnectionString());

    // With this switch off, the next extraction reads every kind, whatever CompareObjects holds.
    rig.Comparer.IBCompareOptions().ExtractOnlyComparedObjects = false;
    rig.Comparer.ExtractDatabases();
    EXPECT_EQ(rig.Target.Extract.ExtractObjects, AllCmpObjTypes);
}

TEST(DBComparerPhases, HandlersSwitchPhasesOffAndTheNextExtractionReArmsThem) {
    Rig rig;
    // The target is not read again: its collection (read before) stays, the connection options
    // come from the master.
    rig.Target.Structure.Metadata()->SetDatabaseType(dbInterBase);
    // The pointer is kept so the test can show that the very same object survives a run in which
    // the target is not read.
    TTblData* kept = File<TTblData>(*rig.Target.Structure.Metadata(), "KEPT");
    rig.Target.Structure.Metadata()->ConnectionOptions.DatabaseName = "unchanged";
    // The hook switches the target phase off inside BeforeExtract, that is, after the run has
    // started, so no target events follow.
    rig.Hooks["BeforeExtract"] = [&] { rig.Comparer.AllowExtractTarget = false; };
    EXPECT_TRUE(rig.Comparer.ExtractDatabases()) << rig.Comparer.MsgManager().ErrSummary();
    EXPECT_EQ(rig.Target.Structure.Metadata()->GetTable("KEPT"), kept);
    // With the target unread, the connection options come from the master instead.
    EXPECT_EQ(rig.Comparer.ConnectionOptions().DatabaseName, rig.Master.Db.ConnectionString());
    EXPECT_EQ(std::count(rig.Events.begin(), rig.Events.end(), "BeforeExtractTarget"), 0);

    // The master is not read: connection options from the target.
    rig.Hooks.clear();
    rig.Events.clear();
    TTblData* masterKept = File<TTblData>(*rig.Master.Structure.Metadata(), "MASTER_KEPT");
    rig.Hooks["BeforeExtractMaster"] = [&] { rig.Comparer.AllowExtractMaster = false; };
    EXPECT_TRUE(rig.Comparer.ExtractDatabases());
    // AllowExtractTarget was left false by the previous run and is true again, so each extraction
    // starts with every phase switched on.
    EXPECT_TRUE(rig.Comparer.AllowExtractTarget) << "re-armed";
    // KEPT is gone, which shows the target was read again and its hand-added table replaced.
    EXPECT_EQ(rig.Target.Structure.Metadata()->GetTable("KEPT"), nullptr) << "the target was read again";
    EXPECT_EQ(rig.Master.Structure.Metadata()->GetTable("MASTER_KEPT"), masterKept);
    EXPECT_EQ(rig.Comparer.ConnectionOptions().DatabaseName, rig.Target.Db.ConnectionString());
    EXPECT_EQ(std::count(rig.Events.begin(), rig.Events.end(), "AfterExtractMaster"), 0);

    // Comparison switched off: nothing is compared.
    rig.Hooks.clear();
    rig.Events.clear();
    // Switching comparison off in AfterExtract stops the run after extraction: no compare events
    // fire and no statement list is made.
    rig.Hooks["AfterExtract"] = [&] { rig.Comparer.AllowCompare = false; };
    rig.Comparer.ExtractAndCompareDatabases();
    EXPECT_EQ(rig.Events.back(), "AfterExtract");
    EXPECT_EQ(rig.Comparer.SQLExec(), nullptr) << "no statement list was made";
    rig.Hooks.clear();
    // A plain extraction afterwards turns all three switches back on, including AllowCompare.
    EXPECT_TRUE(rig.Comparer.ExtractDatabases());
    EXPECT_TRUE(rig.Comparer.AllowCompare && rig.Comparer.AllowExtractMaster && rig.Comparer.AllowExtractTarget);
}

TEST(DBComparerPhases, AFailedCatalogueReadStopsTheComparison) {
    // The same failure is tried on each side in turn. The order of the reads decides whether the
    // other side is read at all.
    for (bool failTarget : {true, false}) {
        SCOPED_TRACE(failTarget ? "target" : "master");
        Rig rig;
        TFailingExtract failing;
        // The failing extractor's own messages are dropped. Only what reaches the comparer's
        // message manager is checked.
        failing.OnErrorMessage = [](TObject*, const std::string&) {};
        Side& side = failTarget ? rig.Target : rig.Master;
        // The failing extractor uses the real side's connection, so the test can check afterwards
        // that this connection was closed.
        failing.SetQORConnection(&side.Connection);
        (failTarget ? rig.Comparer.SetExtractorTarget(&failing) : rig.Comparer.SetExtractorMaster(&failing));
        rig.Comparer.ExtractAndCompareDatabases();

        EXPECT_TRUE(rig.Comparer.MsgManager().IsErr());
        // The server's message, which carries the column name in upper case, reaches the
        // comparer's error summary.
        EXPECT_NE(rig.Comparer.MsgManager().ErrSummary().find("RDB$NO_SUCH_COLUMN"), std::string::npos);
        // A failed read switches comparison off, so a later CompareDatabases would not run on
        // half-read structures.
        EXPECT_FALSE(rig.Comparer.AllowCompare);
        EXPECT_EQ(std::count(rig.Events.begin(), rig.Events.end(), "BeforeCompare"), 0);
        EXPECT_EQ(rig.Comparer.SQLExec(), nullptr) << "no script from a half-read database";
        // The connection is not left open after the failure.
        EXPECT_FALSE(side.Connection.Connected());
        // After a failed target read the master is not read at all.
        EXPECT_EQ(std::count(rig.Events.begin(), rig.Events.end(), "AfterExtractMaster"), failTarget ? 0 : 1);
    }
}

TEST(DBComparerPhases, MissingComponentsAreReported) {
    const std::string head = "TDBComparer(Cmp): property ";
    {
        TDBComparer c;
        c.Name = "Cmp";
        Lines errors;
        c.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
        // With nothing assigned, both target components are reported, extractor first, and
        // extraction returns false.
        EXPECT_FALSE(c.ExtractDatabases());
        EXPECT_EQ(errors, (Lines{head + "ExtractorTarget not assigned.", head + "DBStructureTarget not assigned."}));

        errors.clear();
        // With the target phase off, only the master components are checked.
        c.OnBeforeExtract = [&](TObject*) { c.AllowExtractTarget = false; };
        EXPECT_FALSE(c.ExtractDatabases());
        EXPECT_EQ(errors, (Lines{head + "ExtractorMaster not assigned.", head + "DBStructureMaster not assigned."}));

        // The failed extraction recorded its errors and switched the comparison off.
        EXPECT_EQ(c.MsgManager().ErrCount(), 2);
        EXPECT_FALSE(c.AllowCompare);
        errors.clear();
        // With AllowCompare off, CompareDatabases does nothing and reports nothing, not even the
        // missing structures.
        c.CompareDatabases();
        EXPECT_TRUE(errors.empty());

        c.AllowCompare = true;
        c.CompareDatabases();
        // Once comparison is switched on again, the target structure is checked first. Only after
        // it is assigned is the missing master reported.
        EXPECT_EQ(errors, Lines{head + "DBStructureTarget not assigned."});
        TDBStructure target;
        c.SetDBStructureTarget(&target);
        errors.clear();
        c.CompareDatabases();
        EXPECT_EQ(errors, Lines{head + "DBStructureMaster not assigned."});
    }
    // Without a handler the text goes to the message box.
    Lines shown;
    // The handler is installed only for this block and removed afterwards, so later tests use the
    // default again.
    SetShowMessageHandler([&](const std::string& t) { shown.push_back(t); });
    TDBComparer c;
    c.Name = "Cmp";
    c.CompareDatabases();
    SetShowMessageHandler(nullptr);
    EXPECT_EQ(shown, Lines{head + "DBStructureTarget not assigned."});
}

// Only the master extractor is assigned, so the extraction fails on the target extractor before
// anything is read.
TEST(DBComparerPhases, AMissingExtractorKeepsALaterComparisonFromRunningOnNothing) {
    HandBuilt h;
    TStubExtract master(dbInterBase);
    h.Comparer.SetExtractorMaster(&master);
    EXPECT_FALSE(h.Comparer.ExtractDatabases());
    EXPECT_EQ(h.Errors, Lines{"TDBComparer(Cmp): property ExtractorTarget not assigned."});
    EXPECT_EQ(h.Comparer.MsgManager().ErrCount(), 1);
    // The failed extraction switched comparison off, so this call makes no script.
    h.Comparer.CompareDatabases();
    EXPECT_EQ(h.Comparer.SQLExec(), nullptr) << "no script";
}

TEST(DBComparerPhases, OptionsReachTheCollectionsBeforeTheExtractorsRunAndTypesMustAgree) {
    HandBuilt h;
    TStubExtract master(dbInterBase), target(dbInterBase);
    h.Comparer.SetExtractorMaster(&master);
    h.Comparer.SetExtractorTarget(&target);
    // The structures start with the opposite value to the comparer. The stubs' snapshots therefore
    // show which value was in place when they ran.
    for (TDBStructure* s : {&h.Master, &h.Target}) s->IBServerOptions()->IBCompareOptions.IgnoreIBEObjects = true;
    h.Comparer.IBCompareOptions().IgnoreIBEObjects = false;
    // A warning left from an earlier run must be gone once the next extraction starts.
    h.Comparer.AddWarning("of an earlier comparison", nullptr);
    EXPECT_TRUE(h.Comparer.ExtractDatabases()) << h.Comparer.MsgManager().ErrSummary();
    // Both stubs saw false, the comparer's value, so the options were copied into the structures
    // before either extractor ran.
    EXPECT_FALSE(master.IgnoreIBEObjectsSeen);
    EXPECT_FALSE(target.IgnoreIBEObjectsSeen);
    EXPECT_TRUE(h.Comparer.WrnScript().empty()) << "emptied at the start of an extraction";

    // A master of another database type is refused, not converted.
    TStubExtract other(dbMySQL);
    h.Comparer.SetExtractorMaster(&other);
    EXPECT_FALSE(h.Comparer.ExtractDatabases());
    const std::string error = "TDBComparer(Cmp): the master database type differs from the target's.";
    EXPECT_EQ(h.Errors, Lines{error});
    EXPECT_NE(h.Comparer.MsgManager().ErrSummary().find(error), std::string::npos);
    // A type mismatch also switches comparison off.
    EXPECT_FALSE(h.Comparer.AllowCompare);
}

TEST(DBComparerComponents, ReferencesAreForgottenAndStructuresLinked) {
    auto master = std::make_unique<TDBStructure>();
    auto target = std::make_unique<TDBStructure>();
    auto extract = std::make_unique<TIBDBExtract>();
    auto exec = std::make_unique<TSQLExec>();
    // The extractor is bound to the target structure before the comparer knows either of them.
    extract->SetDBStructure(target.get());
    {
        TDBComparer c;
        c.SetShowFullLog(false);
        c.SetDBStructureMaster(master.get());
        c.SetDBStructureTarget(target.get());
        // Assigning the structure passes the comparer's earlier ShowFullLog setting on to the
        // extractor already bound to that structure.
        EXPECT_FALSE(extract->ShowFullLog) << "the structure's extractor takes the comparer's setting";
        EXPECT_EQ(master->CompareRole(), crMasterRole);
        EXPECT_EQ(target->CompareRole(), crTargetRole);
        // Assigning both structures gives each one a compare role and links their collections to
        // each other.
        EXPECT_EQ(master->Objs()->LinkedObjs(), target->Objs());
        EXPECT_EQ(target->Objs()->LinkedObjs(), master->Objs());
        c.SetShowFullLog(true);
        EXPECT_TRUE(extract->ShowFullLog);

        // Another master: the old one loses its link.
        TDBStructure other;
        // Replacing the master unlinks the old master and links the target to the new one.
        c.SetDBStructureMaster(&other);
        EXPECT_EQ(master->Objs()->LinkedObjs(), nullptr);
        EXPECT_EQ(target->Objs()->LinkedObjs(), other.Objs());
        c.SetDBStructureMaster(master.get());

        // One extractor serves as both target and master. Its destruction below must clear both
        // references.
        c.SetExtractorTarget(extract.get());
        c.SetExtractorMaster(extract.get());
        c.SetSQLExec(exec.get());
        EXPECT_EQ(c.SQLExec(), exec.get());
        // A comparison hands the assigned external statement list to the structures' collections.
        c.CompareDatabases();
        EXPECT_EQ(target->Objs()->SQLExec(), exec.get());

        // Destroying the extractor clears both of the comparer's references, with no call from the
        // test.
        extract.reset();
        EXPECT_EQ(c.ExtractorTarget(), nullptr);
        EXPECT_EQ(c.ExtractorMaster(), nullptr);
        exec.reset();
        EXPECT_EQ(c.SQLExec(), nullptr);
        // Destroying the external list clears the comparer's reference and the collections'
        // references alike.
        EXPECT_EQ(target->Objs()->SQLExec(), nullptr) << "the collections forget a destroyed statement list";
        // With no external list, the comparer uses a list of its own, and the collections point at
        // that one.
        c.CompareDatabases();  // now with the internal list
        EXPECT_NE(target->Objs()->SQLExec(), nullptr);
        // Destroying the master structure clears the comparer's pointers to it and the target's
        // link to its collection.
        master.reset();
        EXPECT_EQ(c.DBStructureMaster(), nullptr);
        EXPECT_EQ(c.MObjs(), nullptr);
        EXPECT_EQ(target->Objs()->LinkedObjs(), nullptr);
    }
    // The comparer's own list was destroyed with it, and the target collection no longer points at
    // it.
    EXPECT_EQ(target->Objs()->SQLExec(), nullptr) << "the internal list went with the comparer";
}

TEST(DBComparerComponents, AStructureThatLeavesIsUnlinkedAtBothEnds) {
    for (bool masterLeaves : {true, false}) {
        SCOPED_TRACE(masterLeaves ? "master" : "target");
        TDBStructure stays;
        auto leaves = std::make_unique<TDBStructure>();
        TDBComparer c;
        // Selects the master or the target setter, so one loop body covers both sides.
        auto set = [&c](bool aMaster, TDBStructure* aValue) {
            aMaster ? c.SetDBStructureMaster(aValue) : c.SetDBStructureTarget(aValue);
        };
        set(masterLeaves, leaves.get());
        set(!masterLeaves, &stays);
        set(masterLeaves, nullptr);
        EXPECT_EQ(leaves->Objs()->LinkedObjs(), nullptr);
        EXPECT_EQ(stays.Objs()->LinkedObjs(), nullptr) << "it would point into a structure that may go";
        // Destroying the removed structure afterwards does not touch the collection that stays.
        leaves.reset();
        EXPECT_EQ(stays.Objs()->LinkedObjs(), nullptr);
    }
}

TEST(DBComparerComponents, NothingKeepsPointingIntoAStatementListThatWentOrWasEmptied) {
    // Each warning names one of the first two statements; the second may outlive the change.
    struct Case {
        const char* what;
        // A change gets the fixture, the owning pointer (so it can destroy the list), and a second
        // list to switch to.
        std::function<void(HandBuilt&, std::unique_ptr<TSQLExec>&, TSQLExec&)> change;
        // secondKept is true only when the change removed or replaced just the first statement, so
        // a warning on the second may keep its pointer.
        bool secondKept;
        // Replacing or destroying the list makes the collections drop it; clearing or editing it
        // leaves them pointing at the same, still living, list.
        bool collectionsLetGo;  // the collections no longer write to the list
    } const cases[] = {
        {"another list assigned", [](HandBuilt& h, auto&, TSQLExec& other) { h.Comparer.SetSQLExec(&other); }, false, true},
        {"back to the internal list", [](HandBuilt& h, auto&, TSQLExec&) { h.Comparer.SetSQLExec(nullptr); }, false, true},
        {"list destroyed", [](HandBuilt&, auto& exec, TSQLExec&) { exec.reset(); }, false, true},
        {"cleared by the host", [](HandBuilt&, auto& exec, TSQLExec&) { exec->Clear(); }, false, false},
        {"first statement deleted", [](HandBuilt&, auto& exec, TSQLExec&) { exec->Delete(0); }, true, false},
        {"first statement replaced",
         [](HandBuilt&, auto& exec, TSQLExec&) { exec->SetStatement(0, std::make_unique<TStatement>()); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandBuilt h;
        auto exec = std::make_unique<TSQLExec>();
        TSQLExec other;
        // The original address is kept so the test can compare against it after the list may have
        // been destroyed.
        const TCustomSQLExec* const list = exec.get();
        h.Comparer.SetSQLExec(exec.get());
        h.Comparer.CompareDatabases();
        // HandBuilt's header has at least two statements, dialect and AUTODDL, which is enough for
        // one warning on each.
        ASSERT_GE(exec->StatementsCount(), 2);
        TStatement* second = exec->Statement(1);
        h.Comparer.AddWarning("first", exec->Statement(0));
        h.Comparer.AddWarning("second", second);

        c.change(h, exec, other);
        ASSERT_EQ(h.Comparer.WrnScript().size(), 2u);
        // A warning keeps its text even when its statement pointer is cleared.
        EXPECT_EQ(h.Comparer.WrnScript()[0].Text, "first") << "the text stays";
        EXPECT_EQ(h.Comparer.WrnScript()[0].Statement, nullptr);
        EXPECT_EQ(h.Comparer.WrnScript()[1].Statement, c.secondKept ? second : nullptr);
        for (TObjs* objs : {&h.M(), &h.T()}) EXPECT_EQ(objs->SQLExec(), c.collectionsLetGo ? nullptr : list);
        // Whatever happens to the list later, no collection is left pointing into it.
        exec.reset();
        for (TObjs* objs : {&h.M(), &h.T()}) EXPECT_EQ(objs->SQLExec(), nullptr);
    }
    // A structure that leaves, and the structures of a comparer that goes, let go of its list:
    // the comparer alone hears of its removal.
    TDBStructure master, target;
    TSQLExec exec;
    {
        TDBComparer c;
        c.SetDBStructureMaster(&master);
        c.SetDBStructureTarget(&target);
        c.SetSQLExec(&exec);
        c.CompareDatabases();
        c.AddWarning("w", exec.Statement(0));
        // Removing the target structure makes only that collection drop the list; the master keeps
        // it.
        c.SetDBStructureTarget(nullptr);
        EXPECT_EQ(target.Objs()->SQLExec(), nullptr);
        EXPECT_EQ(master.Objs()->SQLExec(), &exec);
    }
    // Destroying the comparer makes the remaining structure's collection drop the external list
    // too, while the list itself lives on.
    EXPECT_EQ(master.Objs()->SQLExec(), nullptr);
    exec.Clear();  // tells no one that is gone
}

// ---------------------------------------------------------------------------------------------
// Pairing and created flags

TEST(DBComparerPairing, TwinsPairBothWaysDownToColumns) {
    // The fixture mixes paired and unpaired tables, views, an index, a constraint and objects
    // found on one side only, so pairing and created flags can be checked together.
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
    // Builds the same primary key, PK_ORDERS on ORDERS, in whichever collection is given, so that
    // both sides hold a twin.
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
    mProc->SetRefObj(&stray);

    // Pairing runs on its own here, without a full comparison.
    h.Comparer.PairObjects();
    // Twins must point at each other in both directions, at the object level and at the column
    // level.
    for (auto [m, t] : std::vector<std::pair<TDbObj*, TDbObj*>>{
             {mOrders, tOrders}, {mView, tView}, {mIdx, tIdx}, {mCtr, tCtr},
             {mOrders->Flds.Find("ID"), tOrders->Flds.Find("ID")}, {mView->Flds.Find("B"), tView->Flds.Find("B")}}) {
        EXPECT_EQ(m->RefObj(), t) << m->ObjName();
        EXPECT_EQ(t->RefObj(), m) << t->ObjName();
    }
    // An object without a same-named twin ends with no reference. This includes mProc, whose stray
    // link pairing removed.
    for (TDbObj* alone : std::vector<TDbObj*>{mOnly, tOnly, mProc, tDomain, mOrders->Flds.Find("NAME"),
                                              tOrders->Flds.Find("OLD"), mView->Flds.Find("A"), mOnly->Flds.Find("ID"),
                                              tOnly->Flds.Find("ID")})
        EXPECT_EQ(alone->RefObj(), nullptr) << alone->ObjName();

    // Master objects count as created only when they have a twin. Every target object counts as
    // created: mOrders and tOnly are true, mOnly and mProc are false.
    h.Comparer.InitCreatedFlags();
    for (TDbObj* created : std::vector<TDbObj*>{mOrders, mView, mIdx, mCtr, mOrders->Flds.Find("ID"), tOnly, tDomain,
                                                tOrders->Flds.Find("OLD"), tOnly->Flds.Find("ID")})
        EXPECT_TRUE(created->ObjCreated()) << created->ObjName();
    for (TDbObj* missing : std::vector<TDbObj*>{mOnly, mProc, mOrders->Flds.Find("NAME"), mOnly->Flds.Find("ID")})
        EXPECT_FALSE(missing->ObjCreated()) << missing->ObjName();
}

TEST(DBComparerPairing, ColumnsPairByNameUnderANamePrefix) {
    HandBuilt h;
    // Both sides share the X_ prefix. The pairs below show that prefixed and unprefixed names such
    // as NAME both pair.
    for (TDBStructure* s : {&h.Master, &h.Target}) s->SetDb_prefix("X_");
    TTblData* m = WithColumns<TTblData>(h.M(), "X_ORDERS", {"X_ID", "NAME"});
    TTblData* t = WithColumns<TTblData>(h.T(), "X_ORDERS", {"X_ID", "NAME"});
    TViwData* mv = WithColumns<TViwData>(h.M(), "X_V", {"X_ID"});
    TViwData* tv = WithColumns<TViwData>(h.T(), "X_V", {"X_ID"});
    h.Comparer.PairObjects();
    // ASSERT here because the column lookups below need the tables to be paired.
    ASSERT_EQ(m->RefObj(), t);
    ASSERT_EQ(mv->RefObj(), tv);
    for (const char* name : {"X_ID", "NAME"}) EXPECT_EQ(m->Flds.Find(name)->RefObj(), t->Flds.Find(name)) << name;
    EXPECT_EQ(mv->Flds.Find("X_ID")->RefObj(), tv->Flds.Find("X_ID"));
}

TEST(DBComparerPairing, ACheckOptionTailDifferingOnlyInCaseTakesTheMastersSpelling) {
    // targetAfter is the target body after pairing. Only a WITH CHECK OPTION tail that differs in
    // case alone takes the master's spelling.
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
        m->SetBody(c.master);
        t->SetBody(c.target);
        h.Comparer.PairObjects();
        // Worked cases: "with check option" becomes the master's "WITH CHECK OPTION"; a master
        // without the tail leaves the target as it was; a bare "CHECK" body is left alone.
        EXPECT_EQ(t->Body(), c.targetAfter) << c.target;
        // The master body is never changed by pairing.
        EXPECT_EQ(m->Body(), c.master);
    }
}

// ---------------------------------------------------------------------------------------------
// The step sequence and the option flow

TEST(DBComparerSteps, TheSequenceAndItsGuards) {
    // The full sequence for every kind on InterBase is the reference that all the order and
    // removal checks measure against.
    const Lines all = TDBComparer::StepsFor(AllCmpObjTypes, dbInterBase);
    // What the generated script needs of the order: what goes is dropped before what it uses
    // changes, and what comes is created after what it uses.
    auto first = [&all](const std::string& aStep) { return std::find(all.begin(), all.end(), aStep) - all.begin(); };
    // Gives the index of the last occurrence. For {A, B, A}, the reverse search stops at index 2,
    // base() is 3, and 3 - 1 gives 2.
    auto last = [&all](const std::string& aStep) { return std::find(all.rbegin(), all.rend(), aStep).base() - all.begin() - 1; };
    struct Before {
        const char* earlier;
        const char* later;
        const char* why;
    } const order[] = {
        {"AddScriptHeader", "CompareDatabaseCharset", "the header (CONNECT) comes first"},
        {"DropConstraints", "AlterDomains", "keys and checks go before their columns' types change"},
        {"DropConstraints", "DropTableFieldsAndTables", "keys go before their columns"},
        {"DropViews", "DropTableFieldsAndTables", "views go before the columns they read"},
        {"DropIndices", "DropTableFieldsAndTables", "indices go before their columns"},
        {"EmptyTriggerBodies", "DropTableFieldsAndTables", "trigger bodies let go of columns first"},
        {"DropProcedures", "DropTableFieldsAndTables", "procedures let go of columns first"},
        {"CreateDomains", "CreateTables", "columns are created on their domains"},
        {"CreateTables", "CreateViews", "views read tables"},
        {"CreateTableFields", "CreateViews", "views read new columns"},
        {"CreateGenerators", "CreateTriggers", "triggers use generators"},
        {"CreateGenerators", "CreateTables", "computed columns draw from generators"},
        {"CreateGenerators", "CreateViews", "views draw from generators"},
        {"CreateExceptions", "CreateTriggers", "triggers raise exceptions"},
        {"CreateTables", "CreateIndices", "indices are on tables"},
        {"AlterIndices", "CreateViews", "a view's PLAN names an index in its final form"},
        {"CreateIndices", "CreateConstraints", "keys may name an index"},
        {"CreateTriggers", "CreateGrants", "privileges name what exists"},
        {"CreateRoles", "CreateGrants", "grants to roles"},
        {"RevokeGrants", "DropRoles", "a role goes after its grants"},
    };
    for (const Before& b : order) {
        // This first makes sure the later step exists, so a missing step is not mistaken for a
        // correct order.
        ASSERT_LT(first(b.later), static_cast<std::ptrdiff_t>(all.size())) << b.later;
        EXPECT_LT(first(b.earlier), first(b.later)) << b.earlier << " before " << b.later << ": " << b.why;
    }
    // Views are created twice: a view a later step had to drop (a trigger or procedure change) comes
    // back in the second pass; procedures and constraints are altered and created again after
    // the triggers and the procedures' bodies.
    EXPECT_LT(first("CreateTriggers"), last("CreateViews"));
    EXPECT_LT(first("AlterViews"), last("CreateViews"));
    EXPECT_LT(first("CreateProcedures"), last("AlterProcedures"));
    EXPECT_LT(first("AlterProcedures"), last("CreateConstraints"));

    // Lists each step of the full sequence that appears fewer times once aRemoved is taken out. A
    // step is listed at each of its places, so CreateViews, which appears twice, is listed twice
    // when both passes go.
    auto without = [&](TCmpObjSetType aRemoved, TDatabaseType aType = dbInterBase) {
        const Lines steps = TDBComparer::StepsFor(AllCmpObjTypes - aRemoved, aType);
        Lines missing;
        std::set_difference(all.begin(), all.end(), steps.begin(), steps.end(), std::back_inserter(missing));
        Lines gone;
        for (const std::string& s : all)
            if (std::count(steps.begin(), steps.end(), s) < std::count(all.begin(), all.end(), s)) gone.push_back(s);
        return gone;
    };
    // Without views, the drop step, both create passes and the alter step between them go.
    EXPECT_EQ(without({coView}), (Lines{"DropViews", "CreateViews", "AlterViews", "CreateViews"}));
    EXPECT_EQ(without({coPrimaryKey, coForeignKey, coUnique, coCheck}),
              (Lines{"DropConstraints", "CreateConstraints", "CreateConstraints"}));
    // Check constraints alone keep both constraint passes.
    EXPECT_EQ(without({coPrimaryKey, coForeignKey, coUnique}), Lines{}) << "one constraint kind is enough";
    EXPECT_EQ(without({coProcedure}), Lines{}) << "stored functions keep the routine steps";
    // Without any routine, the second constraint pass goes too. It is listed at both of its
    // places, since its count falls from 2 to 1.
    EXPECT_EQ(without({coProcedure, coFunction}),
              (Lines{"DeclareFunctions", "DropProcedures", "AlterFunctions", "DropFunctions", "CreateProcedures",
                     "CreateConstraints", "AlterProcedures", "CreateConstraints", "AlterProcedures"}))
        << "the second constraint pass goes with the routines";
    EXPECT_EQ(without({coPackage}), (Lines{"DropPackages", "AlterPackages", "CreatePackages"}));
    EXPECT_EQ(without({coGrant, coRoleGrant}), Lines{}) << "user grants alone keep the grant steps";
    // On MySQL, the package steps are left out even with every kind compared.
    EXPECT_EQ(without({}, dbMySQL), (Lines{"DropPackages", "AlterPackages", "CreatePackages"}));

    // These steps run for every database, even with nothing compared.
    const Lines none = TDBComparer::StepsFor({}, dbInterBase);
    EXPECT_EQ(none, (Lines{"MarkExistingTables", "AddScriptHeader", "CompareDatabaseCharset", "CreateCollations",
                           "AlterCollations", "AlterDatabaseProperties", "CreateSchemas", "AlterSchemaDescriptions",
                           "CreateEvents", "AlterEvents", "DropEvents", "DropSchemas", "DropCollations"}));
    // Only the first view pass reports an error and goes on.
    int reporting = 0;
    // Exactly one step in the whole sequence reports its error and carries on; DBComparerSteps
    // below shows that it is the first CreateViews.
    for (const TCompareStep& s : TDBComparer::CompareSteps())
        if (s.ReportErrors) {
            ++reporting;
            EXPECT_STREQ(s.Name, "CreateViews");
        }
    EXPECT_EQ(reporting, 1);
}

namespace {

// Runs the real sequence with both view creation passes failing; AlterViews records its turn.
class TFailingViewsComparer : public TDBComparer {
public:
    TFailingViewsComparer() {
        // Starts from the real sequence, so the order of the replaced steps among the others stays
        // unchanged.
        fSteps = CompareSteps();
        for (TCompareStep& step : fSteps) {
            if (std::string(step.Name) == "CreateViews")
                step.Run = [](TDBComparer& c) {
                    // The cast holds because these steps run only through this class's Steps().
                    static_cast<TFailingViewsComparer&>(c).Ran.push_back("CreateViews");
                    // Both CreateViews passes throw the same EQORError. Which pass catches it and
                    // which lets it escape is what the test checks.
                    throw EQORError("view V cannot be created yet");
                };
            else if (std::string(step.Name) == "AlterViews")
                step.Run = [](TDBComparer& c) { static_cast<TFailingViewsComparer&>(c).Ran.push_back("AlterViews"); };
        }
    }
    Lines Ran;

protected:
    // The base run takes its steps from here, so the replaced lambdas are the ones that run.
    const std::vector<TCompareStep>& Steps() const override { return fSteps; }

private:
    std::vector<TCompareStep> fSteps;
};

}  // namespace

// The database's publication on a Firebird 4 target: a table the update creates joins it when new
// tables do (after INCLUDE ALL, which also includes every table there is), the others are as the
// target has them; each table is then included or excluded as the master has it. A Firebird 3
// target has no publication.
TEST(DBComparerSteps, ThePublicationTakesTheMastersTablesWhereverTheyCameFrom) {
    struct Case {
        const char* what;
        bool masterAuto, targetAuto;
        Lines expected;
    } const cases[] = {
        {"tables as they are", false, false,
         {"ALTER DATABASE ENABLE PUBLICATION", "ALTER DATABASE EXCLUDE TABLE KEPT_IN FROM PUBLICATION",
          "ALTER DATABASE INCLUDE TABLE KEPT_OUT TO PUBLICATION", "ALTER DATABASE INCLUDE TABLE NEW_IN TO PUBLICATION"}},
        {"new tables included from now on", true, false,
         {"ALTER DATABASE ENABLE PUBLICATION", "ALTER DATABASE INCLUDE ALL TO PUBLICATION",
          "ALTER DATABASE EXCLUDE TABLE KEPT_IN FROM PUBLICATION", "ALTER DATABASE EXCLUDE TABLE NEW_OUT FROM PUBLICATION"}},
        {"new tables included already", true, true,
         {"ALTER DATABASE ENABLE PUBLICATION", "ALTER DATABASE EXCLUDE TABLE KEPT_IN FROM PUBLICATION",
          "ALTER DATABASE INCLUDE TABLE KEPT_OUT TO PUBLICATION", "ALTER DATABASE EXCLUDE TABLE NEW_OUT FROM PUBLICATION"}},
        {"new tables no longer included", false, true,
         {"ALTER DATABASE ENABLE PUBLICATION", "ALTER DATABASE EXCLUDE ALL FROM PUBLICATION",
          "ALTER DATABASE INCLUDE TABLE BOTH_IN TO PUBLICATION", "ALTER DATABASE INCLUDE TABLE KEPT_OUT TO PUBLICATION",
          "ALTER DATABASE INCLUDE TABLE NEW_IN TO PUBLICATION"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const TIBSQLServerVersionType version : {st_Firebird_40, st_Firebird_30}) {
            HandBuilt h;
            TSQLExec exec;
            h.Comparer.SetSQLExec(&exec);
            h.T().IBServerOptions.SQLServerVersion = version;
            h.M().PublicationActive = true;
            h.M().PublicationAutoEnable = c.masterAuto;
            h.T().PublicationAutoEnable = c.targetAuto;
            // Name, in the master's publication, in the target's (absent: a new table).
            const std::tuple<const char*, bool, int> tables[] = {{"BOTH_IN", true, 1}, {"KEPT_IN", false, 1},
                                                                  {"KEPT_OUT", true, 0}, {"NEW_IN", true, -1},
                                                                  {"NEW_OUT", false, -1}};
            for (const auto& [name, master, target] : tables) {
                WithColumns<TTblData>(h.M(), name, {"A"})->Published = master;
                // Tables with -1 exist only in the master, so pairing leaves them without a twin.
                if (target >= 0) WithColumns<TTblData>(h.T(), name, {"A"})->Published = target == 1;
            }
            h.Comparer.PairObjects();
            // Exists is set from the pairing, so the publication step can tell existing tables
            // from the new ones.
            for (TTblData* table : h.M().Tbl.As<TTblData>()) table->Exists = table->RefObj() != nullptr;
            AlterPublications(h.Comparer);
            Lines got;
            for (int i = 0; i < exec.StatementsCount(); ++i)
                if (exec.Statement(i)->Typ != stComment) got.push_back(qorTrim(exec.Statement(i)->TextStr()));
            // A Firebird 3 target gets no publication statements in any case.
            EXPECT_EQ(got, version == st_Firebird_40 ? c.expected : Lines{});
        }
    }
}

TEST(DBComparerSteps, AFirstViewPassErrorIsReportedWhileOtherStepErrorsPropagate) {
    TDBStructure master, target;
    for (TDBStructure* s : {&master, &target}) s->Metadata()->SetDatabaseType(dbInterBase);
    TFailingViewsComparer c;
    c.SetDBStructureMaster(&master);
    c.SetDBStructureTarget(&target);
    Lines errors;
    bool afterCompare = false;
    c.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
    c.OnAfterCompare = [&](TObject*) { afterCompare = true; };
    // The second pass is an ordinary step: its error reaches the caller.
    EXPECT_THROW(c.CompareDatabases(), EQORError);
    // Run order: the first view pass fails and is reported, AlterViews still runs, then the second
    // pass throws.
    EXPECT_EQ(c.Ran, (Lines{"CreateViews", "AlterViews", "CreateViews"}));
    // Only the first pass reaches the error handler. The second pass's error arrives as the
    // exception.
    EXPECT_EQ(errors, Lines{"view V cannot be created yet"});
    EXPECT_TRUE(c.MsgManager().IsErr()) << "a reported step error is an error of the run";
    // Even when the steps end in an exception, GenTargetDef is set back to false.
    EXPECT_FALSE(master.Metadata()->GenTargetDef) << "reset when the steps end by an error";
    // AfterCompare does not fire when the steps end in an exception.
    EXPECT_FALSE(afterCompare);
}

namespace {

// Records what the master generates for while the steps run.
class TObservingComparer : public TDBComparer {
public:
    bool GenTargetDefDuringSteps = false;
    void AddScriptHeader() override {
        // The value is taken before the base header is written. Since AddScriptHeader is one of
        // the steps, this records GenTargetDef while the steps run.
        GenTargetDefDuringSteps = MObjs()->GenTargetDef;
        TDBComparer::AddScriptHeader();
    }
};

}  // namespace

TEST(DBComparerSteps, OptionsFlowFromTheComparerAndWarningsAreCleared) {
    TDBStructure master, target;
    for (TDBStructure* s : {&master, &target}) s->Metadata()->SetDatabaseType(dbInterBase);
    target.Metadata()->IBServerOptions.SQLServerVersion = st_Firebird_25;
    target.Metadata()->IBServerOptions.SQLDialect = 1;
    // The comparer's false overwrites this true value when the comparison starts.
    target.Metadata()->IBServerOptions.IBCompareOptions.UpdateFieldPosition = true;  // overwritten
    target.Metadata()->ConnectionOptions.DatabaseName = "host:/db/target.fdb";
    TObservingComparer c;
    c.SetDBStructureMaster(&master);
    c.SetDBStructureTarget(&target);
    c.IBCompareOptions().UpdateFieldPosition = false;
    c.IBCompareOptions().GenerateCOMMIT = true;
    TSQLExec exec;
    c.SetSQLExec(&exec);
    // This statement and its warning exist before the comparison. Both are gone afterwards, which
    // shows the run starts from an emptied list and an empty warning list.
    exec.Add("SELECT 1 FROM RDB$DATABASE", stSelect);
    c.AddWarning("risky", exec.Statement(0));
    ASSERT_EQ(c.WrnScript().size(), 1u);
    EXPECT_EQ(c.WrnScript()[0].Statement, exec.Statement(0));

    c.CompareDatabases();
    EXPECT_TRUE(c.WrnScript().empty()) << "emptied at the start of a comparison";
    // GenTargetDef is on while the steps run and off once they finish normally.
    EXPECT_TRUE(c.GenTargetDefDuringSteps);
    EXPECT_FALSE(master.Metadata()->GenTargetDef);
    for (TDBStructure* s : {&master, &target}) {
        // Both structures take the comparer's options, and both collections write into the
        // assigned list.
        EXPECT_FALSE(s->Metadata()->IBServerOptions.IBCompareOptions.UpdateFieldPosition);
        EXPECT_TRUE(s->Metadata()->IBServerOptions.IBCompareOptions.GenerateCOMMIT);
        EXPECT_EQ(s->Metadata()->SQLExec(), &exec);
    }
    // The list also takes the target's server version, dialect and database name, so it renders as
    // the target would need.
    EXPECT_EQ(exec.IBServerOptions.SQLServerVersion, st_Firebird_25) << "the statement list takes the target's";
    EXPECT_EQ(exec.IBServerOptions.SQLDialect, 1);
    EXPECT_EQ(exec.ConnectionOptions.DatabaseName, "host:/db/target.fdb");
    EXPECT_EQ(c.ConnectionOptions().DatabaseName, "host:/db/target.fdb");
    // Dialect 1: no SET SQL DIALECT; GenerateCOMMIT: no SET AUTODDL ON; only the CONNECT.
    EXPECT_EQ(Statements(&exec), Lines{S(stConnect, "CONNECT 'host:/db/target.fdb' USER 'SYSDBA'")});
    // The list renders with the same options: a COMMIT after each DDL statement instead.
    exec.Add("CREATE TABLE A (ID INTEGER)", stStatement, "A", dboTable, odbCreate);
    Lines script;
    exec.GetScript(script, false);
    EXPECT_NE(std::find(script.begin(), script.end(), "COMMIT WORK;"), script.end());

    // QuoteIdent reads the target's dialect at call time. Changing the dialect to 3 below changes
    // the result without another comparison.
    EXPECT_EQ(c.QuoteIdent("ORDER"), "ORDER") << "dialect 1 knows no quoted names";
    target.Metadata()->IBServerOptions.SQLDialect = 3;
    EXPECT_EQ(c.QuoteIdent("ORDER"), "\"ORDER\"");
    // TargetOptions returns the target structure's own options object, not a copy of it.
    EXPECT_EQ(&c.TargetOptions(), &target.Metadata()->IBServerOptions);
}
