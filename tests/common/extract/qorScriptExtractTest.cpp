// Structures read from script files: which files a name stands for, a missing file among several,
// a loader of the host's, and the messages of a run that cannot start.
#include "qorComp_Tbl.h"
#include "qorDBStructure.h"
#include "qorObjs.h"
#include "qorScriptExtract.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace qor;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Creates a scratch folder under the system temp directory when built and removes it with
// everything in it when destroyed, so the files a test writes last only as long as its ScriptDir.
struct ScriptDir {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    ScriptDir() : Path(fs::temp_directory_path() / ("qor-script-extract-" + std::to_string(::getpid()))) {
        fs::create_directories(Path);
    }
    ~ScriptDir() { fs::remove_all(Path); }
    // Writes in binary mode so the bytes reach disk unchanged; the temporary stream closes at the
    // end of this statement, so the file is complete before the returned path is used.
    std::string Write(const std::string& aName, const std::string& aText) const {
        std::ofstream(Path / aName, std::ios::binary) << aText;
        return (Path / aName).string();
    }
    fs::path Path;
};

// Binds an extract to a structure of the InterBase type at the Firebird 3.0 server level, and
// gathers every reported error text in Errors in order.
struct ScriptSide {
    ScriptSide() {
        Structure.SetDatabaseType(dbInterBase);
        Structure.IBServerOptions()->SQLServerVersion = st_Firebird_30;
        Extract.Name = "Scripts";
        // The lambda holds this, so a ScriptSide must stay where it was built.
        Extract.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
        Extract.SetDBStructure(&Structure);
    }
    TDBStructure Structure;
    TIBScriptExtract Extract;
    Lines Errors;
};

}  // namespace

// Quoted names may contain spaces. A name with wildcards becomes the files it matches, here r1, r2
// and r3, while r1.txt fails the .sql pattern. A plain name such as base.sql stays in the list
// although no such file was written.
TEST(ScriptExtract, ANameStandsForItselfOrForTheFilesItsPatternMatches) {
    ScriptDir dir;
    for (const char* name : {"r1.sql", "r2.sql", "r3.sql", "r1.txt"}) dir.Write(name, "");
    const std::string d = dir.Path.string();
    TIBScriptExtract extract;
    extract.SetScriptFileName("\"" + d + "/base.sql\" \"" + d + "/r?.sql\"");
    EXPECT_EQ(extract.ScriptFileNames(), (Lines{d + "/base.sql", d + "/r1.sql", d + "/r2.sql", d + "/r3.sql"}));
    extract.SetScriptFileName("\"" + d + "/r*.txt\"");
    EXPECT_EQ(extract.ScriptFileNames(), Lines{d + "/r1.txt"});
    // A lone unquoted pattern that matches nothing gives an empty list, not the pattern itself.
    extract.SetScriptFileName(d + "/none*.sql");
    EXPECT_EQ(extract.ScriptFileNames(), Lines{});
    // The reverse direction wraps each name in quotes and separates the names with one space.
    extract.SetScriptFileNames({"a b.sql", "c.sql"});
    EXPECT_EQ(extract.ScriptFileName(), "\"a b.sql\" \"c.sql\"");
}

TEST(ScriptExtract, AMissingFileIsReportedAndTheOthersAreRead) {
    ScriptDir dir;
    ScriptSide side;
    const std::string missing = (dir.Path / "missing.sql").string();
    side.Extract.SetScriptFileNames({dir.Write("a.sql", "CREATE TABLE A (ID INTEGER);"), missing,
                                     dir.Write("c.sql", "CREATE VIEW V AS SELECT ID FROM A;")});
    // The missing file makes the run return false and sets the error state, yet c.sql after it is
    // still read.
    EXPECT_FALSE(side.Extract.ExtractDatabase());
    EXPECT_EQ(side.Errors, Lines{"File not found: " + missing});
    TObjs& objs = *side.Structure.Metadata();
    EXPECT_NE(objs.GetTable("A"), nullptr);
    EXPECT_NE(objs.GetView("V"), nullptr);
    EXPECT_EQ(objs.ExtractFrom, efScript);
    EXPECT_TRUE(side.Extract.MsgManager().IsErr());
}

TEST(ScriptExtract, ObjectsOfSeveralFilesAreLinkedAcrossThem) {
    ScriptDir dir;
    ScriptSide side;
    side.Extract.SetScriptFileNames({dir.Write("a.sql", "CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY);"),
                                     dir.Write("b.sql", "CREATE TABLE B (A_ID INTEGER REFERENCES A (ID));")});
    ASSERT_TRUE(side.Extract.ExtractDatabase()) << (side.Errors.empty() ? "" : side.Errors[0]);
    TObjs& objs = *side.Structure.Metadata();
    ASSERT_NE(objs.GetTable("A"), nullptr);
    EXPECT_FALSE(objs.GetTable("A")->UseIn().Empty()) << "the foreign key of the second file uses the table of the first";
}

TEST(ScriptExtract, TheHostsLoaderAndTheMessagesOfARunThatCannotStart) {
    ScriptSide side;
    // The host loader replaces file reading. A name it marks as loaded supplies the lines put in
    // aScript. A name left unloaded is reported, while the loaded script still takes effect.
    side.Extract.OnLoadScript = [](TObject*, const std::string& aName, std::vector<std::string>& aScript, bool& aLoaded) {
        aLoaded = aName == "mem:one";
        if (aLoaded) aScript = {"CREATE TABLE M (ID INTEGER);"};
    };
    side.Extract.SetScriptFileNames({"mem:one", "mem:two"});
    EXPECT_FALSE(side.Extract.ExtractDatabase());
    EXPECT_NE(side.Structure.Metadata()->GetTable("M"), nullptr);
    EXPECT_EQ(side.Errors, Lines{"Script not load: mem:two"});

    side.Errors.clear();
    // An empty name list fails before anything is read; the message ends with the class name and
    // the component's Name.
    side.Extract.SetScriptFileName("");
    EXPECT_FALSE(side.Extract.ExtractDatabase());
    EXPECT_EQ(side.Errors, Lines{"ScriptFileName(s) is empty. (TIBScriptExtract) Scripts"});

    TIBScriptExtract unbound;
    unbound.Name = "Alone";
    Lines errors;
    unbound.OnErrorMessage = [&errors](TObject*, const std::string& t) { errors.push_back(t); };
    // Lines passed in directly are refused too when no structure was ever set.
    EXPECT_FALSE(unbound.ExtractDatabase({"CREATE TABLE X (ID INTEGER);"}));
    EXPECT_EQ(errors, Lines{"DBStructure not assigned. (TIBScriptExtract) Alone"});
}
