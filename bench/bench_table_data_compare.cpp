// Rows per second and peak memory of TTableDataComparer against a bare forward-only fetch of both
// tables, at 100,000 and 1,000,000 rows, with identical tables and with 10% of the rows differing
// (a third updated, a third missing in the target, a third only in the target).
// Targets: at least 70% of the bare fetch rate; peak memory that does not grow with the row count.
//
// Every measurement runs in a fresh child process (this program started again with "--child"), so
// that its peak resident memory (VmHWM) belongs to that measurement alone.
#include "IBTestAttachment.h"
#include "qorConnectionIBX.h"
#include "qorIBSQLExec.h"
#include "qorTableDataComparer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace qor;
using velmora::test::ScratchDatabase;

namespace {

// The same six columns, in the order the CREATE TABLE in main declares them.
const char* kColumns = "ID, NAME, AMOUNT, TS, FLAG, QTY";
// The bare fetch and the comparison each run this many times, alternating, and the fastest run of
// each is kept.
constexpr int kRuns = 5;

// The prefix test (rfind at 0) finds the "VmHWM:" line, and strtol skips the blanks after its six
// characters, so the result is in kB. If /proc/self/status holds no such line, -1 is returned.
long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Inserts IDs first, first+step, and so on up to and including last, in one server-side block.
// Every column is derived from the ID, so equal IDs in both tables give equal rows. For example,
// Fill(target, 100020, 200000, 30) adds 3333 rows, from 100020 to 199980.
void Fill(const ScratchDatabase& db, int first, int last, int step) {
    db.Execute("EXECUTE BLOCK AS DECLARE I INTEGER = " + std::to_string(first) + "; BEGIN WHILE (I <= " +
               std::to_string(last) + ") DO BEGIN INSERT INTO BENCH VALUES (:I, 'name ' || :I, :I * 1.2345, " +
               "DATEADD(:I SECOND TO TIMESTAMP '2020-01-01 00:00:00.1234'), MOD(:I, 2) = 0, :I / 7.0); I = I + " +
               std::to_string(step) + "; END END");
}

// --- what a child measures ----------------------------------------------------------------------

struct Attached {
    // Any connection error becomes an exception, so a child that fails exits through main's catch
    // with status 1. Connection is declared after Database and therefore destroyed before the
    // database it points to.
    explicit Attached(const std::string& name) : Database(velmora::test::NewAttachment(name, "UTF8")) {
        Connection.OnErrorMessage = [](TObject*, const std::string& t) { throw std::runtime_error(t); };
        Connection.SetDatabase(Database.get());
    }
    std::unique_ptr<TIBDatabase> Database;
    TQORConnectionIBX Connection;
};

// Reads every row of both tables in key order and looks at every value.
long long FetchBoth(const std::string& master, const std::string& target) {
    // Only the master's rows are counted, so the rate is master rows per second, the same unit as
    // Compare's result. The checksum forces every value of both tables to be read.
    long long rows = 0, checksum = 0;
    for (const std::string& name : {master, target}) {
        // Each table gets its own attachment, which is closed before the next one is opened.
        Attached a(name);
        a.Connection.SetConnected(true);
        auto q = a.Connection.CreateQuery();
        q->SQL().Add(std::string("select ") + kColumns + "\r\nfrom BENCH\r\n Order by ID");
        q->Open();
        TQORFields& fields = q->Fields();
        for (; !q->Eof(); q->Next()) {
            for (int i = 0; i < fields.Count(); ++i) {
                const TQORValueView v = fields[i].View();
                checksum += v.Kind + v.Int + static_cast<long long>(v.Text.size()) + v.TimeStamp.Time.Second;
            }
            if (name == master) ++rows;
        }
        q->Close();
        a.Connection.SetConnected(false);
    }
    // A zero checksum returns -1 instead of a row count.
    return checksum == 0 ? -1 : rows;
}

// Without withList, only the script file is produced; with it, the executor on the target
// connection also receives the statements. The result equal+inserted+updated counts the master's
// rows. With 100,000 rows and 10% differing, that is 93,334 + 3,333 + 3,333 = 100,000, while the
// 3,333 rows that exist only in the target count as deleted.
long long Compare(const std::string& master, const std::string& target, bool withList, const std::string& dir) {
    Attached m(master), t(target);
    TIBSQLExec exec;
    exec.SetQORConnection(&t.Connection);
    TTableDataComparer cmp;
    cmp.SetQORConnectionMaster(&m.Connection);
    cmp.SetQORConnectionTarget(&t.Connection);
    if (withList) cmp.SetSQLExec(&exec);
    cmp.TableOptionsMaster().KeyFields = {"ID"};
    cmp.TableOptionsTarget().KeyFields = {"ID"};
    cmp.SetTableNameMaster("BENCH");
    cmp.SetTableNameTarget("BENCH");
    cmp.SetScriptFileName(dir + "/Result.SQL");
    // Comparer errors throw as well, so a failed comparison cannot pass for a fast one.
    cmp.OnErrorMessage = [](TObject*, const std::string& t) { throw std::runtime_error(t); };
    if (!cmp.CompareData()) throw std::runtime_error("CompareData failed");
    std::fprintf(stderr, "  equal %d, inserted %d, updated %d, deleted %d, statements in the list %d\n", cmp.RecEqual(),
                 cmp.RecInserted(), cmp.RecUpdated(), cmp.RecDeleted(), exec.StatementsCount());
    return static_cast<long long>(cmp.RecEqual()) + cmp.RecInserted() + cmp.RecUpdated();
}

// The timer also covers attaching. The CPU time is this process's own user and system time,
// without the server's. The four printed values are in the order RunChild's fscanf expects.
int Child(const std::string& what, const std::string& master, const std::string& target, const std::string& dir) {
    const auto start = std::chrono::steady_clock::now();
    // "fetch" runs the bare read, "list" runs Compare with the executor, and any other word runs
    // Compare with the script file only.
    const long long rows = what == "fetch" ? FetchBoth(master, target) : Compare(master, target, what == "list", dir);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("%lld %.3f %ld %.3f\n", rows, elapsed.count(), PeakResidentKb(), cpu);
    return 0;
}

// --- the parent ---------------------------------------------------------------------------------

struct Measurement {
    long long rows = 0;
    double seconds = 0;
    long hwmKb = 0;
    double cpuSeconds = 0;  // of this program, without the server
    double Rate() const { return static_cast<double>(rows) / seconds; }
};

Measurement RunChild(const std::string& what, const ScratchDatabase& master, const ScratchDatabase& target,
                     const std::string& dir) {
    // The executable's own path comes from /proc/self/exe. Every argument is single-quoted so that
    // paths survive the shell.
    const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' --child " + what +
                                " '" + master.ConnectionString() + "' '" + target.ConnectionString() + "' '" + dir + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot start " + command);
    Measurement m;
    const int read = std::fscanf(pipe, "%lld %lf %ld %lf", &m.rows, &m.seconds, &m.hwmKb, &m.cpuSeconds);
    const int status = pclose(pipe);
    // A child that failed prints nothing and exits with 1, which fails either the count of four or
    // the status test.
    if (read != 4 || status != 0) throw std::runtime_error("measurement '" + what + "' failed");
    return m;
}

// The bare fetch and the comparison, run alternately (so that neither always meets the colder
// cache or the busier machine); the fastest run of each is kept, with its peak memory.
struct Pair {
    Measurement fetch, compare;
};

Pair Best(const std::string& what, const ScratchDatabase& master, const ScratchDatabase& target,
          const std::string& dir) {
    Pair best;
    for (int run = 0; run < kRuns; ++run) {
        const Measurement f = RunChild("fetch", master, target, dir);
        const Measurement c = RunChild(what, master, target, dir);
        // A value of 0 seconds means nothing has been kept yet, so the first run is always taken.
        if (best.fetch.seconds == 0 || f.seconds < best.fetch.seconds) best.fetch = f;
        if (best.compare.seconds == 0 || c.seconds < best.compare.seconds) best.compare = c;
    }
    return best;
}

void Report(int size, const char* tables, const Pair& p, const char* what) {
    // The ratio is the comparison's rate as a percentage of the fetch rate. For example, 150,000
    // compare r/s against 200,000 fetch r/s prints 75.0%, which meets the 70% target.
    std::printf("%9d  %-10s %-24s %10.0f %11.0f %7.1f%% %9ld %9ld %8.1f %8.1f\n", size, tables, what, p.fetch.Rate(),
                p.compare.Rate(), 100.0 * p.compare.Rate() / p.fetch.Rate(), p.fetch.hwmKb, p.compare.hwmKb,
                p.fetch.cpuSeconds, p.compare.cpuSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Exactly five arguments after the program name select child mode, with argv[2] naming the
        // measurement.
        if (argc == 6 && std::string(argv[1]) == "--child") return Child(argv[2], argv[3], argv[4], argv[5]);
        // The process id in the name keeps benchmark runs that happen at the same time from
        // sharing a folder.
        const std::string dir = velmora::test::ScratchDirectory() + "/bench-datacmp-" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        std::printf("rows/s: master rows compared (or fetched from both tables) per second, best of %d runs;\n"
                    "kB: peak resident memory (VmHWM) of the measuring process; cpu s: its processor time\n",
                    kRuns);
        std::printf("%9s  %-10s %-24s %10s %11s %8s %9s %9s %8s %8s\n", "rows", "tables", "comparer output", "fetch r/s",
                    "compare r/s", "ratio", "fetch kB", "cmp kB", "fetch s", "cmp s");
        for (int size : {100000, 1000000}) {
            // New databases are made for each size and dropped at the end of the loop body.
            ScratchDatabase master("UTF8"), target("UTF8");
            const std::string ddl =
                "CREATE TABLE BENCH (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), AMOUNT NUMERIC(18,4), "
                "TS TIMESTAMP, FLAG BOOLEAN, QTY DOUBLE PRECISION)";
            master.Execute(ddl);
            target.Execute(ddl);
            Fill(master, 1, size, 1);
            Fill(target, 1, size, 1);
            // The identical case must run before the target is changed below.
            Report(size, "identical", Best("script", master, target, dir), "script file");

            // 10% of the rows differ: updated, missing in the target, only in the target.
            target.Execute("UPDATE BENCH SET NAME = NAME || 'x' WHERE MOD(ID, 30) = 0");
            // IDs with remainder 10 modulo 30 remain only in the master.
            target.Execute("DELETE FROM BENCH WHERE MOD(ID, 30) = 10");
            // The added IDs start above size, so none of them collides with a master ID, and they
            // step by 30 to add about a thirtieth of the row count.
            Fill(target, size + 20, size + size, 30);
            Report(size, "10% differ", Best("script", master, target, dir), "script file");
            Report(size, "10% differ", Best("list", master, target, dir), "script + executor list");
            std::fflush(stdout);
        }
        // The scratch folder is removed only when every measurement succeeded.
        std::filesystem::remove_all(dir);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
}
