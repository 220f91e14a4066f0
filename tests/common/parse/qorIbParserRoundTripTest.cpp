// A database read from its catalogue and the same database read back from the script that
// isql-fb -x writes of it hold the same objects with the same definitions: the fixture schemas
// and Firebird's sample employee database, on the real server.
#include "ScratchDatabase.h"
#include "TestShell.h"
#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Idx.h"
#include "qorComp_Tbl.h"
#include "qorComp_Viw.h"
#include "qorConnectionIBX.h"
#include "qorDBStructure.h"
#include "qorIBDBExtract.h"
#include "qorIbParser.h"
#include "qorObjs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

using namespace qor;
using velmora::test::ExportCredentials;
using velmora::test::ReadFile;
using velmora::test::ScratchDatabase;
using velmora::test::Shell;

namespace {

const char* const kEmployeeScript = "/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz";

// Runs a script file against the database with isql-fb; the failure's output when it fails.
void RunIsqlScript(const ScratchDatabase& aDb, const std::string& aScriptFile) {
    ExportCredentials();
    const std::string log = velmora::test::UniqueScratchPath("isql-log");
    const int exit = Shell("isql-fb -q -b -ch UTF8 -i '" + aScriptFile + "' " + aDb.ConnectionString() + " >" + log +
                           " 2>&1");
    ASSERT_EQ(exit, 0) << ReadFile(log);
    std::filesystem::remove(log);
}

// isql-fb -x of the database, written to a file whose name is returned.
std::string IsqlExtract(const ScratchDatabase& aDb) {
    ExportCredentials();
    const std::string file = velmora::test::UniqueScratchPath("isql-x") + ".sql";
    EXPECT_EQ(Shell("isql-fb -x -ch UTF8 " + aDb.ConnectionString() + " >" + file + " 2>&1"), 0) << ReadFile(file);
    return file;
}

// Every object of the compared kinds by kind and key: its definition and its descriptions
// (a table's also those of its columns). Whether an index is inactive is not compared: isql-fb -x
// of Firebird 3 does not write it.
std::map<std::string, std::string> Definitions(TObjs& aObjs) {
    std::map<std::string, std::string> defs;
    const auto add = [&defs](const char* aKind, TObjList& aList) {
        for (TDbObj* obj : aList) {
            std::string text = obj->Def() + "\n-- " + obj->Description();
            if (auto* tbl = dynamic_cast<TTblData*>(obj))
                for (const auto& item : tbl->Flds)
                    if (item.Obj && !item.Obj->Description().empty())
                        text += "\n-- " + item.Name + ": " + item.Obj->Description();
            defs[std::string(aKind) + " " + obj->ObjKeyDef()] = text;
        }
    };
    add("domain", aObjs.Dmn);
    add("table", aObjs.Tbl);
    add("view", aObjs.Viw);
    add("index", aObjs.Idx);
    add("constraint", aObjs.Ctr);
    return defs;
}

struct TRoundTrip {
    TIBDatabase Attachment;
    TQORConnectionIBX Connection;
    TDBStructure Extracted;
    TIBDBExtract Extract;
    TDBStructure Parsed;
    std::vector<std::string> ParseErrors;

    explicit TRoundTrip(const ScratchDatabase& aDb) {
        Attachment.DatabaseName = aDb.ConnectionString();
        Attachment.SetParamValue("user_name", velmora::test::TestCredentials().user);
        Attachment.SetParamValue("password", velmora::test::TestCredentials().password);
        Connection.SetDatabase(&Attachment);
        Extracted.IBServerOptions()->SQLServerVersion = st_Firebird_30;
        Extract.ShowFullLog = false;
        Extract.SetQORConnection(&Connection);
        Extract.SetDBStructure(&Extracted);
        EXPECT_TRUE(Extract.ExtractDatabase()) << Extract.MsgManager().ErrSummary();

        // isql writes CREATE DATABASE as a comment: the default character set comes from the database.
        Parsed.SetDatabaseType(dbInterBase);
        Parsed.IBServerOptions()->SQLServerVersion = st_Firebird_30;
        Parsed.IBServerOptions()->SetDBCharSet(Extracted.IBServerOptions()->DBCharSet());
        const std::string script = IsqlExtract(aDb);
        TIbParser parser;
        parser.OnErrorMessage = [this](TObject*, const std::string& aText) { ParseErrors.push_back(aText); };
        parser.ParseFile(script, Parsed.Metadata());
        for (const auto& msg : parser.MsgManager().Messages())
            if (msg->MsgType == mt_Err) ParseErrors.push_back(msg->Msg);
        std::filesystem::remove(script);
    }
};

void ExpectSameDefinitions(TRoundTrip& aTrip) {
    EXPECT_TRUE(aTrip.ParseErrors.empty()) << aTrip.ParseErrors.front();
    const auto extracted = Definitions(*aTrip.Extracted.Metadata());
    const auto parsed = Definitions(*aTrip.Parsed.Metadata());
    EXPECT_FALSE(extracted.empty());
    for (const auto& [key, def] : extracted) {
        const auto it = parsed.find(key);
        if (it == parsed.end()) {
            ADD_FAILURE() << "not read from the script: " << key << "\n" << def;
            continue;
        }
        EXPECT_EQ(it->second, def) << key;
    }
    for (const auto& [key, def] : parsed)
        EXPECT_TRUE(extracted.count(key)) << "only in the script: " << key << "\n" << def;
}

class IbParserRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(IbParserRoundTrip, FixtureSchemaReadsBackFromIsqlExtract) {
    ScratchDatabase db;
    RunIsqlScript(db, std::string(FIXTURES_DIR) + "/" + GetParam());
    TRoundTrip trip(db);
    ExpectSameDefinitions(trip);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IbParserRoundTrip,
                         ::testing::Values("catalog_old.sql", "catalog_new.sql", "parser_catalog.sql"),
                         [](const auto& aInfo) {
                             std::string name = aInfo.param.substr(0, aInfo.param.find('.'));
                             std::erase(name, '_');
                             return name;
                         });

// The sample database of the Firebird examples, built from its script with the scratch
// database in place of the file it creates.
TEST(IbParserRoundTripEmployee, SampleDatabaseReadsBackFromIsqlExtract) {
    ASSERT_TRUE(std::filesystem::exists(kEmployeeScript)) << "firebird3.0-examples is not installed";
    ScratchDatabase db("NONE");
    const std::string script = velmora::test::UniqueScratchPath("employee") + ".sql";
    ASSERT_EQ(Shell(std::string("zcat ") + kEmployeeScript + " | grep -iv '^create database' >" + script), 0);
    RunIsqlScript(db, script);
    std::filesystem::remove(script);
    TRoundTrip trip(db);
    EXPECT_GE(trip.Parsed.Metadata()->Tbl.Count(), 10);
    EXPECT_GE(trip.Parsed.Metadata()->Prc.Count(), 10);  // code kinds are read from the script too
    EXPECT_GE(trip.Parsed.Metadata()->Trg.Count(), 4);
    ExpectSameDefinitions(trip);
}

}  // namespace
