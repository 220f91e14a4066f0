// The Firebird extraction driver on the real server: missing components, a whole run with its
// progress, options and catalogue capabilities, the phases run by kind, the stop request, a
// failed catalogue read ending the run as an error, an error a phase reported failing the run,
// and the name prefix kept through the clearing.
#include "IBTestAttachment.h"
#include "qorComp_Tbl.h"
#include "qorConnectionIBX.h"
#include "qorDBStructure.h"
#include "qorIBDBExtract.h"
#include "qorObjs.h"
#include "qorQueryData.h"
#include "qorUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace qor;
using velmora::test::NewAttachment;
using velmora::test::ScratchDatabase;
using Lines = std::vector<std::string>;

namespace {

// Every phase records its caption and runs the test's action; the tables phase reads the user
// tables from the catalogue and files them, as a real phase does.
class TRecordingExtract : public TIBDBExtract {
public:
    // Captions of the phases in the order the driver called them; the tests read it both for which
    // kinds ran and for their order.
    Lines Ran;
    // Called with each phase caption, and with "Tables: row" after each table is filed, so a test
    // can fail, report or stop at a chosen point; when empty, phases only record themselves.
    std::function<void(const std::string& aPhase, TRecordingExtract& aSelf)> Action;

    // Gathers the extractor's flags for the 24 catalogue columns and tables it probes, in the
    // listed order; the run test compares the whole vector against 24 true values, so adding a
    // flag here means changing that length too.
    std::vector<bool> Capabilities() const {
        return {fRdbFldPrecision,      fRdbRelationType,           fRdbGnrDescription,
                fRdbRolDescription,    fRdbRolSysFlag,             fRdbRoles,
                fRdbUpdateRule,        fRdbDeleteRule,             fRdbUdfPrecision,
                fRdbProcParamParameterMechanism, fRdbProcParamDefaultSource, fRdbProcParamCollationID,
                fRdbRelFldGeneratorName, fRdbRelFldIdentityType,   fRdbParamTableColumn,
                fRdbGeneratorIncrement, fRdbProcParamNullFlag,     fRdbFunctionSource,
                fRdbFuncArgName,       fRdbFuncArgDesc,            fRdbPackages,
                fRdbProcPackageName,   fRdbBaseCollationName,      fRdbFuncOwnerName};
    }
    using TIBDBExtract::Q;

protected:
    // The caption is recorded before the action runs, so a phase whose action fails or stops the
    // run still appears in Ran; the failure tests count on the failing phase being the last entry.
    void Phase(const std::string& aName) {
        Ran.push_back(aName);
        if (Action) Action(aName, *this);
    }
    void ExtractCollations() override { Phase("Collations"); }
    void ExtractFunctions() override { Phase("Functions"); }
    void ExtractDomains() override { Phase("Domains"); }
    // The only phase that reads real rows: user tables (system flag not 1, or null) that are not
    // views (no view BLR), in name order; on the run's database that is CUSTOMERS, ORDERS,
    // ORD_LINES.
    void ExtractTables() override {
        Phase("Tables");
        DoLogNextLine("Extracting tables...");
        TQORQuery& q = Q();
        // The shared query may still hold text from an earlier phase or from a test action, so it
        // is cleared before the new statement is added.
        q.SQL().Clear();
        q.SQL().Add("select rdb$relation_name from rdb$relations");
        q.SQL().Add("where (rdb$system_flag <> 1 or rdb$system_flag is null) and rdb$view_blr is null");
        q.SQL().Add("order by rdb$relation_name");
        // After each filed table it yields to the host and checks Stopped, so a stop raised while
        // on CUSTOMERS leaves CUSTOMERS as the only table read.
        for (q.Open(); !q.Eof(); q.Next()) {
            // Each table is built against the structure's object list and then handed over to
            // AddObj, which takes it from the unique_ptr.
            auto tbl = std::make_unique<TTblData>(&Objs());
            tbl->SetObjName(qorTrim(q.FieldByName("RDB$RELATION_NAME").AsString()));
            LogObject("---" + tbl->ObjName());
            AddObj(std::move(tbl));
            if (Action) Action("Tables: row", *this);
            ProcessMessages();
            if (Stopped()) break;
        }
        // Closing and clearing leave the shared query empty for the next phase.
        q.Close();
        q.SQL().Clear();
    }
    void ExtractViews() override { Phase("Views"); }
    void ExtractGenerators() override { Phase("Generators"); }
    void ExtractProcedures() override { Phase("Procedures"); }
    void ExtractPackages() override { Phase("Packages"); }
    void ExtractTriggers() override { Phase("Triggers"); }
    void ExtractIndices() override { Phase("Indexes"); }
    void ExtractExceptions() override { Phase("Exceptions"); }
    void ExtractUniques() override { Phase("Unique's"); }
    void ExtractPrimaryKeys() override { Phase("Primary keys"); }
    void ExtractForeignKeys() override { Phase("Foreign keys"); }
    void ExtractChecks() override { Phase("Checks"); }
    void ExtractRoles() override { Phase("Roles"); }
    void ExtractGrants() override { Phase("Grants"); }
    void ParseBodies() override { Phase("Parsing bodies"); }
};

// A scratch database with three tables, a connection to it, a structure and the extractor
// bound to both, every event recorded.
struct ExtractRun {
    // Db is declared before Attachment, so it is built first, which this initializer needs for
    // ConnectionString; an empty aDatabase attaches to the scratch database, and any other string
    // is attached instead, as in the attach-failure test.
    explicit ExtractRun(const std::string& aDatabase = {}) : Attachment(NewAttachment(aDatabase.empty() ? Db.ConnectionString() : aDatabase, "")) {
        // The three tables go into the scratch database whatever is attached: two start with ORD
        // for the include-list and prefix tests, and CUSTOMERS is the one that must be filtered
        // out.
        Db.ExecuteAll("create table ORDERS (ID integer);\ncreate table ORD_LINES (ID integer);\n"
                      "create table CUSTOMERS (ID integer);\n");
        Connection.SetDatabase(Attachment.get());
        // Connection errors are kept apart from the extractor's, so a test can tell which side
        // reported a failure.
        Connection.OnErrorMessage = [this](TObject*, const std::string& t) { ConnectionErrors.push_back(t); };
        // The version is set by hand before the run; the run test checks that it survives, that it
        // reaches the connection, and that the log's first line calls it user defined.
        Structure.Metadata()->IBServerOptions.SQLServerVersion = st_Firebird_30;
        Extract.SetQORConnection(&Connection);
        Extract.SetDBStructure(&Structure);
        Extract.OnProgressUpdate = [this](TObject*, int v, int m) {
            Progress.push_back(std::to_string(v) + "/" + std::to_string(m));
        };
        Extract.OnProgressUpdateEx = [this](TObject*, bool detailed, const std::string& t, int v, int m) {
            // Only the phase-level reports are kept, not the detailed per-object ones, each as
            // caption plus value over maximum, for example "Tables 3/17".
            if (!detailed) Captions.push_back(t + " " + std::to_string(v) + "/" + std::to_string(m));
        };
        Extract.OnLogNextLine = [this](TObject*, const std::string& t) { Log.push_back(t); };
        Extract.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
        // Counts each yield to the host; the Tables phase yields once per catalogue row.
        Extract.OnProcessMessages = [this] { ++Turns; };
    }

    // Names of the tables the structure holds after a run, in the list's own order.
    Lines Tables() const {
        Lines names;
        for (TDbObj* obj : Structure.Metadata()->Tbl) names.push_back(obj->ObjName());
        return names;
    }

    ScratchDatabase Db;
    std::unique_ptr<TIBDatabase> Attachment;
    TQORConnectionIBX Connection;
    TDBStructure Structure;
    TRecordingExtract Extract;
    // One list per event kind, in arrival order.
    Lines Progress, Captions, Log, Errors, ConnectionErrors;
    int Turns = 0;
};

// Clears the process-wide stop request however the test ends.
struct StopRequestReset {
    // The stop request is process-wide, so a test that sets it and then ends, even through a
    // failed ASSERT, would stop every later run in the binary. Tests declare this first so it is
    // destroyed last.
    ~StopRequestReset() { qorSetStopRequest(false); }
};

// What a whole run must have done: every kind's phase once, each after the phases whose objects
// it refers to (a view names its tables, a key its index, a grant its objects), bodies last.
void ExpectEveryPhaseInDependencyOrder(const Lines& aRan) {
    // All eighteen captions a phase can record; both lists are sorted before comparing, so the
    // comparison checks only that each phase ran exactly once, and the pairs below check the
    // order.
    const Lines kinds = {"Collations", "Functions", "Domains", "Tables", "Views", "Generators", "Procedures",
                         "Packages", "Triggers", "Indexes", "Exceptions", "Unique's", "Primary keys", "Foreign keys",
                         "Checks", "Roles", "Grants", "Parsing bodies"};
    Lines sorted = aRan, expected = kinds;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected) << "each phase once: " << ::testing::PrintToString(aRan);
    // Position of a phase in aRan, or aRan.size() when it is absent; an absent phase already fails
    // the sorted comparison above.
    auto at = [&aRan](const char* aPhase) { return std::find(aRan.begin(), aRan.end(), aPhase) - aRan.begin(); };
    // Each pair {a, b} requires a to run before b; for example {"Primary keys", "Foreign keys"}
    // fails if a foreign key is read before the key it points at.
    const std::pair<const char*, const char*> before[] = {
        {"Collations", "Domains"}, {"Domains", "Tables"},        {"Tables", "Views"},          {"Views", "Triggers"},
        {"Tables", "Indexes"},     {"Indexes", "Unique's"},      {"Indexes", "Primary keys"},  {"Primary keys", "Foreign keys"},
        {"Tables", "Checks"},      {"Procedures", "Grants"},     {"Roles", "Grants"},          {"Views", "Grants"},
    };
    for (const auto& [earlier, later] : before) EXPECT_LT(at(earlier), at(later)) << earlier << " before " << later;
    EXPECT_EQ(aRan.back(), "Parsing bodies") << "bodies are parsed when every object they may name is read";
}

}  // namespace

// Each case starts from a structure that holds one table, KEPT, so the final count shows that a
// run refused at the component check leaves earlier contents untouched.
TEST(IBDBExtractTest, MissingComponentsAreReportedAndNothingIsCleared) {
    TQORCustomConnection abstractConnection;  // connection type not specified
    TQORConnectionIBX connection;
    struct Case {
        TQORCustomConnection* connection;
        bool structure;
        std::string error;
    } const cases[] = {
        {nullptr, true, "TIBDBExtract.ExtractDatabase(): Connection property not assigned."},
        {&abstractConnection, true, "TIBDBExtract.ExtractDatabase(): ConnectionType in Connection not specified."},
        {&connection, false, "TIBDBExtract.ExtractDatabase(): DBStructure not assigned."},
    };
    // A fresh extractor and structure per case, so one case's error count cannot leak into the
    // next.
    for (const Case& c : cases) {
        TDBStructure structure;
        TObjs& objs = *structure.Metadata();
        auto tbl = std::make_unique<TTblData>(&objs);
        tbl->SetObjName("KEPT");
        objs.AddObj(std::move(tbl));
        TIBDBExtract x;
        Lines errors;
        x.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
        x.SetQORConnection(c.connection);
        if (c.structure) x.SetDBStructure(&structure);
        // The refusal is reported twice with the same text: once through OnErrorMessage and once
        // as the single error in the message manager.
        EXPECT_FALSE(x.ExtractDatabase());
        EXPECT_EQ(errors, Lines{c.error});
        ASSERT_EQ(x.MsgManager().ErrCount(), 1);
        EXPECT_EQ(x.MsgManager().Items(0)->Msg, c.error);
        EXPECT_EQ(objs.Tbl.Count(), 1) << c.error;
    }
}

TEST(IBDBExtractTest, ARunReadsTheDatabaseWithProgressToTheEndAndDetaches) {
    ExtractRun run;
    // "ORD*" matches ORDERS and ORD_LINES but not CUSTOMERS; the empty prefix leaves the filtering
    // to the include list alone.
    run.Extract.SetIncludeObjsNames({"ORD*"});
    run.Structure.SetDb_prefix("");
    TObjs& objs = *run.Structure.Metadata();
    // ORD_STALE matches the include list but is not in the database, so its absence afterwards
    // shows the structure was cleared before the read rather than merged into.
    auto stale = std::make_unique<TTblData>(&objs);
    stale->SetObjName("ORD_STALE");
    objs.AddObj(std::move(stale));

    ASSERT_TRUE(run.Extract.ExtractDatabase()) << run.Extract.MsgManager().ErrSummary();
    EXPECT_TRUE(run.Errors.empty());
    // The run leaves the connection detached even on success.
    EXPECT_FALSE(run.Connection.Connected());
    ExpectEveryPhaseInDependencyOrder(run.Extract.Ran);
    EXPECT_EQ(run.Tables(), (Lines{"ORDERS", "ORD_LINES"})) << "cleared, then filtered by the include list";

    // One step per phase, never past the maximum.
    Lines progress = {"0/17"};
    // Expected sequence: 0/17 at the start, one step per phase from 1 up to PhaseCount, then the
    // maximum once more at the finish.
    for (int i = 1; i <= TIBDBExtract::PhaseCount; ++i) progress.push_back(std::to_string(i) + "/17");
    progress.push_back("17/17");
    EXPECT_EQ(run.Progress, progress);
    // Nineteen captions: Starting, seventeen phase captions valued 0 to 16, and Finished at 17/17.
    ASSERT_EQ(run.Captions.size(), 19u);
    EXPECT_EQ(run.Captions.front(), "Starting 0/17");
    EXPECT_EQ(run.Captions[1], "Collations 0/17");
    // A caption's value is the number of phases already done, so Unique's, the eleventh caption
    // after Starting, carries 10.
    EXPECT_EQ(run.Captions[11], "Unique's 10/17");
    EXPECT_EQ(run.Captions[17], "Parsing bodies 16/17");
    EXPECT_EQ(run.Captions.back(), "Finished 17/17");
    // The Tables phase alone yields three times, once per catalogue row, so reaching four needs at
    // least one yield from the driver itself.
    EXPECT_GE(run.Turns, 4);

    ASSERT_FALSE(run.Log.empty());
    EXPECT_EQ(run.Log.front(), "Server Version (user defined): FireBird 3.0");
    EXPECT_NE(std::find(run.Log.begin(), run.Log.end(), "---ORDERS"), run.Log.end());

    // Values the run fills in from the attached server, next to the configured version that it
    // must leave alone.
    EXPECT_EQ(objs.ExtractFrom, efDatabase);
    EXPECT_EQ(objs.DatabaseType(), dbInterBase);
    EXPECT_EQ(objs.IBServerOptions.DBCharSet(), "UTF8");
    EXPECT_EQ(objs.IBServerOptions.SQLDialect, 3);
    EXPECT_EQ(objs.IBServerOptions.SQLServerVersion, st_Firebird_30) << "the configured version stays";
    EXPECT_EQ(objs.IBServerOptions.IBDatabaseOptions.ODSMajorVersion, 12);
    EXPECT_EQ(objs.IBServerOptions.IBDatabaseOptions.PageSize, 8192);
    EXPECT_EQ(objs.ConnectionOptions.DatabaseName, run.Db.ConnectionString());
    EXPECT_EQ(run.Connection.IBServerOptions().SQLServerVersion, st_Firebird_30) << "handed to the connection";
    // Every flag is true against this server.
    EXPECT_EQ(run.Extract.Capabilities(), std::vector<bool>(24, true)) << "Firebird 3 has every probed column";

    // Only tables asked for: collations and bodies are still read, progress runs through all phases.
    run.Extract.Ran.clear();
    run.Progress.clear();
    run.Extract.ExtractObjects = {coTable};
    ASSERT_TRUE(run.Extract.ExtractDatabase());
    EXPECT_EQ(run.Extract.Ran, (Lines{"Collations", "Tables", "Parsing bodies"}));
    EXPECT_EQ(run.Progress, progress);
}

TEST(IBDBExtractTest, AStopRequestEndsTheRunEarlyDetachedAndFailed) {
    StopRequestReset reset;
    ExtractRun run;
    // The stop is raised after the first table is filed; CUSTOMERS comes first in name order, so
    // it is the only table kept.
    run.Extract.Action = [](const std::string& aPhase, TRecordingExtract&) {
        if (aPhase == "Tables: row") qorSetStopRequest(true);
    };
    EXPECT_FALSE(run.Extract.ExtractDatabase());
    EXPECT_FALSE(run.Connection.Connected());
    EXPECT_EQ(run.Extract.Ran, (Lines{"Collations", "Functions", "Domains", "Tables"}));
    EXPECT_EQ(run.Tables(), Lines{"CUSTOMERS"}) << "the phase itself stopped after its first object";
    // Progress goes one step past each phase that started, here four, and never reaches 17/17.
    EXPECT_EQ(run.Progress, (Lines{"0/17", "1/17", "2/17", "3/17", "4/17"})) << "no claim of completion";
    EXPECT_EQ(run.Captions.back(), "Tables 3/17");
    ASSERT_EQ(run.Extract.MsgManager().ErrCount(), 1) << "a half-read database is not compared";
    EXPECT_EQ(run.Extract.MsgManager().Items(0)->Msg, "Extraction stopped before all objects were read.");
    // The stop is recorded as the one message-manager error, so the run reports failure, but
    // nothing goes to OnErrorMessage.
    EXPECT_TRUE(run.Errors.empty()) << "a stop the host asked for is no error box";
}

TEST(IBDBExtractTest, AFailedCatalogueReadIsAnErrorThatEndsTheRun) {
    struct Case {
        const char* what;
        std::function<void(TRecordingExtract&)> fail;
        std::string errorPart;
    } const cases[] = {
        {"SQL error",
         [](TRecordingExtract& x) {
             // Fails when the statement is opened, because the column does not exist.
             x.Q().SQL().SetText("select rdb$no_such_column from rdb$fields");
             x.Q().Open();
         },
         "RDB$NO_SUCH_COLUMN"},
        {"missing result column",
         [](TRecordingExtract& x) {
             // Opens fine but asks for a column the result does not have, so the lookup fails
             // instead.
             x.Q().SQL().SetText("select rdb$field_name from rdb$fields");
             x.Q().Open();
             x.Q().FieldByName("RDB$FIELD_TYPE");
         },
         "RDB$FIELD_TYPE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExtractRun run;
        // The failure is injected in Domains, the third phase; the expected Ran shows that nothing
        // runs after it.
        run.Extract.Action = [&](const std::string& aPhase, TRecordingExtract& x) {
            if (aPhase == "Domains") c.fail(x);
        };
        EXPECT_FALSE(run.Extract.ExtractDatabase());
        EXPECT_FALSE(run.Connection.Connected());
        EXPECT_EQ(run.Extract.Ran, (Lines{"Collations", "Functions", "Domains"})) << "no later phase runs";
        ASSERT_EQ(run.Errors.size(), 1u);
        EXPECT_NE(run.Errors[0].find(c.errorPart), std::string::npos) << run.Errors[0];
        ASSERT_EQ(run.Extract.MsgManager().ErrCount(), 1);
        EXPECT_EQ(run.Extract.MsgManager().Items(0)->Msg, run.Errors[0]);
        // The run never reports itself complete.
        EXPECT_NE(run.Progress.back(), "17/17");
    }
}

TEST(IBDBExtractTest, AnErrorAPhaseReportedAndWentOnFailsTheRun) {
    ExtractRun run;
    run.Extract.Action = [](const std::string& aPhase, TRecordingExtract& x) {
        // The error is only reported, with nothing thrown, so the phase returns normally and the
        // run goes on.
        if (aPhase == "Domains") x.DoErrorMessage("could not read domain D_X");
    };
    EXPECT_FALSE(run.Extract.ExtractDatabase()) << "what the phase did not read would look absent";
    ExpectEveryPhaseInDependencyOrder(run.Extract.Ran);  // the phase went on, and so did the run
    EXPECT_EQ(run.Errors, Lines{"could not read domain D_X"});
    EXPECT_EQ(run.Extract.MsgManager().ErrCount(), 1);
}

TEST(IBDBExtractTest, TheNamePrefixSurvivesTheClearingAndFiltersWhatIsRead) {
    ExtractRun run;
    // The prefix is set before the run; the driver clears the structure but must keep this setting
    // and filter by it.
    run.Structure.SetDb_prefix("ORD");
    ASSERT_TRUE(run.Extract.ExtractDatabase()) << run.Extract.MsgManager().ErrSummary();
    EXPECT_EQ(run.Structure.db_prefix(), "ORD");
    EXPECT_EQ(run.Tables(), (Lines{"ORDERS", "ORD_LINES"}));
}

TEST(IBDBExtractTest, AnAttachFailureEndsTheRunAsAnError) {
    // A unique path that does not exist on the local server, so attaching fails before any phase
    // starts.
    ExtractRun run("127.0.0.1:" + velmora::test::UniqueScratchPath("missing"));
    EXPECT_FALSE(run.Extract.ExtractDatabase());
    EXPECT_FALSE(run.ConnectionErrors.empty()) << "the connection reports its own failure";
    EXPECT_EQ(run.Extract.MsgManager().ErrCount(), 1) << "and the extractor records the run as failed";
    EXPECT_TRUE(run.Errors.empty()) << "without a second, misleading error: " << ::testing::PrintToString(run.Errors);
    EXPECT_TRUE(run.Extract.Ran.empty());
}

TEST(IBDBExtractTest, ForgetsADestroyedConnection) {
    // The extractor outlives the connection it is given.
    TIBDBExtract x;
    {
        TQORConnectionIBX connection;
        x.SetQORConnection(&connection);
        EXPECT_EQ(x.QORConnection(), &connection);
    }
    // Destroying the connection resets the extractor's reference to null.
    EXPECT_EQ(x.QORConnection(), nullptr);
}
