// `dbcompare --check DB DB` (two extractions and the comparison) against one `isql-fb -x DB`
// (Firebird's own tool reading the database once), on two schemas:
//  - relations: N tables of 15 columns, 2N indices, N foreign keys and N/4 views (default N=2000);
//  - code: M tables as above, M PSQL functions, M procedures, 2M triggers, M/4 views and M/2
//    generators, bodies of some ten to twenty lines calling and using each other (default M=500).
// Each run times the commands in turn (isql, then every dbcompare given) as whole processes, so
// that the ratio of a pair is taken under the same load; it prints the median and the range of
// the ratios and of the times, the CPU time and the peak memory (resident set) of each program.
// The machine may be shared: compare medians, and read a wide range as noise.
//
// Usage: bench_check_vs_isql [--relations N] [--code M] [--runs K] [--restored] [DBCOMPARE ...]
//   --restored: each schema is backed up and restored before it is read, as a customer's is.
//   DBCOMPARE: dbcompare programs to time (default: the one built beside this benchmark); give
//   two to compare builds on the same databases. A size of 0 leaves that schema out.
// Needs isql-fb and the server; the credentials come from the environment or SYSDBA.password.
#include "BenchSchema.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

using namespace bench;

namespace {

struct TRun {
    double Wall = 0;
    double Cpu = 0;
    long PeakKb = 0;
    int Exit = -1;
};

// Runs a program with its output thrown away; wall time, CPU time and peak memory of the child.
TRun RunProgram(const std::vector<std::string>& aArgs) {
    std::vector<char*> argv;
    for (const std::string& a : aArgs) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    TRun run;
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(2);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.Wall = Seconds(start);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    run.Cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.PeakKb = usage.ru_maxrss;
    run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct TSpread {
    double Median = 0, Min = 0, Max = 0;
};

TSpread Spread(std::vector<double> aValues) {
    std::sort(aValues.begin(), aValues.end());
    const std::size_t n = aValues.size();
    const double median = n % 2 ? aValues[n / 2] : (aValues[n / 2 - 1] + aValues[n / 2]) / 2;
    return {median, aValues.front(), aValues.back()};
}

// Backs the database up and restores it in its place: a restored database has the index
// statistics of a customer's, and the server may choose other plans for it than for a database
// just built.
bool Restore(const ScratchDatabase& aDb) {
    const std::string backup = velmora::test::UniqueScratchPath("bench-restore") + ".fbk";
    const bool done = Shell("gbak -b " + aDb.ConnectionString() + " " + backup) == 0 &&
                      Shell("gbak -rep " + backup + " " + aDb.ConnectionString()) == 0;
    std::filesystem::remove(backup);
    return done;
}

void Measure(const char* aName, const std::string& aScript, const std::vector<std::string>& aPrograms, int aRuns,
             bool aRestored) {
    ScratchDatabase db;
    const auto start = Clock::now();
    if (!RunIsql(db, aScript) || (aRestored && !Restore(db))) {
        std::fprintf(stderr, "the %s schema could not be built\n", aName);
        std::exit(2);
    }
    std::printf("%s schema built%s in %.1f s\n", aName, aRestored ? ", backed up and restored," : "", Seconds(start));
    const std::string database = db.ConnectionString();

    std::vector<TRun> isql;
    std::vector<std::vector<TRun>> checks(aPrograms.size());
    // A first round warms the server's cache and is not counted.
    for (int run = -1; run < aRuns; ++run) {
        const TRun i = RunProgram({"isql-fb", "-x", database});
        std::vector<TRun> c;
        for (const std::string& program : aPrograms) c.push_back(RunProgram({program, "--check", database, database}));
        if (run < 0) continue;
        isql.push_back(i);
        for (std::size_t p = 0; p < aPrograms.size(); ++p) checks[p].push_back(c[p]);
    }

    auto figures = [](const std::vector<TRun>& aRunsOf, double TRun::* aField) {
        std::vector<double> v;
        for (const TRun& r : aRunsOf) v.push_back(r.*aField);
        return Spread(v);
    };
    auto peakMb = [](const std::vector<TRun>& aRunsOf) {
        long peak = 0;
        for (const TRun& r : aRunsOf) peak = std::max(peak, r.PeakKb);
        return peak / 1024.0;
    };
    const TSpread iw = figures(isql, &TRun::Wall);
    std::printf("  isql-fb -x DB             wall %.2f s [%.2f-%.2f], cpu %.2f s, peak %.0f MB\n", iw.Median, iw.Min,
                iw.Max, figures(isql, &TRun::Cpu).Median, peakMb(isql));
    for (std::size_t p = 0; p < aPrograms.size(); ++p) {
        std::vector<double> ratios;
        int failed = 0;
        for (int r = 0; r < aRuns; ++r) {
            ratios.push_back(checks[p][r].Wall / isql[r].Wall);
            if (checks[p][r].Exit != 0) ++failed;
        }
        const TSpread w = figures(checks[p], &TRun::Wall);
        const TSpread ratio = Spread(ratios);
        std::printf("  %s --check DB DB\n", aPrograms[p].c_str());
        std::printf("    wall %.2f s [%.2f-%.2f], cpu %.2f s, peak %.0f MB%s\n", w.Median, w.Min, w.Max,
                    figures(checks[p], &TRun::Cpu).Median, peakMb(checks[p]),
                    failed ? ", exit status not 0 in some runs" : "");
        std::printf("    dbcompare / isql-fb -x: median %.2f [%.2f-%.2f] (goal <= 0.5)\n", ratio.Median, ratio.Min,
                    ratio.Max);
    }
}

}  // namespace

int main(int argc, char** argv) {
    velmora::test::ExportCredentials();
    int relations = 2000, code = 500, runs = 5;
    bool restored = false;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--relations" && i + 1 < argc) relations = std::atoi(argv[++i]);
        else if (a == "--code" && i + 1 < argc) code = std::atoi(argv[++i]);
        else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--restored") restored = true;
        else programs.push_back(a);
    }
    if (programs.empty()) {
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
        programs.push_back((self.parent_path().parent_path() / "tools" / "dbcompare" / "dbcompare").string());
    }
    std::printf("%d runs of each command, one uncounted run first\n", runs);
    if (relations > 0)
        Measure(("relations (" + std::to_string(relations) + " tables)").c_str(), RelationScript(relations, false),
                programs, runs, restored);
    if (code > 0)
        Measure(("code (" + std::to_string(code) + " tables, functions, procedures)").c_str(),
                SchemaScript(code, false) + FunctionScript(code), programs, runs, restored);
    return 0;
}
