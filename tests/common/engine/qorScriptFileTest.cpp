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

TEST(ScriptFileTest, TheScriptsSetNamesChoosesTheBytesOfTheFile) {
    const std::string path = UniqueScratchPath("script") + ".sql";
    struct Case {
        const char* setNames;
        std::string bytes;  // of the literal 'Нов'
    } cases[] = {
        {"SET NAMES UTF8;", "'\xD0\x9D\xD0\xBE\xD0\xB2'"},
        {"set names win1251;", "'\xCD\xEE\xE2'"},
        {"", "'\xD0\x9D\xD0\xBE\xD0\xB2'"},  // no SET NAMES: isql passes the bytes on as they are
    };
    for (const Case& c : cases) {
        SaveScriptFile(path, {"/* header */", c.setNames, "INSERT INTO T VALUES ('Нов');"});
        const std::string written = FileContent(path);
        EXPECT_NE(written.find("VALUES (" + c.bytes + ");\r\n"), std::string::npos) << c.setNames;
        EXPECT_FALSE(written.starts_with("\xEF\xBB\xBF")) << c.setNames;
    }
    // A character set the file cannot be written in is refused, not written wrongly.
    EXPECT_THROW(SaveScriptFile(path, {"SET NAMES ISO8859_7;"}), std::runtime_error);
    std::filesystem::remove(path);
}
