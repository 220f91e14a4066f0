// libFuzzer target of the tokenizer and the Firebird script parser: any bytes, read as a script
// by every buffer kind and server version, must be parsed to the end without a crash, a hang or
// a sanitizer report. The first byte chooses the version, the SQL dialect and the buffer kind.
#include "qorDBStructure.h"
#include "qorIbParser.h"
#include "qorObjs.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace qor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    if (aSize == 0) return 0;
    const std::uint8_t choice = aData[0];
    const std::string text(reinterpret_cast<const char*>(aData) + 1, aSize - 1);

    TDBStructure structure;
    structure.SetDatabaseType(dbInterBase);
    structure.IBServerOptions()->SQLServerVersion =
        static_cast<TIBSQLServerVersionType>(choice % (st_InterBase_2020 + 1));
    TIbParser parser;
    parser.ParseBuffer = (choice & 0x80) ? pb_Memory : pb_String;
    parser.OnErrorMessage = [](TObject*, const std::string&) {};
    parser.OnAddStatement = [](TObject*, const std::string&, TStatType, const std::string&, TDbObject,
                               TDbOperation, const std::string&, TStatement*&) {};

    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    parser.ParseScript(lines, structure.Metadata());
    // The keys of what was filed are computed from the parsed fields.
    for (TObjList* list : structure.Metadata()->AllLists())
        for (TDbObj* obj : *list) (void)obj->ObjKeyDef();
    return 0;
}
