// Many targets in one run: the targets list, the files named after each target, the summary and
// its exit status, and real runs over twenty customer databases of three older releases.
#include "DbCompareOptions.h"
#include "DbCompareRows.h"
#include "DbCompareTestKit.h"
#include "TargetList.h"
#include "TargetSummary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <regex>

using namespace dbcompare;
using namespace dbcompare::testkit;
using velmora::test::ScratchDatabase;
using velmora::test::UniqueScratchPath;
using velmora::test::WitnessOf;

namespace fs = std::filesystem;

// Each case runs ParseArguments. An empty error means the arguments are accepted, and only then
// are Master, Targets, Target, Many and Jobs compared. Jobs 0 and Many false are the expected
// values when the options are not given.
TEST(DbCompareManyTargets, SeveralTargetsAreReadWithTheirRules) {
    const std::string list = UniqueScratchPath("targets-list");
    // The list mixes CRLF and LF endings, indentation, a blank line and two # lines, one of them
    // indented. The accepted cases show that only "host:/a.fdb" and "b.sql" survive, trimmed, and
    // that they follow any targets named on the command line.
    std::ofstream(list) << "# customers of the north\r\n  host:/a.fdb  \r\n\n   # retired: host:/old.fdb\nb.sql\n";
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
        std::vector<std::string> targets = {};
        bool many = false;
        int jobs = 0;
    } const cases[] = {
        {{"m", "t"}, "", {"t"}, false},
        {{"--out", "d", "m", "t"}, "", {"t"}, true},
        {{"--out=d", "-j", "3", "m", "t1", "t2"}, "", {"t1", "t2"}, true, 3},
        {{"--out", "d", "--targets", list, "m", "t"}, "", {"t", "host:/a.fdb", "b.sql"}, true},
        {{"--out", "d", "--targets", list, "m"}, "", {"host:/a.fdb", "b.sql"}, true},
        {{"--out", "d", "--json", "m", "t1", "t2"}, "", {"t1", "t2"}, true},
        {{"m", "t", "x"}, "several targets write their scripts and logs to a folder: name it with --out DIR"},
        {{"--out", "d", "-o", "s.sql", "m", "t1", "t2"}, "-o names one script: with several targets each script goes to --out DIR"},
        {{"--out", "d", "--jobs", "0", "m", "t1"}, "option --jobs needs a number of target runs at a time (1 or more)"},
        {{"--out", "d", "--jobs", "2x", "m", "t1"}, "option --jobs needs a number of target runs at a time (1 or more)"},
        {{"--out", "d", "--targets", list + ".missing", "m"}, "the targets file " + list + ".missing cannot be read"},
        {{"--out", "d", "--execute", "m", "db:/t.fdb", "release.sql"},
         "a script TARGET cannot be updated: --execute needs a database (release.sql)"},
        {{"--out", "d", "--run-script", "s.sql", "t"},
         "--run-script runs one saved script against one TARGET: it takes no --targets, --out or --jobs"},
        {{"--json", "m", "t"}, "--json goes with --plan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        TDbCompareOptions o;
        std::string error;
        const bool ok = ParseArguments(c.args, o, error);
        EXPECT_EQ(error, c.error);
        // Refused cases stop here: their targets vector is empty, and the front() call below needs
        // at least one element.
        if (!ok) continue;
        EXPECT_EQ(o.Master, "m");
        EXPECT_EQ(o.Targets, c.targets);
        // Target holds the first entry of Targets, in both the single-target and the many-target
        // form.
        EXPECT_EQ(o.Target, c.targets.front());
        EXPECT_EQ(o.Many, c.many);
        EXPECT_EQ(o.Jobs, c.jobs);
    }
    fs::remove(list);
}

// A target's files stay in the --out folder whatever the target says, and two targets never
// share a file; spellings of one database have one key.
TEST(DbCompareManyTargets, FileNamesAreSafeAndDatabasesAreKnownByEverySpelling) {
    // Pairs each target with its expected file name. Separators, spaces, tabs and backslashes
    // become "_", a ":/" pair gives a single "_", a name made only of dots or slashes becomes
    // "target", and non-Latin letters stay. "../../etc/passwd" loses every "/", so its file cannot
    // leave --out.
    const std::pair<const char*, const char*> names[] = {
        {"127.0.0.1:/srv/db/shop.fdb", "127.0.0.1_srv_db_shop.fdb"},
        {"host/3051:../../etc/passwd", "host_3051_.._.._etc_passwd"},
        {"..", "target"},
        {"/", "target"},
        {"a b\\c\t:d", "a_b_c_d"},
        {"София:/клиенти/база.fdb", "София_клиенти_база.fdb"},
    };
    for (const auto& [target, name] : names) {
        EXPECT_EQ(SafeFileName(target), name) << target;
        EXPECT_EQ(SafeFileName(target).find('/'), std::string::npos);
    }
    // Sixty ASCII bytes followed by twenty-five two-byte Cyrillic letters make 110 bytes. Once cut
    // to at most 100, an even size shows the cut fell between letters: 60 + 40 bytes is twenty
    // whole letters, whereas 99 bytes would split one.
    const std::string longName = SafeFileName(std::string(60, 'x') + "ъъъъъъъъъъъъъъъъъъъъъъъъъ");
    EXPECT_LE(longName.size(), 100u);
    EXPECT_EQ(longName.size() % 2, 0u) << "no character cut in half";
    // Clashes are found ignoring case. "h_a_Shop.fdb" keeps its name, "h:/a/shop.fdb" differs only
    // in case and gets "-2", and "h_a/shop.fdb", which maps to the same name, gets "-3", in list
    // order.
    EXPECT_EQ(TargetFileNames({"h:/a/Shop.fdb", "h:/a/shop.fdb", "h_a/shop.fdb", "x:/y"}),
              (std::vector<std::string>{"h_a_Shop.fdb", "h_a_shop.fdb-2", "h_a_shop.fdb-3", "x_y"}));

    // Uses a real scratch directory, so the local spellings below name a path that exists.
    const std::string dir = velmora::test::ScratchDirectory();
    // Lists spellings that must share a key: the loopback address, localhost in any case or no
    // host at all, a port written out, doubled slashes, and "." or ".." in the path. For
    // db.example, the default port 3050 and the service name gds_db also match.
    const std::vector<std::vector<std::string>> same = {
        {"127.0.0.1:" + dir + "/a.fdb", "localhost:" + dir + "/../" + fs::path(dir).filename().string() + "/a.fdb",
         "127.0.0.1/3050:" + dir + "//a.fdb", dir + "/a.fdb", "LOCALHOST/3061:" + dir + "/./a.fdb"},
        {"db.example:/srv/a.fdb", "DB.example/3050:/srv/x/../a.fdb", "db.example/gds_db:/srv/a.fdb"},
    };
    for (const auto& spellings : same)
        for (const std::string& s : spellings) EXPECT_EQ(DatabaseKey(s), DatabaseKey(spellings.front())) << s;
    // Lists pairs that must stay apart: another file, a port other than 3050 on a remote host, and
    // another host.
    const std::pair<std::string, std::string> different[] = {
        {"127.0.0.1:" + dir + "/a.fdb", "127.0.0.1:" + dir + "/b.fdb"},
        {"db.example:/srv/a.fdb", "db.example/3051:/srv/a.fdb"},
        {"db.example:/srv/a.fdb", "other:/srv/a.fdb"},
    };
    for (const auto& [a, b] : different) EXPECT_NE(DatabaseKey(a), DatabaseKey(b)) << a << " " << b;
    // An alias is known by the file the server opened for it.
    EXPECT_EQ(DatabaseKey("127.0.0.1:employee", dir + "/a.fdb"), DatabaseKey(dir + "/a.fdb"));
    // Given the file the server opened as a second argument, an alias counts as that file on its
    // host. "shop" opened as /srv/a.fdb on db.example equals db.example:/srv/a.fdb, but not the
    // same path on another host.
    EXPECT_EQ(DatabaseKey("db.example/3050:shop", "/srv/a.fdb"), DatabaseKey("db.example:/srv/a.fdb"));
    EXPECT_NE(DatabaseKey("db.example:shop", "/srv/a.fdb"), DatabaseKey("other:/srv/a.fdb"));
}

namespace {

TTargetResult Result(const std::string& aTarget, TTargetState aState, int aStatements = 0, const std::string& aDetail = "",
                     const std::vector<std::string>& aDataLoss = {}) {
    // The file field comes from SafeFileName, so it matches the "file" value the JSON check
    // expects. The braces follow the field order target, file, state, statements, detail, data
    // loss.
    return {aTarget, SafeFileName(aTarget), aState, aStatements, aDetail, aDataLoss};
}

}  // namespace

TEST(DbCompareManyTargets, TheSummarySaysWhatBecameOfEachTargetAndExitsWithTheWorst) {
    using S = TTargetState;
    std::vector<TTargetResult> results = {
        Result("h:/a.fdb", S::Matched),
        Result("h:/b.fdb", S::Updated, 12),
        Result("h:/c.fdb", S::Refused, 3, "", {"ALTER TABLE T DROP B: column dropped while its table holds rows (T: 2 rows)"}),
        Result("h:/\"q\"\\d.fdb", S::NoAttach, 0, "I/O error during \"open\" operation\nfile missing"),
        Result("localhost:/a.fdb", S::SameDatabase, 0, "h:/a.fdb"),
        Result("h:/e.fdb", S::NotTouched),
    };
    // The result column starts after the longest target plus two spaces. "localhost:/a.fdb" has 16
    // characters, so results begin at column 18 and "h:/a.fdb" gets ten spaces. A detail's newline
    // turns into "; ", data-loss statements follow indented four spaces, and the totals list the
    // states in their own order, not the targets' order.
    EXPECT_EQ(SummaryText(results),
              "TARGET            RESULT\n"
              "h:/a.fdb          matched\n"
              "h:/b.fdb          updated and matched: 12 statement(s)\n"
              "h:/c.fdb          refused by the data-loss gate: 1 statement(s) would lose stored data\n"
              "    ALTER TABLE T DROP B: column dropped while its table holds rows (T: 2 rows)\n"
              "h:/\"q\"\\d.fdb      could not attach: I/O error during \"open\" operation; file missing\n"
              "localhost:/a.fdb  same database: as h:/a.fdb\n"
              "h:/e.fdb          not touched\n"
              "6 target(s): 1 not touched, 1 matched, 1 updated and matched, 1 refused by the data-loss gate, "
              "1 could not attach, 1 same database\n");
    const std::string json = SummaryJson(results);
    // The top-level exitStatus is 2 even though one target has 3: the worst result is chosen by
    // rank, not by the largest number, as the table below shows.
    EXPECT_NE(json.find("\"exitStatus\": 2,"), std::string::npos) << json;
    // Quotes and backslashes in the target are escaped, and the detail keeps the "; " join used by
    // the text summary.
    EXPECT_NE(json.find("{\"target\": \"h:/\\\"q\\\"\\\\d.fdb\", \"file\": \"h_q_d.fdb\", \"result\": \"could not attach\", "
                        "\"exitStatus\": 2, \"statements\": 0, \"detail\": \"I/O error during \\\"open\\\" operation; file missing\", "
                        "\"dataLoss\": []}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"result\": \"refused by the data-loss gate\", \"exitStatus\": 3, \"statements\": 3, \"detail\": \"\", "
                        "\"dataLoss\": [\"ALTER TABLE T DROP B: column dropped while its table holds rows (T: 2 rows)\"]"),
              std::string::npos)
        << json;

    // The worst: an error over a refusal over differences over matching.
    const std::pair<std::vector<S>, int> worst[] = {
        {{S::Matched, S::Updated, S::SameDatabase}, 0},
        {{S::Matched, S::Differs}, 1},
        {{S::Differs, S::Refused, S::Matched}, 3},
        {{S::Refused, S::Failed, S::Differs}, 2},
        {{S::Matched, S::NotTouched}, 2},
        {{S::Interrupted}, 2},
        {{S::NoAttach, S::Matched}, 2},
    };
    // Each row builds one result per listed state and checks WorstExit. Matched, updated or same
    // database gives 0, differences give 1, a refusal gives 3, and Failed, NotTouched, Interrupted
    // or NoAttach give 2, which outranks 3.
    for (const auto& [states, exit] : worst) {
        std::vector<TTargetResult> r;
        for (S state : states) r.push_back(Result("t", state));
        EXPECT_EQ(WorstExit(r), exit);
    }
}

namespace {

// The release the targets are brought to, and three older ones, each a script of statements.
const std::string kMaster = std::string(SOURCE_DIR) + "/app/sample/new-release.sql";
// The three older releases share this script. For each one, its kReleaseChanges entry is appended;
// the empty first entry leaves the release as shipped.
const std::string kOldest = std::string(SOURCE_DIR) + "/app/sample/old-release.sql";
const char* const kReleaseChanges[] = {
    "",  // the previous release as it shipped
    "ALTER TABLE CUSTOMERS ADD EMAIL VARCHAR(120);\nCREATE INDEX IDX_CUSTOMERS_NAME ON CUSTOMERS (NAME);\n",
    "DROP VIEW V_CUSTOMER_TOTALS;\nALTER TABLE TYPEOFTRANSACTION ADD CODE VARCHAR(10);\nCREATE TABLE OLD_SCRATCH (ID INTEGER);\n",
};

void LoadScript(const ScratchDatabase& aDb, const std::string& aScript) {
    std::string output;
    // isql's output is kept for the failure message. A failing ASSERT here ends only this helper,
    // not the calling test.
    ASSERT_TRUE(velmora::test::RunIsqlScript(aDb, aScript, "UTF8", output)) << output;
}

// Twenty targets made from the three older releases in turn, each with the customer's rows.
struct Targets {
    // Loads the master from the new release, then loads target i from release i % 3, so twenty
    // targets split seven, seven and six across the three releases. The list starts with a comment
    // line and puts a blank line after each entry, which the list reader has to skip. Out is only
    // a path at this point.
    explicit Targets(int aCount) {
        LoadScript(Master, kMaster);
        for (int r = 0; r < 3; ++r) {
            Releases.push_back(UniqueScratchPath("release") + ".sql");
            std::ofstream(Releases.back()) << ReadFile(kOldest) << kReleaseChanges[r] << "COMMIT;\n";
        }
        for (int i = 0; i < aCount; ++i) {
            Dbs.push_back(std::make_unique<ScratchDatabase>());
            LoadScript(*Dbs.back(), Releases[i % 3]);
        }
        List = UniqueScratchPath("targets");
        std::ofstream list(List);
        list << "# the customers' databases\n";
        for (const auto& db : Dbs) list << db->ConnectionString() << "\n\n";
        Out = UniqueScratchPath("out");
    }
    ~Targets() {
        // Only files are removed here; each ScratchDatabase goes with its unique_ptr in Dbs.
        for (const std::string& r : Releases) fs::remove(r);
        fs::remove(List);
        fs::remove_all(Out);
    }
    static Lines CustomersRows(const ScratchDatabase& aDb) {
        // Returns the customers, then the invoices, of a database, each ordered by id, in one list
        // that is compared before and after a run.
        Lines rows = Rows(aDb.ConnectionString(), "select id, name, city from customers order by id");
        const Lines invoices = Rows(aDb.ConnectionString(), "select id, customer_id, issued, amount from invoices order by id");
        rows.insert(rows.end(), invoices.begin(), invoices.end());
        return rows;
    }
    // isql -x also lists what the server grants across databases (GRANT CREATE DATABASE), which
    // other sessions may change meanwhile: the master's witness is taken beside each target's.
    std::string MasterWitness() const { return WitnessOf(Master.ConnectionString()); }
    // The summary line of a target: its connection string padded, then the result.
    static std::regex Line(const std::string& aTarget, const std::string& aResult) {
        return std::regex("(^|\n)" + std::regex_replace(aTarget, std::regex(R"([.^$|()\[\]{}*+?\\/])"), R"(\$&)") + " +" +
                          aResult + "\n");
    }

    ScratchDatabase Master;
    std::vector<std::string> Releases;
    // The databases are held by pointer, so a reference to one, as the tests take, stays valid
    // however the vector grows.
    std::vector<std::unique_ptr<ScratchDatabase>> Dbs;
    // List is the targets file; Out is the --out folder, which the destructor removes with
    // everything in it.
    std::string List, Out;
};

}  // namespace

// One run brings twenty databases of three releases to the master with their rows; a second
// spelling of one of them is run once; a run after it finds all matching.
TEST(DbCompareManyTargets, TwentyTargetsOfThreeReleasesReachTheMasterInOneRun) {
    Targets t(20);
    // The release changes add no rows, so every target starts with the rows of the oldest script,
    // and Dbs[0]'s rows stand for all of them.
    const Lines rows = Targets::CustomersRows(*t.Dbs[0]);
    // Names Dbs[5] a second way, as "localhost:" plus its folder, "/./" and its file. Appended as
    // a 21st entry, it must be recognised as the same database and not updated a second time.
    const std::string twin = "localhost:" + fs::path(t.Dbs[5]->Path()).parent_path().string() + "/./" +
                             fs::path(t.Dbs[5]->Path()).filename().string();
    std::ofstream(t.List, std::ios::app) << twin << "\n";

    const ToolResult r = RunTool("--execute --jobs 2 --out " + t.Out + " --targets " + t.List + " " +
                                 t.Master.ConnectionString());
    EXPECT_EQ(r.Exit, 0) << r.Out << r.Err;
    // Counts 21 entries: twenty databases updated, and the twin reported as the same database.
    EXPECT_NE(r.Out.find("21 target(s): 20 updated and matched, 1 same database\n"), std::string::npos) << r.Out;
    EXPECT_TRUE(std::regex_search(r.Out, Targets::Line(twin, "same database: as " + t.Dbs[5]->ConnectionString())))
        << r.Out;
    for (const auto& db : t.Dbs) {
        SCOPED_TRACE(db->ConnectionString());
        EXPECT_TRUE(std::regex_search(r.Out, Targets::Line(db->ConnectionString(), R"(updated and matched: \d+ statement\(s\))")));
        EXPECT_EQ(WitnessOf(db->ConnectionString()), t.MasterWitness());
        EXPECT_EQ(Targets::CustomersRows(*db), rows) << "the customer's rows are kept";
        const std::string name = SafeFileName(db->ConnectionString());
        // Each target writes its SafeFileName plus .sql and plus .log into --out.
        EXPECT_NE(ReadFile(t.Out + "/" + name + ".sql").find("ALTER TABLE"), std::string::npos);
        EXPECT_NE(ReadFile(t.Out + "/" + name + ".log").find("Updating target database..."), std::string::npos);
    }
    EXPECT_EQ(Count(r.Err, "dbcompare: ["), 20u) << r.Err;

    const ToolResult again = RunTool("--execute --json --jobs 2 --out " + t.Out + " --targets " + t.List + " " +
                                     t.Master.ConnectionString());
    EXPECT_EQ(again.Exit, 0) << again.Out << again.Err;
    // After the update, every database matches with no statements. The rfind at position 0 checks
    // that the output starts with the JSON object and its exitStatus of 0.
    EXPECT_EQ(Count(again.Out, "\"result\": \"matched\", \"exitStatus\": 0, \"statements\": 0"), 20u) << again.Out;
    EXPECT_EQ(again.Out.rfind("{\n  \"exitStatus\": 0,\n  \"targets\": [", 0), 0u) << again.Out;
}

// A target that cannot be attached and one whose update would drop a column with rows do not
// keep the others from the master; the summary and the exit status name both.
TEST(DbCompareManyTargets, AMissingTargetAndARefusedOneLeaveTheOthersConverged) {
    Targets t(20);
    const ScratchDatabase& missing = *t.Dbs[4];
    const ScratchDatabase& refused = *t.Dbs[7];
    // Deleting the file makes the attachment fail; the ASSERT stops the test if nothing was
    // removed.
    ASSERT_TRUE(fs::remove(missing.Path()));
    // Adds a column the master lacks and fills it on every row, so the update would drop stored
    // data. The three customer rows give the "CUSTOMERS: 3 rows" in the expected gate line.
    refused.Execute("ALTER TABLE CUSTOMERS ADD OLD_NOTE VARCHAR(20)");
    refused.Execute("UPDATE CUSTOMERS SET OLD_NOTE = 'keep me'");
    // Takes the witness before the run, so the refused target can be shown untouched afterwards.
    const std::string refusedBefore = WitnessOf(refused.ConnectionString());

    const ToolResult r = RunTool("--execute --jobs 2 --out " + t.Out + " --targets " + t.List + " " +
                                 t.Master.ConnectionString());
    // Exit 2: the target that could not attach ranks above the refusal's 3.
    EXPECT_EQ(r.Exit, 2) << r.Out << r.Err;
    EXPECT_NE(r.Out.find("20 target(s): 18 updated and matched, 1 refused by the data-loss gate, 1 could not attach\n"),
              std::string::npos)
        << r.Out;
    // The attach failure's message must name the missing file.
    EXPECT_TRUE(std::regex_search(r.Out, Targets::Line(missing.ConnectionString(), "could not attach: .*" +
                                                                                    fs::path(missing.Path()).filename().string() + ".*")))
        << r.Out;
    EXPECT_NE(r.Out.find("\n    ALTER TABLE CUSTOMERS DROP OLD_NOTE: column dropped while its table holds rows (CUSTOMERS: 3 rows)\n"),
              std::string::npos)
        << r.Out;
    EXPECT_TRUE(std::regex_search(r.Out, Targets::Line(refused.ConnectionString(),
                                                       "refused by the data-loss gate: 1 statement\\(s\\) would lose stored data")))
        << r.Out;
    EXPECT_EQ(WitnessOf(refused.ConnectionString()), refusedBefore) << "nothing executed on the refused target";
    for (std::size_t i = 0; i < t.Dbs.size(); ++i) {
        // Skips the two broken targets; every other target must match the master.
        if (i == 4 || i == 7) continue;
        EXPECT_EQ(WitnessOf(t.Dbs[i]->ConnectionString()), t.MasterWitness()) << t.Dbs[i]->ConnectionString();
    }
}

// Killed at three points and interrupted once, a run started again brings every target to the
// master with its rows, and its summary says which targets still needed work.
TEST(DbCompareManyTargets, AnInterruptedRunStartedAgainConverges) {
    // A fresh seed each run; the trace names the signal and the delay so a failing timing can be
    // retried.
    std::random_device seed;
    std::mt19937 random(seed());
    const char* const signals[] = {"KILL", "KILL", "KILL", "INT"};
    for (const char* signal : signals) {
        Targets t(6);
            const Lines rows = Targets::CustomersRows(*t.Dbs[0]);
        const int delayMs = std::uniform_int_distribution<int>(200, 4000)(random);
        SCOPED_TRACE(std::string(signal) + " after " + std::to_string(delayMs) + " ms");
        const std::string args = "--execute --jobs 2 --out " + t.Out + " --targets " + t.List + " " + t.Master.ConnectionString();
        // The second argument is a shell snippet. It sleeps for the delay in seconds, so 1250 ms
        // becomes "sleep 1.250000", then sends the signal to $pid. If the run has already ended,
        // kill's complaint goes to /dev/null.
        const ToolResult first =
            RunTool(args, "sleep " + std::to_string(delayMs / 1000.0) + "; kill -" + signal + " $pid 2>/dev/null");
        // An INT that arrives after the run has ended leaves exit 0, and nothing more is checked.
        // Otherwise the run must exit 2, say that no further target is started, and still write
        // the summary.
        if (std::string(signal) == "INT" && first.Exit != 0) {
            EXPECT_EQ(first.Exit, 2) << first.Out << first.Err;
            EXPECT_NE(first.Err.find("dbcompare: interrupted: no further target is started"), std::string::npos) << first.Err;
            EXPECT_NE(first.Out.find("6 target(s): "), std::string::npos) << "the summary is written: " << first.Out;
        }
        // The restart gets no signal and must finish with every target matched or updated and
        // matched, in any split.
        const ToolResult second = RunTool(args);
        EXPECT_EQ(second.Exit, 0) << second.Out << second.Err;
        // The regex admits "6 matched", "6 updated and matched", or both counts joined by ", ",
        // and nothing else before the newline.
        EXPECT_TRUE(std::regex_search(second.Out, std::regex(R"(6 target\(s\): (\d+ matched(, )?)?(\d+ updated and matched)?\n)")))
            << second.Out;
        for (const auto& db : t.Dbs) {
            EXPECT_EQ(WitnessOf(db->ConnectionString()), t.MasterWitness()) << db->ConnectionString();
            EXPECT_EQ(Targets::CustomersRows(*db), rows) << db->ConnectionString();
        }
    }
}

namespace {

// The number the server gave the latest attachment to aDb: while the database stays open it
// grows by one with every attachment made to it, so two readings tell how many were made between.
long long AttachmentNumber(const ScratchDatabase& aDb) {
    // Reads current_connection from the first row returned; at(0) throws if no row comes back.
    return std::stoll(Rows(aDb.ConnectionString(), "select current_connection from rdb$database").at(0));
}

}  // namespace

// The master is read once for all targets: a run over five targets attaches to it as often as a
// run over one, and each target's script (with its rows' statements under --data) is, byte for
// byte, the one a run of that target alone writes; so with a master kept as a script.
TEST(DbCompareManyTargets, TheMasterIsReadOnceAndEveryScriptIsThatOfItsTargetAlone) {
    Targets t(5);
    // Removes one TYPEOFTRANSACTION row from Dbs[2] only, so that target's table rows differ from
    // the master's under --data.
    t.Dbs[2]->Execute("DELETE FROM TYPEOFTRANSACTION WHERE ID = 2");
    // Kept open, the master counts its attachments one by one (a database opened again counts
    // the server's own attachments to it as well).
    const velmora::test::AttachedStatement keepOpen(t.Master.ConnectionString());
    const std::string single = UniqueScratchPath("single") + ".sql";
    struct Case {
        std::string Master, Options;
        bool CountAttachments;
    } const cases[] = {
        {t.Master.ConnectionString(), "", true},
        {t.Master.ConnectionString(), "--data TYPEOFTRANSACTION ", false},
        {kMaster, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Master + " " + c.Options);
        // Without --execute these runs only write scripts into --out; exit 1 means differences
        // remain.
        const std::string many = "--jobs 3 " + c.Options + "--out " + t.Out + " ";
        std::ofstream(t.List, std::ios::trunc) << t.Dbs[0]->ConnectionString() << "\n";
        long long before = AttachmentNumber(t.Master);
        const ToolResult one = RunTool(many + "--targets " + t.List + " " + c.Master);
        // Each difference also counts the attachment that takes the second reading, equally for
        // one target and for five; readings of 40 and 43 give 3.
        const long long forOne = AttachmentNumber(t.Master) - before;
        EXPECT_EQ(one.Exit, 1) << one.Out << one.Err;

        std::ofstream list(t.List, std::ios::trunc);
        for (const auto& db : t.Dbs) list << db->ConnectionString() << "\n";
        list.close();
        before = AttachmentNumber(t.Master);
        const ToolResult all = RunTool(many + "--targets " + t.List + " " + c.Master);
        const long long forAll = AttachmentNumber(t.Master) - before;
        EXPECT_EQ(all.Exit, 1) << all.Out << all.Err;
        EXPECT_NE(all.Out.find("5 target(s): 5 differences left\n"), std::string::npos) << all.Out;
        // Attachments are compared only for the live master without --data.
        if (c.CountAttachments) {
            EXPECT_EQ(forAll, forOne) << "the master is attached for five targets as for one";
        }

        for (const auto& db : t.Dbs) {
            SCOPED_TRACE(db->ConnectionString());
            // Runs each target alone, writing to one shared script file that is read back before
            // the next run overwrites it.
            const ToolResult alone = RunTool(c.Options + "-o " + single + " " + c.Master + " " + db->ConnectionString());
            EXPECT_EQ(alone.Exit, 0) << alone.Out << alone.Err;
            const std::string script = ReadFile(single);
            EXPECT_NE(script.find("ALTER TABLE"), std::string::npos);
            if (!c.Options.empty()) {
                EXPECT_NE(script.find("INSERT INTO"), std::string::npos);
            }
            // This script must equal, byte for byte, the file the five-target run wrote for this
            // target.
            EXPECT_EQ(ReadFile(t.Out + "/" + SafeFileName(db->ConnectionString()) + ".sql"), script);
        }
    }
    fs::remove(single);
}
