// Fetch rate of TQORIBXQuery against bare client calls: 1,000,000 rows of a five-column table
// (INTEGER, BIGINT, NUMERIC(18,4), VARCHAR(40), TIMESTAMP), every value decoded in both paths.
// The wrapper is meant to keep at least 90% of the bare rate.
#include "IBTestAttachment.h"
#include "qorConnectionIBX.h"

#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

using namespace qor;
using velmora::test::ScratchDatabase;

namespace {

constexpr int kRows = 1000000;
const char* kSelect = "SELECT ID, BIG, AMOUNT, NAME, TS FROM BENCH";

// What both paths compute from every row, so that no decoding can be skipped.
struct Checksum {
    long long rows = 0;
    long long sum = 0;
    // Name length, day and second stand in for the text and the timestamp, so both paths must
    // decode them identically for the sums to agree.
    void Add(std::int32_t id, std::int64_t big, std::int64_t amount, const std::string& name, const TQORTimeStamp& ts) {
        ++rows;
        sum += id + big + amount + static_cast<long long>(name.size()) + ts.Date.Day + ts.Time.Second;
    }
};

// A status vector reports an error when its first word is 1 and its second is non-zero; the text
// is thrown, so any failed call ends the benchmark in main's catch.
void Check(const ISC_STATUS* status) {
    if (status[0] == 1 && status[1]) throw std::runtime_error(IBStatusText(status));
}

Checksum FetchBare(const std::string& name) {
    const auto& c = velmora::test::TestCredentials();
    // Each parameter is a tag, one length byte and the value, after the leading version byte.
    std::string dpb(1, char(isc_dpb_version1));
    for (auto [tag, value] : {std::pair{isc_dpb_user_name, c.user}, std::pair{isc_dpb_password, c.password},
                              std::pair{isc_dpb_lc_ctype, std::string("UTF8")}}) {
        dpb += char(tag);
        dpb += char(value.size());
        dpb += value;
    }
    ISC_STATUS_ARRAY st;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    isc_attach_database(st, 0, name.c_str(), &db, static_cast<short>(dpb.size()), dpb.data());
    Check(st);
    // A concurrency (snapshot) transaction that does not wait on locks, started on one attachment.
    const char tpb[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_nowait};
    isc_start_transaction(st, &tr, 1, &db, static_cast<unsigned short>(sizeof tpb), tpb);
    Check(st);
    isc_dsql_allocate_statement(st, &db, &stmt);
    Check(st);
    // calloc zeroes the descriptor for five columns; the prepare in dialect 3 fills each column's
    // type and length.
    XSQLDA* out = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(5)));
    out->version = SQLDA_VERSION1;
    out->sqln = 5;
    isc_dsql_prepare(st, &tr, &stmt, 0, kSelect, 3, out);
    Check(st);
    std::int32_t id = 0;
    std::int64_t big = 0, amount = 0;
    // VARCHAR(40) in UTF8 takes up to 4 bytes a character, so 160 bytes of text follow the 2-byte
    // length.
    char name40[2 + 160];
    ISC_TIMESTAMP ts{};
    short ind[5] = {};
    // Buffers are bound in the select-list order, so the client writes ID, BIG, AMOUNT, NAME and
    // TS straight into these variables on each fetch.
    void* data[5] = {&id, &big, &amount, name40, &ts};
    for (int i = 0; i < 5; ++i) {
        out->sqlvar[i].sqldata = static_cast<char*>(data[i]);
        out->sqlvar[i].sqlind = &ind[i];
    }
    isc_dsql_execute(st, &tr, &stmt, 1, nullptr);
    Check(st);
    Checksum sum;
    // A return of 100 ends the loop at the end of the data; any other non-zero return leaves an
    // error in st for the Check below.
    while (isc_dsql_fetch(st, &stmt, 1, out) == 0) {
        const std::string text(name40 + 2, *reinterpret_cast<unsigned short*>(name40));
        const TQORTimeStamp stamp{IBDecodeDate(ts.timestamp_date), IBDecodeTime(ts.timestamp_time)};
        // A negative indicator marks NULL, which counts as 0 or as an empty name.
        sum.Add(ind[0] < 0 ? 0 : id, ind[1] < 0 ? 0 : big, ind[2] < 0 ? 0 : amount, ind[3] < 0 ? std::string() : text,
                stamp);
    }
    Check(st);
    isc_dsql_free_statement(st, &stmt, DSQL_drop);
    isc_commit_transaction(st, &tr);
    isc_detach_database(st, &db);
    std::free(out);
    return sum;
}

Checksum FetchWrapper(const std::string& name) {
    auto database = velmora::test::NewAttachment(name, "UTF8");
    TQORConnectionIBX connection;
    // Errors are turned into exceptions, as Check does for the bare path.
    connection.OnErrorMessage = [](TObject*, const std::string& t) { throw std::runtime_error(t); };
    connection.SetDatabase(database.get());
    connection.SetConnected(true);
    auto q = connection.CreateQuery();
    q->SQL().Add(kSelect);
    q->Open();
    // Fields resolved once, before the loop.
    TQORField& id = q->FieldByName("ID");
    TQORField& big = q->FieldByName("BIG");
    TQORField& amount = q->FieldByName("AMOUNT");
    TQORField& text = q->FieldByName("NAME");
    TQORField& ts = q->FieldByName("TS");
    Checksum sum;
    // Each AsX call decodes the current row's value, matching the bare path's work per row.
    for (; !q->Eof(); q->Next())
        sum.Add(id.AsInteger(), big.AsInt64(), amount.AsScaled().Value, text.AsString(), ts.AsTimeStamp());
    q->Close();
    connection.SetConnected(false);
    return sum;
}

// The time includes attaching, preparing and detaching, not only the fetch loop.
template <typename F>
double RowsPerSecond(F fetch, Checksum& sum) {
    const auto start = std::chrono::steady_clock::now();
    sum = fetch();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<double>(sum.rows) / elapsed.count();
}

}  // namespace

int main() {
    try {
        ScratchDatabase db("UTF8");
        db.Execute("CREATE TABLE BENCH (ID INTEGER NOT NULL, BIG BIGINT, AMOUNT NUMERIC(18,4), NAME VARCHAR(40), "
                   "TS TIMESTAMP)");
        db.Execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(kRows) +
                   ") DO BEGIN INSERT INTO BENCH VALUES (:I, :I * 1000003, :I * 1.2345, 'name ' || :I, "
                   "DATEADD(:I SECOND TO TIMESTAMP '2020-01-01 00:00:00.1234')); I = I + 1; END END");
        const std::string name = db.ConnectionString();

        // Alternate the two paths and keep the best run of each, so that neither gets the cold cache.
        double bare = 0, wrapper = 0;
        Checksum bareSum, wrapperSum;
        // Rates are rows per second, so the best run is the largest; the checksums kept are those
        // of the last run.
        for (int run = 0; run < 3; ++run) {
            bare = std::max(bare, RowsPerSecond([&] { return FetchBare(name); }, bareSum));
            wrapper = std::max(wrapper, RowsPerSecond([&] { return FetchWrapper(name); }, wrapperSum));
        }
        // Equal sums show that both paths decoded the same values, so the rates compare like with
        // like.
        if (bareSum.rows != kRows || wrapperSum.rows != kRows || bareSum.sum != wrapperSum.sum) {
            std::fprintf(stderr, "checksums differ: bare %lld rows / %lld, wrapper %lld rows / %lld\n", bareSum.rows,
                         bareSum.sum, wrapperSum.rows, wrapperSum.sum);
            return 1;
        }
        std::printf("rows fetched per run:      %d (5 columns, best of 3 runs each)\n", kRows);
        std::printf("bare client calls:         %.0f rows/s\n", bare);
        std::printf("TQORIBXQuery:              %.0f rows/s\n", wrapper);
        // For example, 900,000 against 1,000,000 rows/s prints 90.0%.
        std::printf("wrapper / bare:            %.1f%% (target: at least 90%%)\n", 100.0 * wrapper / bare);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
}
