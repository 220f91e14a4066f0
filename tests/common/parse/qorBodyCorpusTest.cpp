// The body corpus (tests/fixtures/body_corpus.sql): bodies of every kind that together use every
// PSQL statement and every query form and built-in function of Firebird 3. The server accepts the
// whole script; the extractor reads every body without a warning and links each object exactly
// to what its body uses (tests/fixtures/body_corpus_links.txt); the body parser reads the
// script itself without an error and links its routines, packages, triggers and domains alike.
#include "IBTestAttachment.h"
#include "IsqlExtract.h"
#include "qorComp_Ctr.h"
#include "qorComp_Fld.h"
#include "qorComp_Prc.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorConnectionIBX.h"
#include "qorDBStructure.h"
#include "qorExtractTestKit.h"
#include "qorIBDBExtract.h"
#include "qorIbExParser.h"
#include "qorObjs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

using namespace qor;
using velmora::test::NewAttachment;
using velmora::test::ScratchDatabase;

namespace {

using Names = std::set<std::string>;
// "KIND NAME" -> the names it uses (a column as owner.column).
using LinkTable = std::map<std::string, Names>;

const std::string kCorpus = std::string(FIXTURES_DIR) + "/body_corpus.sql";
const std::string kLinks = std::string(FIXTURES_DIR) + "/body_corpus_links.txt";

std::string Trim(const std::string& aText) {
    const auto begin = aText.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    return aText.substr(begin, aText.find_last_not_of(" \t\r") - begin + 1);
}

// Lines "KIND NAME: used, used, ..."; "#" starts a comment line.
LinkTable ReadExpectedLinks() {
    LinkTable table;
    std::ifstream in(kLinks);
    EXPECT_TRUE(in.good()) << kLinks;
    for (std::string line; std::getline(in, line);) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        const auto colon = line.find(':');
        EXPECT_NE(colon, std::string::npos) << line;
        if (colon == std::string::npos) continue;
        const std::string object = Trim(line.substr(0, colon));
        EXPECT_EQ(table.count(object), 0u) << "listed twice: " << object;
        Names& used = table[object];
        std::istringstream rest(line.substr(colon + 1));
        for (std::string name; std::getline(rest, name, ',');)
            if (!Trim(name).empty()) used.insert(Trim(name));
    }
    return table;
}

std::string Joined(const Names& aNames) {
    std::string text;
    for (const std::string& name : aNames) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Every object of the collection whose source reads other objects, with what it is linked to.
LinkTable ActualLinks(TObjs& aObjs) {
    LinkTable table;
    auto add = [&table](const std::string& aKey, const TDbObj& aObj) {
        const std::vector<std::string> used = qor::testkit::UsedNames(aObj);
        table[aKey] = Names(used.begin(), used.end());
    };
    for (TDbObj* obj : aObjs.Dmn) add("DOMAIN " + obj->ObjName(), *obj);
    for (TDbObj* obj : aObjs.Prc)
        add(std::string(static_cast<TPrcData*>(obj)->Func ? "FUNCTION " : "PROCEDURE ") + obj->ObjName(), *obj);
    for (TDbObj* obj : aObjs.Pkg) add("PACKAGE " + obj->ObjName(), *obj);
    for (TDbObj* obj : aObjs.Trg) add("TRIGGER " + obj->ObjName(), *obj);
    for (TDbObj* obj : aObjs.Viw) add("VIEW " + obj->ObjName(), *obj);
    for (TDbObj* obj : aObjs.Idx)
        if (!obj->Body().empty()) add("INDEX " + obj->ObjName(), *obj);
    for (TDbObj* obj : aObjs.Tbl)
        for (const TFldList::Item& item : static_cast<TTblData*>(obj)->Flds)
            if (item.Obj && !item.Obj->Body().empty()) add("COLUMN " + obj->ObjName() + "." + item.Obj->ObjName(), *item.Obj);
    for (TDbObj* obj : aObjs.Ctr)
        if (static_cast<TCtrData*>(obj)->ctType() == ctCheck) add("CHECK " + obj->ObjName(), *obj);
    return table;
}

// Compares the links of every object of aActual whose key starts with one of aKinds (all objects
// when none is given) with the expected table; prints what is missing and what is extra.
void ExpectLinks(const LinkTable& aExpected, const LinkTable& aActual, const std::vector<std::string>& aKinds = {}) {
    auto wanted = [&aKinds](const std::string& aObject) {
        if (aKinds.empty()) return true;
        return std::any_of(aKinds.begin(), aKinds.end(),
                           [&aObject](const std::string& k) { return aObject.rfind(k + " ", 0) == 0; });
    };
    std::string listing;  // the actual table in the file's format, printed on a mismatch
    bool mismatch = false;
    for (const auto& [object, used] : aActual) {
        if (!wanted(object)) continue;
        listing += object + ": " + Joined(used) + "\n";
        const auto found = aExpected.find(object);
        if (found == aExpected.end()) {
            ADD_FAILURE() << object << " is not listed in " << kLinks;
            mismatch = true;
            continue;
        }
        Names missing, extra;
        std::set_difference(found->second.begin(), found->second.end(), used.begin(), used.end(),
                            std::inserter(missing, missing.end()));
        std::set_difference(used.begin(), used.end(), found->second.begin(), found->second.end(),
                            std::inserter(extra, extra.end()));
        if (missing.empty() && extra.empty()) continue;
        ADD_FAILURE() << object << "\n  missing links: " << Joined(missing) << "\n  extra links:   " << Joined(extra);
        mismatch = true;
    }
    for (const auto& [object, used] : aExpected)
        if (wanted(object) && !aActual.count(object)) {
            ADD_FAILURE() << object << " is listed but was not read";
            mismatch = true;
        }
    if (mismatch) std::cout << "The links as read:\n" << listing;
}

class BodyCorpus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Db = new ScratchDatabase();
        Loaded = velmora::test::RunIsqlScript(*Db, kCorpus, "UTF8", IsqlOutput);
    }
    static void TearDownTestSuite() {
        delete Db;
        Db = nullptr;
    }

    // Reads the corpus database; the errors reported.
    std::vector<std::string> Extract() {
        Attachment = NewAttachment(Db->ConnectionString(), "");
        Connection.SetDatabase(Attachment.get());
        Structure.Metadata()->IBServerOptions.SQLServerVersion = st_Firebird_30;
        Extractor.SetQORConnection(&Connection);
        Extractor.SetDBStructure(&Structure);
        std::vector<std::string> errors;
        Extractor.OnErrorMessage = [&errors](TObject*, const std::string& t) { errors.push_back(t); };
        Result = Extractor.ExtractDatabase();
        return errors;
    }

    static ScratchDatabase* Db;
    static bool Loaded;
    static std::string IsqlOutput;
    std::unique_ptr<TIBDatabase> Attachment;
    TQORConnectionIBX Connection;
    TDBStructure Structure;
    TIBDBExtract Extractor;
    bool Result = false;
};
ScratchDatabase* BodyCorpus::Db = nullptr;
bool BodyCorpus::Loaded = false;
std::string BodyCorpus::IsqlOutput;

}  // namespace

TEST_F(BodyCorpus, TheServerAcceptsEveryStatement) {
    EXPECT_TRUE(Loaded) << IsqlOutput;
}

TEST_F(BodyCorpus, EveryBodyIsReadAndLinkedToExactlyWhatItUses) {
    ASSERT_TRUE(Loaded) << IsqlOutput;
    ASSERT_EQ(Extract(), std::vector<std::string>{});
    ASSERT_TRUE(Result) << Extractor.MsgManager().ErrSummary();
    for (const auto& message : Extractor.MsgManager().Messages())
        if (message->MsgType == mt_Err || message->MsgType == mt_Wrn)
            ADD_FAILURE() << "message of the extraction: " << message->Msg;

    ExpectLinks(ReadExpectedLinks(), ActualLinks(*Structure.Metadata()));
}

// The script input path: every body is parsed while the script is read. Routines, packages,
// triggers and domains are linked through their bodies alone, so their links are those of the
// extraction; the other kinds also carry links that a script or an extraction adds outside the
// body (an index or a check to its table, a view to the domains of its own columns) and are
// compared on the extraction only.
TEST(BodyCorpusScript, EveryBodyOfTheScriptIsReadWithoutAnErrorAndLinked) {
    TDBStructure structure;
    structure.SetDatabaseType(dbInterBase);
    structure.IBServerOptions()->SQLServerVersion = st_Firebird_30;
    TIbExParser parser;
    parser.OnErrorMessage = [](TObject*, const std::string&) {};
    parser.ParseFile(kCorpus, structure.Metadata());
    for (const auto& message : parser.MsgManager().Messages())
        if (message->MsgType == mt_Err) ADD_FAILURE() << message->Msg;
    LinkTable expected = ReadExpectedLinks(), actual = ActualLinks(*structure.Metadata());
    // A script links a trigger to its table or view as well, outside its body: that link is not
    // compared here.
    for (TDbObj* obj : structure.Metadata()->Trg) {
        const std::string key = "TRIGGER " + obj->ObjName(), owner = static_cast<TTrgData*>(obj)->OwnName();
        actual[key].erase(owner);
        if (expected.count(key)) expected[key].erase(owner);
    }
    ExpectLinks(expected, actual, {"PROCEDURE", "FUNCTION", "PACKAGE", "TRIGGER", "DOMAIN"});
}
