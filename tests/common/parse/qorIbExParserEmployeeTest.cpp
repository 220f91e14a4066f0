// Every body of Firebird's sample employee database, read from the catalogue of a database built
// from its script on the real server: each parses without error (no body falls back to the
// catalogue's dependency records) and links what it uses.
#include "IsqlExtract.h"
#include "ScratchDatabase.h"
#include "TestShell.h"
#include "qorIbExParserTestKit.h"

#include "qorComp_Ctr.h"
#include "qorComp_Prc.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorComp_Viw.h"
#include "qorConnectionIBX.h"
#include "qorDBStructure.h"
#include "qorIBDBExtract.h"
#include "qorObjs.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qor;
using velmora::test::LinksOf;
using velmora::test::ScratchDatabase;
using velmora::test::Shell;

namespace {

// The examples package ships the employee script gzip-compressed. The test fails rather than skips
// when the file is absent, so a machine without that package reports a failure here.
const char* const kEmployeeScript = "/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz";

// One body to look up, with links it must include at least. Links it has beyond these do not fail
// the test.
struct TExpected {
    const char* Kind;  // "procedure", "trigger", "view", "column", "check"
    const char* Name;  // a column as TABLE.COLUMN
    // Each entry is a class name, a space and an object name, compared as text against the set
    // LinksOf returns.
    std::vector<std::string> Links;
};

// Covers three triggers, ten procedures, one view and two computed columns. Each set is checked
// only for membership, so any order of entries is fine.
const TExpected kExpected[] = {
    {"trigger", "SET_EMP_NO", {"TFldData EMPLOYEE.EMP_NO", "TGnrData EMP_NO_GEN"}},
    {"trigger",
     "SAVE_SALARY_CHANGE",
     {"TTblData SALARY_HISTORY", "TFldData SALARY_HISTORY.EMP_NO", "TFldData SALARY_HISTORY.CHANGE_DATE",
      "TFldData SALARY_HISTORY.UPDATER_ID", "TFldData SALARY_HISTORY.OLD_SALARY",
      "TFldData SALARY_HISTORY.PERCENT_CHANGE", "TFldData EMPLOYEE.SALARY", "TFldData EMPLOYEE.EMP_NO"}},
    {"trigger", "SET_CUST_NO", {"TFldData CUSTOMER.CUST_NO", "TGnrData CUST_NO_GEN"}},
    {"procedure",
     "GET_EMP_PROJ",
     {"TTblData EMPLOYEE_PROJECT", "TFldData EMPLOYEE_PROJECT.PROJ_ID", "TFldData EMPLOYEE_PROJECT.EMP_NO"}},
    {"procedure",
     "ADD_EMP_PROJ",
     {"TTblData EMPLOYEE_PROJECT", "TFldData EMPLOYEE_PROJECT.PROJ_ID", "TExcData UNKNOWN_EMP_ID"}},
    {"procedure", "SUB_TOT_BUDGET", {"TTblData DEPARTMENT", "TFldData DEPARTMENT.BUDGET", "TFldData DEPARTMENT.HEAD_DEPT"}},
    {"procedure",
     "DELETE_EMPLOYEE",
     {"TTblData SALES", "TFldData SALES.PO_NUMBER", "TFldData SALES.SALES_REP", "TTblData DEPARTMENT",
      "TFldData DEPARTMENT.MNGR_NO", "TTblData PROJECT", "TFldData PROJECT.TEAM_LEADER", "TTblData EMPLOYEE_PROJECT",
      "TTblData SALARY_HISTORY", "TTblData EMPLOYEE", "TFldData EMPLOYEE.EMP_NO", "TExcData REASSIGN_SALES"}},
    {"procedure", "DEPT_BUDGET", {"TTblData DEPARTMENT", "TFldData DEPARTMENT.BUDGET", "TFldData DEPARTMENT.DEPT_NO"}},
    {"procedure",
     "ORG_CHART",
     {"TTblData DEPARTMENT", "TFldData DEPARTMENT.DEPARTMENT", "TFldData DEPARTMENT.MNGR_NO",
      "TFldData DEPARTMENT.HEAD_DEPT", "TTblData EMPLOYEE", "TFldData EMPLOYEE.FULL_NAME", "TFldData EMPLOYEE.JOB_CODE"}},
    {"procedure", "MAIL_LABEL", {"TTblData CUSTOMER", "TFldData CUSTOMER.CUSTOMER", "TFldData CUSTOMER.CITY"}},
    {"procedure",
     "SHIP_ORDER",
     {"TTblData SALES", "TTblData CUSTOMER", "TFldData SALES.ORDER_STATUS", "TFldData CUSTOMER.ON_HOLD",
      "TFldData SALES.SHIP_DATE", "TExcData ORDER_ALREADY_SHIPPED", "TExcData CUSTOMER_ON_HOLD",
      "TExcData CUSTOMER_CHECK"}},
    {"procedure", "SHOW_LANGS", {"TTblData JOB", "TFldData JOB.LANGUAGE_REQ", "TFldData JOB.JOB_GRADE"}},
    {"procedure", "ALL_LANGS", {"TTblData JOB", "TFldData JOB.JOB_COUNTRY", "TPrcData SHOW_LANGS"}},
    {"view",
     "PHONE_LIST",
     {"TTblData EMPLOYEE", "TTblData DEPARTMENT", "TFldData EMPLOYEE.PHONE_EXT", "TFldData DEPARTMENT.LOCATION",
      "TFldData EMPLOYEE.DEPT_NO"}},
    {"column", "EMPLOYEE.FULL_NAME", {"TFldData EMPLOYEE.FIRST_NAME", "TFldData EMPLOYEE.LAST_NAME"}},
    {"column", "SALES.AGED", {"TFldData SALES.SHIP_DATE", "TFldData SALES.ORDER_DATE"}},
};

// Maps a Kind to the matching lookup. For "column" the name is split at its first dot, so
// "SALES.AGED" looks up table SALES, field AGED. An unknown kind, or a name with no match, yields
// nullptr, which the caller's ASSERT_NE reports together with kind and name.
TDbObj* Find(TObjs& aObjs, const std::string& aKind, const std::string& aName) {
    if (aKind == "procedure") return aObjs.GetProcedure(aName);
    if (aKind == "trigger") return aObjs.GetTrigger(aName);
    if (aKind == "view") return aObjs.GetView(aName);
    if (aKind == "column") {
        const auto dot = aName.find('.');
        return aObjs.GetTableField(aName.substr(0, dot), aName.substr(dot + 1));
    }
    return nullptr;
}

TEST(IbExParserEmployee, EveryBodyParsesAndLinksWhatItUses) {
    ASSERT_TRUE(std::filesystem::exists(kEmployeeScript)) << "firebird3.0-examples is not installed";
    ScratchDatabase db("NONE");
    const std::string script = velmora::test::UniqueScratchPath("employee") + ".sql";
    // The script is decompressed and its CREATE DATABASE line is dropped (case-insensitively),
    // since the scratch database already exists and isql runs the rest against it. The pipeline's
    // exit status must be 0.
    ASSERT_EQ(Shell(std::string("zcat ") + kEmployeeScript + " | grep -iv '^create database' >" + script), 0);
    std::string output;
    // On failure, isql's captured output is shown.
    ASSERT_TRUE(velmora::test::RunIsqlScript(db, script, "", output)) << output;
    // The temporary script is no longer needed once it has been loaded.
    std::filesystem::remove(script);

    // The attachment must outlive the connection and the extractor that use it. Declaring it first
    // means it is destroyed last.
    TIBDatabase attachment;
    attachment.DatabaseName = db.ConnectionString();
    attachment.SetParamValue("user_name", velmora::test::TestCredentials().user);
    attachment.SetParamValue("password", velmora::test::TestCredentials().password);
    TQORConnectionIBX connection;
    connection.SetDatabase(&attachment);
    TDBStructure extracted;
    // The version is set before ExtractDatabase, so the extraction works to Firebird 3.0.
    extracted.IBServerOptions()->SQLServerVersion = st_Firebird_30;
    TIBDBExtract extract;
    extract.ShowFullLog = false;
    extract.SetQORConnection(&connection);
    extract.SetDBStructure(&extracted);
    // A failed extraction reports the message manager's error summary.
    ASSERT_TRUE(extract.ExtractDatabase()) << extract.MsgManager().ErrSummary();

    // Every message is scanned, not just errors, and each one naming an unparsed body is reported
    // on its own.
    for (const auto& msg : extract.MsgManager().Messages())
        EXPECT_EQ(msg->Msg.find("could not be parsed"), std::string::npos) << msg->Msg;
    TObjs& objs = *extracted.Metadata();
    // These are lower bounds, so the script may define more procedures and triggers without
    // breaking the test.
    EXPECT_GE(objs.Prc.Count(), 10);
    EXPECT_GE(objs.Trg.Count(), 4);
    for (const TExpected& e : kExpected) {
        TDbObj* obj = Find(objs, e.Kind, e.Name);
        // ASSERT stops the test at the first missing object, since LinksOf needs a valid object.
        ASSERT_NE(obj, nullptr) << e.Kind << " " << e.Name;
        const auto links = LinksOf(*obj);
        // Each expected link is checked by count, so the failure lists every link that is missing.
        for (const std::string& link : e.Links) EXPECT_TRUE(links.count(link)) << e.Name << " does not use " << link;
    }
    // The check constraints read their table's columns, a subquery's table too.
    bool jobCheck = false, salaryCheck = false;
    // The flags are OR-ed across all constraints, so each condition holds if any single check
    // constraint meets it, whatever the order.
    for (TDbObj* obj : objs.Ctr) {
        // static_cast assumes every entry of Ctr is a TCtrData.
        auto* ctr = static_cast<TCtrData*>(obj);
        if (ctr->ctType() != ctCheck) continue;
        const auto links = LinksOf(*ctr);
        jobCheck = jobCheck || (links.count("TFldData JOB.MIN_SALARY") && links.count("TFldData JOB.MAX_SALARY"));
        // The salary check must also reach the JOB table and EMPLOYEE.JOB_CODE, which it uses
        // through a subquery.
        salaryCheck = salaryCheck || (links.count("TFldData EMPLOYEE.SALARY") && links.count("TTblData JOB") &&
                                      links.count("TFldData EMPLOYEE.JOB_CODE"));
    }
    EXPECT_TRUE(jobCheck);
    EXPECT_TRUE(salaryCheck);

    // The same bodies read again by one parser over the extracted collection: none has an error.
    TIbExParser parser;
    parser.SetObjs(&objs);
    // Errors are not shown through the callback. LastBodyErrors still gives the text for a failing
    // expectation.
    parser.OnErrorMessage = [](TObject*, const std::string&) {};
    for (TObjList* list : {&objs.Prc, &objs.Trg, &objs.Viw, &objs.Dmn, &objs.Ctr})
        for (TDbObj* obj : *list) {
            // Only constraints give a non-null cast. Those that are not checks are skipped, as in
            // the loop above.
            auto* ctr = dynamic_cast<TCtrData*>(obj);
            if (ctr && ctr->ctType() != ctCheck) continue;
            EXPECT_TRUE(parser.ParseObjBody(*obj)) << obj->ObjName() << ": " << parser.LastBodyErrors();
        }
}

}  // namespace
