// dbcompare on the real server: the older and the newer release of a schema with every relation
// kind, updated into each other and checked, the rows of what both keep unchanged; the exit
// status of a check, of errors and of bad arguments.
#include "DbCompareTestRun.h"
#include "IBTestAttachment.h"
#include "qorUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using velmora::test::AttachedStatement;
using velmora::test::ScratchDatabase;
using velmora::test::ExportCredentials;
using velmora::test::ReadFile;
using velmora::test::RunTool;
using velmora::test::Shell;
using velmora::test::ToolResult;
using Lines = std::vector<std::string>;

namespace {

void LoadFixture(const ScratchDatabase& aDb, const std::string& aFile) {
    ExportCredentials();
    // isql's output goes to a log that is shown only when loading fails, then removed.
    const std::string log = velmora::test::UniqueScratchPath("isql-log");
    // -b makes isql stop at the first error, so a broken fixture gives a nonzero exit instead of a
    // half-loaded database.
    const int exit = Shell("isql-fb -q -b -i " + std::string(FIXTURES_DIR) + "/" + aFile + " " + aDb.ConnectionString() +
                           " >" + log + " 2>&1");
    ASSERT_EQ(exit, 0) << ReadFile(log);
    std::filesystem::remove(log);
}

// Every data column (not computed, not an array) of every user table.
std::map<std::string, std::set<std::string>> DataColumns(const ScratchDatabase& aDb) {
    AttachedStatement st(aDb.ConnectionString());
    std::map<std::string, std::set<std::string>> columns;
    st.SQL.SQL().SetText(
        "select r.rdb$relation_name, r.rdb$field_name from rdb$relation_fields r "
        "join rdb$relations t on t.rdb$relation_name = r.rdb$relation_name "
        "join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
        "where coalesce(t.rdb$system_flag, 0) = 0 and t.rdb$view_blr is null "
        "and f.rdb$computed_blr is null and f.rdb$dimensions is null");
    st.SQL.ExecQuery();
    while (st.SQL.Next())
        columns[qor::qorTrim(st.SQL.Fields()[0].AsString())].insert(qor::qorTrim(st.SQL.Fields()[1].AsString()));
    return columns;
}

// A value in a form that survives the conversions the update makes (CHAR to VARCHAR, INTEGER to
// NUMERIC(9,0)): text without its padding, numbers without trailing zeros.
std::string Canonical(const qor::TQORField& aField) {
    if (aField.IsNull()) return "<null>";
    std::string text = aField.AsString();
    // When the text is all blanks, find_last_not_of gives npos, and npos + 1 wraps to 0, giving
    // "". CHAR 'ab   ' and VARCHAR 'ab' both give "ab".
    if (aField.View().Kind == qor::vkText) return text.substr(0, text.find_last_not_of(' ') + 1);
    // Zeros are stripped only after a '.', since stripping "100" would give "1". Example: "42.000"
    // becomes "42." and then "42".
    if (aField.View().Kind == qor::vkInteger && text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

// The rows of the columns both sides keep, table by table, each row as one line, in order.
Lines KeptRows(const ScratchDatabase& aDb, const std::map<std::string, std::set<std::string>>& aKept) {
    AttachedStatement st(aDb.ConnectionString());
    Lines rows;
    for (const auto& [table, columns] : aKept) {
        std::string list;
        // The columns come from a std::set, so both databases are read in the same sorted column
        // order.
        for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + c;
        st.SQL.SQL().SetText("select " + list + " from " + table);
        st.SQL.ExecQuery();
        Lines tableRows;
        while (st.SQL.Next()) {
            std::string row = table + ":";
            // Each row reads as "TABLE: v1 v2 ...", with values in canonical form.
            for (int i = 0; i < st.SQL.Fields().Count(); ++i) row += " " + Canonical(st.SQL.Fields()[i]);
            tableRows.push_back(row);
        }
        // The select has no ORDER BY, so rows are sorted to make the result independent of storage
        // order.
        std::sort(tableRows.begin(), tableRows.end());
        rows.insert(rows.end(), tableRows.begin(), tableRows.end());
    }
    return rows;
}

std::map<std::string, std::set<std::string>> Kept(const ScratchDatabase& a, const ScratchDatabase& b) {
    const auto ca = DataColumns(a), cb = DataColumns(b);
    std::map<std::string, std::set<std::string>> kept;
    for (const auto& [table, columns] : ca) {
        auto it = cb.find(table);
        if (it == cb.end()) continue;
        for (const std::string& c : columns)
            if (it->second.count(c)) kept[table].insert(c);
    }
    return kept;
}

}  // namespace

TEST(DbCompareRoundTrip, EachReleaseIsUpdatedIntoTheOtherKeepingTheRows) {
    struct Direction {
        const char* master;
        const char* target;
    } const directions[] = {{"catalog_new.sql", "catalog_old.sql"}, {"catalog_old.sql", "catalog_new.sql"}};
    for (const Direction& d : directions) {
        SCOPED_TRACE(std::string(d.target) + " -> " + d.master);
        ScratchDatabase master, target;
        LoadFixture(master, d.master);
        LoadFixture(target, d.target);
        const auto kept = Kept(master, target);
        // At least three shared tables must hold rows for the unchanged-rows check to mean
        // anything; the ASSERT ends the test otherwise.
        ASSERT_GE(kept.size(), 3u);
        const Lines before = KeptRows(target, kept);

        const std::string script = velmora::test::UniqueScratchPath("update-script");
        const ToolResult differs = RunTool("--check " + master.ConnectionString() + " " + target.ConnectionString());
        // Without --execute the differences stay, so the check exits 1 and prints the script.
        EXPECT_EQ(differs.Exit, 1) << differs.Err;
        EXPECT_NE(differs.Out.find("CREATE"), std::string::npos) << "the script goes to standard output";

        // With -o the script goes to the file, so standard output must stay empty.
        const ToolResult update = RunTool("--execute --check -o " + script + " " + master.ConnectionString() + " " +
                                          target.ConnectionString());
        const std::string text = ReadFile(script);
        EXPECT_EQ(update.Exit, 0) << update.Err << "\n" << text;
        EXPECT_EQ(update.Err.find("error:"), std::string::npos) << update.Err;
        EXPECT_EQ(update.Out, "") << "the script went to the file";
        // The script has to carry a masked password, and the real one appears in no output at all.
        EXPECT_NE(text.find("PASSWORD '********'"), std::string::npos) << text;
        const std::string& password = velmora::test::TestCredentials().password;
        for (const std::string* output : {&update.Out, &update.Err, &text})
            EXPECT_EQ(output->find(password), std::string::npos) << "the password is never shown";
        std::filesystem::remove(script);

        // The kept rows must match what was read before the update. A fresh check exiting 0 shows
        // that no differences are left.
        EXPECT_EQ(KeptRows(target, kept), before);
        const ToolResult again = RunTool("--check " + master.ConnectionString() + " " + target.ConnectionString());
        EXPECT_EQ(again.Exit, 0) << again.Out;
    }
}

TEST(DbCompareRoundTrip, ErrorsAndBadArgumentsExitWithTwo) {
    ScratchDatabase db;
    const std::string missing = "127.0.0.1:" + velmora::test::UniqueScratchPath("missing");
    struct Case {
        std::string args;
        std::string errPart;
    } const cases[] = {
        {db.ConnectionString() + " " + missing, "error: "},
        {"--bogus " + db.ConnectionString() + " " + db.ConnectionString(), "dbcompare: unknown option --bogus"},
        {db.ConnectionString(), "dbcompare: MASTER and TARGET are required"},
        {"-o /no/such/dir/x.sql " + db.ConnectionString() + " " + db.ConnectionString(),
         "error: the script could not be written to /no/such/dir/x.sql"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.Exit, 2);
        EXPECT_NE(r.Err.find(c.errPart), std::string::npos) << r.Err;
        EXPECT_EQ(r.Err.find(velmora::test::TestCredentials().password), std::string::npos);
    }
    // The same database reached as host:path and as host/port:path.
    const ToolResult same = RunTool("--check " + db.ConnectionString() + " 127.0.0.1/3050:" + db.Path());
    EXPECT_EQ(same.Exit, 0) << same.Err;
    // --help prints the usage to standard output and exits 0.
    const ToolResult help = RunTool("--help");
    EXPECT_EQ(help.Exit, 0);
    EXPECT_NE(help.Out.find("usage: dbcompare [options] MASTER TARGET"), std::string::npos);
}
