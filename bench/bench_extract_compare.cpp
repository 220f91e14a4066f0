// Extraction of a large schema against isql-fb -x of the same database, and the comparison and
// script of two such schemas that differ in every tenth object, at two sizes (a linear engine
// takes about twice as long for twice the objects).
//
// A schema of N tables has 15 columns in each table, 2N indices, N foreign keys (besides the N
// primary keys) and N/4 views; N procedures, 2N triggers and N/2 generators calling and using each
// other. The target differs from the master in every tenth table (one column wider, one column
// missing), index, foreign key rule, view body, procedure body and trigger body. The engine's
// extraction includes reading what every body uses.
//
// Usage: bench_extract_compare [N ...]   (default: 1000 2000). Needs isql-fb and the server.
#include "BenchSchema.h"
#include "qorDBComparer.h"
#include "qorIBSQLExec.h"

#include <memory>
#include <string>
#include <vector>

using namespace bench;

namespace {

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
