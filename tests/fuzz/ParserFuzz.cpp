// libFuzzer target of the tokenizer, the Firebird script parser and the object body parser: any
// bytes, read as a script by every buffer kind and server version (by the script parser, and by
// the body parser that reads every body of it), and read as the body of a procedure, a trigger
// and a view, must be parsed to the end without a crash, a hang or a sanitizer report. The first
// byte chooses the version, the SQL dialect and the buffer kind.
#include "qorComp_Prc.h"
#include "qorComp_Trg.h"
#include "qorComp_Viw.h"
#include "qorDBStructure.h"
#include "qorIbExParser.h"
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

    // The same script with every body read for what it uses, over a collection of its own.
    TDBStructure bodies;
    bodies.SetDatabaseType(dbInterBase);
    bodies.IBServerOptions()->SQLServerVersion = structure.IBServerOptions()->SQLServerVersion;
    TIbExParser exParser;
    exParser.ParseBuffer = parser.ParseBuffer;
    exParser.OnErrorMessage = parser.OnErrorMessage;
    exParser.OnAddStatement = parser.OnAddStatement;
    exParser.ParseScript(lines, bodies.Metadata());

    // The input as the stored text of code objects, read over what the script filed.
    TObjs& objs = *structure.Metadata();
    TIbExParser bodyParser;
    bodyParser.OnErrorMessage = parser.OnErrorMessage;
    bodyParser.SetObjs(&objs);
    auto prc = std::make_unique<TPrcData>(&objs);
    prc->SetObjName("FUZZ$P");
    prc->SetBody(text);
    auto trg = std::make_unique<TTrgData>(&objs);
    trg->SetObjName("FUZZ$T");
    trg->SetBody(text);
    if (!objs.Tbl.Empty()) trg->SetOwnName((*objs.Tbl.begin())->ObjName());
    auto viw = std::make_unique<TViwData>(&objs);
    viw->SetObjName("FUZZ$V");
    viw->SetBody(text);
    bodyParser.ParseObjBody(*prc);
    bodyParser.ParseObjBody(*trg);
    bodyParser.ParseObjBody(*viw);
    // Every body of the script once more, as the extraction reads them.
    for (TDbObj* obj : objs.Prc) bodyParser.ParseObjBody(*obj);
    for (TDbObj* obj : objs.Viw) bodyParser.ParseObjBody(*obj);
    for (TDbObj* obj : objs.Trg) bodyParser.ParseObjBody(*obj);
    return 0;
}
