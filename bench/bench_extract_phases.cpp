// The time of each extraction phase on a database given by name, to see where a slow
// extraction waits: restored customer databases have index statistics that freshly built
// benchmark schemas lack, and the server may choose other plans for them.
//
// Usage: bench_extract_phases DATABASE [RUNS]   (default: 3 runs; each phase's time is printed
// as the next phase starts). Needs the server; the credentials come from the environment or
// SYSDBA.password.
#include "BenchSchema.h"
#include "IsqlExtract.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace bench;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_extract_phases DATABASE [RUNS]\n");
        return 2;
    }
    velmora::test::ExportCredentials();
    ::setenv("BENCH_PHASES", "1", 1);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    for (int run = 0; run < runs; ++run) {
        TSide side(argv[1]);
        const auto start = Clock::now();
        if (!side.Extract.ExtractDatabase()) return 2;
        std::fprintf(stderr, "run %d: %.3f s\n", run + 1, Seconds(start));
    }
    return 0;
}
