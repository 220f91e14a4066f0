// Extraction of a large schema against isql-fb -x of the same database, and the comparison and
// script of two such schemas that differ in every tenth object, at two sizes (a linear engine
// takes about twice as long for twice the objects).
//
// A schema of N tables has 15 columns in each table, 2N indices, N foreign keys (besides the N
// primary keys) and N/4 views. The target differs from the master in every tenth table (one
// column wider, one column missing), index, foreign key rule and view body.
//
// Usage: bench_extract_compare [N ...]   (default: 1000 2000). Needs isql-fb and the server.
#include "ScratchDatabase.h"
#include "qorConnectionIBX.h"
#include "qorDBComparer.h"
#include "qorDBStructure.h"
#include "qorIBDBExtract.h"
#include "qorIBSQLExec.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace qor;
using velmora::test::ScratchDatabase;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point aStart) { return std::chrono::duration<double>(Clock::now() - aStart).count(); }

bool Differs(int aNumber, bool aTarget) { return aTarget && aNumber % 10 == 0; }

// The schema script; aTarget gives the variant that differs in every tenth object.
std::string SchemaScript(int aTables, bool aTarget) {
    std::string sql = "set autoddl off;\n";
    auto commitEvery = [&sql](int i) {
        if (i % 100 == 99) sql += "commit;\n";
    };
    for (int i = 0; i < aTables; ++i) {
        const std::string t = "T" + std::to_string(i);
        sql += "create table " + t +
               " (ID integer not null primary key, C1 integer, C2 varchar(20), C3 varchar(" +
               (Differs(i, aTarget) ? "20" : "30") +
               "), C4 numeric(9,2), C5 date, C6 timestamp, C7 smallint default 0, C8 bigint, C9 varchar(40) "
               "not null, C10 char(10), C11 double precision, C12 blob sub_type text, C13 integer default 1 not "
               "null, C14 varchar(20) default 'x'" +
               (Differs(i, aTarget) ? std::string() : ", C15 date") + ");\n";
        commitEvery(i);
    }
    sql += "commit;\n";
    for (int i = 0; i < aTables; ++i) {
        const std::string t = "T" + std::to_string(i);
        sql += "create index IXA_" + std::to_string(i) + " on " + t + " (" + (Differs(i, aTarget) ? "C4" : "C5") + ");\n";
        sql += "create descending index IXB_" + std::to_string(i) + " on " + t + " (C2, C3);\n";
        sql += "alter table " + t + " add constraint FK_" + std::to_string(i) + " foreign key (C1) references T" +
               std::to_string((i + 1) % aTables) + " (ID)" +
               (Differs(i + 5, aTarget) ? "" : " on delete set null") + ";\n";
        commitEvery(i);
    }
    sql += "commit;\n";
    for (int i = 0; i < aTables / 4; ++i) {
        sql += "create view V" + std::to_string(i) + " as select ID, C1, C2, C9 from T" + std::to_string(i) +
               " where C1 > " + (Differs(i, aTarget) ? "1" : "0") + ";\n";
        commitEvery(i);
    }
    sql += "commit;\n";
    return sql;
}

int Shell(const std::string& aCommand) {
    const int status = std::system(aCommand.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a script with isql-fb; the credentials come from the environment.
bool RunIsql(const ScratchDatabase& aDb, const std::string& aScript) {
    // Without a disk flush after every page write the schema is built many times faster.
    if (Shell("gfix -write async " + aDb.ConnectionString()) != 0) return false;
    const std::string file = velmora::test::UniqueScratchPath("bench-schema") + ".sql";
    std::ofstream(file) << aScript;
    const int exit = Shell("isql-fb -q -b -i " + file + " " + aDb.ConnectionString() + " >/dev/null");
    std::filesystem::remove(file);
    return exit == 0;
}

// One database read by the engine.
struct TSide {
    explicit TSide(const ScratchDatabase& aDb) {
        Attachment.DatabaseName = aDb.ConnectionString();
        Attachment.SetParamValue("user_name", velmora::test::TestCredentials().user);
        Attachment.SetParamValue("password", velmora::test::TestCredentials().password);
        Connection.SetDatabase(&Attachment);
        Structure.IBServerOptions()->SQLServerVersion = st_Firebird_30;
        Extract.ShowFullLog = false;
        Extract.SetQORConnection(&Connection);
        Extract.SetDBStructure(&Structure);
        Extract.OnErrorMessage = [](TObject*, const std::string& t) { std::fprintf(stderr, "error: %s\n", t.c_str()); };
        if (std::getenv("BENCH_PHASES"))
            Extract.OnProgressUpdateEx = [this](TObject*, bool aDetailed, const std::string& aText, int, int) {
                if (aDetailed) return;
                std::fprintf(stderr, "  %-16s %.3f s\n", aText.c_str(), Seconds(fPhaseStart));
                fPhaseStart = Clock::now();
            };
    }
    Clock::time_point fPhaseStart = Clock::now();
    TIBDatabase Attachment;
    TQORConnectionIBX Connection;
    TDBStructure Structure;
    TIBDBExtract Extract;
};

struct TResult {
    int Tables = 0;
    double Engine = 0, Isql = 0, Compare = 0, CompareOnly = 0;
    int Objects = 0, Statements = 0;
};

TResult Measure(int aTables) {
    TResult r;
    r.Tables = aTables;
    ScratchDatabase master, target;
    auto start = Clock::now();
    if (!RunIsql(master, SchemaScript(aTables, false)) || !RunIsql(target, SchemaScript(aTables, true))) {
        std::fprintf(stderr, "the schema could not be built\n");
        std::exit(2);
    }
    std::printf("N=%d: both schemas built in %.1f s\n", aTables, Seconds(start));

    TSide m(master), t(target);
    // Best of two runs each, alternating, so that both read a warm server cache.
    r.Engine = r.Isql = 1e9;
    for (int run = 0; run < 2; ++run) {
        start = Clock::now();
        if (!m.Extract.ExtractDatabase()) std::exit(2);
        r.Engine = std::min(r.Engine, Seconds(start));
        start = Clock::now();
        if (Shell("isql-fb -x " + master.ConnectionString() + " >/dev/null") != 0) std::exit(2);
        r.Isql = std::min(r.Isql, Seconds(start));
    }
    if (!t.Extract.ExtractDatabase()) std::exit(2);
    for (TObjList* list : m.Structure.Metadata()->AllLists()) r.Objects += list->Count();

    TIBSQLExec exec;
    TDBComparer comparer;
    comparer.SetDBStructureMaster(&m.Structure);
    comparer.SetDBStructureTarget(&t.Structure);
    comparer.SetSQLExec(&exec);
    comparer.IBCompareOptions().GenerateCOMMIT = true;
    comparer.IBCompareOptions().AllowDataTypeConversion = true;
    start = Clock::now();
    comparer.CompareDatabases();
    r.CompareOnly = Seconds(start);
    std::vector<std::string> script;
    exec.GetScript(script, true);
    r.Compare = Seconds(start);
    r.Statements = exec.StatementsCount();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto& c = velmora::test::TestCredentials(); true) {
        ::setenv("ISC_USER", c.user.c_str(), 1);
        ::setenv("ISC_PASSWORD", c.password.c_str(), 1);
    }
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 2000};

    std::vector<TResult> results;
    for (int n : sizes) {
        const TResult r = Measure(n);
        results.push_back(r);
        std::printf("N=%d tables (%d objects read, %d statements in the script)\n", n, r.Objects, r.Statements);
        std::printf("  engine extraction %.2f s, isql-fb -x %.2f s: engine / isql = %.2f (target <= 1)\n", r.Engine,
                    r.Isql, r.Engine / r.Isql);
        std::printf("  compare + script %.3f s (compare %.3f s): / extraction = %.3f (target < 0.10)\n", r.Compare,
                    r.CompareOnly, r.Compare / r.Engine);
    }
    for (std::size_t i = 1; i < results.size(); ++i) {
        const TResult& a = results[i - 1];
        const TResult& b = results[i];
        const double size = static_cast<double>(b.Tables) / a.Tables;
        std::printf("N %d -> %d (x%.1f): extraction x%.2f, compare x%.2f, compare + script x%.2f (linear: x%.1f)\n",
                    a.Tables, b.Tables, size, b.Engine / a.Engine, b.CompareOnly / a.CompareOnly, b.Compare / a.Compare,
                    size);
    }
    return 0;
}
