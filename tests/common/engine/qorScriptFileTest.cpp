// Saved scripts are written in the encoding their own SET NAMES names.
#include "ScratchDatabase.h"

#include "qorScriptFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

using namespace qor;
using velmora::test::UniqueScratchPath;

namespace {

std::string FileContent(const std::string& aFile) {
    std::ifstream in(aFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// The engine holds a script's texts in the character set its SET NAMES names (that of the
// attachment they were read through): the file holds those bytes, whatever the set.
TEST(ScriptFileTest, TheTextsAreWrittenInTheCharacterSetOfTheirSetNames) {
    const std::string path = UniqueScratchPath("script") + ".sql";
    struct Case {
        const char* setNames;
        std::string literal;  // 'Нов' (Greek 'Νέο' for ISO8859_7) as the engine holds it
    } cases[] = {
        {"SET NAMES UTF8;", "'\xD0\x9D\xD0\xBE\xD0\xB2'"},
        {"set names win1251;", "'\xCD\xEE\xE2'"},
        {"SET NAMES ISO8859_7;", "'\xCD\xDD\xEF'"},
        {"", "'\xD0\x9D\xD0\xBE\xD0\xB2'"},  // no SET NAMES: isql passes the bytes on as they are
    };
    for (const Case& c : cases) {
        SaveScriptFile(path, {"/* header */", c.setNames, "INSERT INTO T VALUES (" + c.literal + ");"});
        EXPECT_EQ(FileContent(path), "/* header */\r\n" + std::string(c.setNames) + "\r\nINSERT INTO T VALUES (" +
                                         c.literal + ");\r\n")
            << c.setNames;
    }
    // Appended: after what the file holds (a data script after its structure script).
    SaveScriptFile(path, {"DELETE FROM T;"}, true);
    EXPECT_TRUE(FileContent(path).ends_with("'\xD0\x9D\xD0\xBE\xD0\xB2');\r\nDELETE FROM T;\r\n"));
    std::filesystem::remove(path);
    // A file that cannot be written is an error naming it.
    try {
        SaveScriptFile("/no/such/folder/x.sql", {"SELECT 1 FROM RDB$DATABASE;"});
        ADD_FAILURE() << "written to a folder that does not exist";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"/no/such/folder/x.sql\".");
    }
}
