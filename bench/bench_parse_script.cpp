// Reading a large schema from the script isql-fb -x writes of it, against reading the same
// database from its catalogue: the schema of the extraction benchmark (N tables, 2N indices,
// N foreign keys, N/4 views), the parse and the extraction each the best of two runs.
//
// Usage: bench_parse_script [N]   (default: 2000). Needs isql-fb and the server.
#include "BenchSchema.h"
#include "qorIbParser.h"
#include "qorObjs.h"

#include <algorithm>
#include <string>

using namespace bench;

namespace {

int Objects(TObjs& aObjs) {
    int count = 0;
    for (TObjList* list : aObjs.AllLists()) count += list->Count();
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    velmora::test::ExportCredentials();
    const int tables = argc > 1 ? std::atoi(argv[1]) : 2000;

    ScratchDatabase db;
    auto start = Clock::now();
    if (!RunIsql(db, SchemaScript(tables, false))) {
        std::fprintf(stderr, "the schema could not be built\n");
        return 2;
    }
    std::printf("N=%d: schema built in %.1f s\n", tables, Seconds(start));
    const std::string script = velmora::test::UniqueScratchPath("bench-extract") + ".sql";
    if (Shell("isql-fb -x -ch UTF8 " + db.ConnectionString() + " >" + script) != 0) return 2;

    TSide side(db);
    double extraction = 1e9, parse = 1e9;
    int extracted = 0, parsed = 0, errors = 0;
    for (int run = 0; run < 2; ++run) {
        start = Clock::now();
        if (!side.Extract.ExtractDatabase()) return 2;
        extraction = std::min(extraction, Seconds(start));
        extracted = Objects(*side.Structure.Metadata());

        TDBStructure structure;
        structure.SetDatabaseType(dbInterBase);
        structure.IBServerOptions()->SQLServerVersion = st_Firebird_30;
        structure.IBServerOptions()->SetDBCharSet(side.Structure.IBServerOptions()->DBCharSet());
        TIbParser parser;
        parser.OnErrorMessage = [](TObject*, const std::string& aText) { std::fprintf(stderr, "error: %s\n", aText.c_str()); };
        start = Clock::now();
        parser.ParseFile(script, structure.Metadata());
        parse = std::min(parse, Seconds(start));
        parsed = Objects(*structure.Metadata());
        errors = parser.MsgManager().ErrCount();
    }
    std::filesystem::remove(script);
    std::printf("N=%d tables: %d objects extracted, %d parsed (%d errors)\n", tables, extracted, parsed, errors);
    std::printf("  parse of isql-fb -x %.3f s, engine extraction %.3f s: parse / extraction = %.3f\n", parse,
                extraction, parse / extraction);
    return errors == 0 && parsed == extracted ? 0 : 1;
}
