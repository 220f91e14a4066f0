// Structures read from DDL script files instead of a live database: the dialect's script parser
// turns every statement into the structure's objects and links what they use, so that a script
// kept in version control can stand for the master or the target of a comparison.
#pragma once

#include "qorEvents.h"
#include "qorExtract.h"

#include <memory>
#include <string>
#include <vector>

namespace qor {

class TCustomSQLParser;

class TCustomScriptExtract : public TCustomExtract {
public:
    TCustomScriptExtract();
    ~TCustomScriptExtract() override;

    std::string ClassName() const override { return "TCustomScriptExtract"; }

    // One name, or several names each in double quotes separated by blanks; every name may be a
    // wildcard pattern ("*", "?") that stands for the matching files of its directory (sorted by
    // name). A name without wildcards is kept even when there is no such file, so that reading
    // reports it.
    const std::string& ScriptFileName() const { return fScriptFileName; }
    void SetScriptFileName(const std::string& aValue);
    const std::vector<std::string>& ScriptFileNames() const { return fScriptFileNames; }
    void SetScriptFileNames(const std::vector<std::string>& aValue);

    std::vector<std::string> Script;  // a host's loader fills it in OnLoadScript
    TLoadScriptEvent OnLoadScript;

    // Frees the parser, binds the structure and creates the parser for it.
    void SetDBStructure(TCustomDBStructure* Value) override;
    TCustomSQLParser* Parser() const { return fParser.get(); }

    // Fills the structure from the files in order; false when one is missing or not loaded, or
    // a parse error was recorded. The parser's messages are the extractor's afterwards.
    bool ExtractDatabase() override;
    // Fills the structure from a script text.
    bool ExtractDatabase(const std::vector<std::string>& aScript);

protected:
    // The dialect's parser for the bound structure; none without one.
    virtual std::unique_ptr<TCustomSQLParser> CreateParser();
    // Before a run: the structure's connection options are cleared and a configured server
    // version is logged.
    virtual void PrepareParser();

private:
    // Clears the structure for a run and marks it as read from a script; false without one.
    bool BeginRun();
    // Links what the objects use and takes the parser's messages; the run's result.
    bool EndRun(bool aResult);

    std::string fScriptFileName;
    std::vector<std::string> fScriptFileNames;
    std::unique_ptr<TCustomSQLParser> fParser;
};

// The Firebird variant: reads isql-style scripts with the Firebird script parser.
class TIBScriptExtract : public TCustomScriptExtract {
public:
    TIBScriptExtract();
    std::string ClassName() const override { return "TIBScriptExtract"; }

protected:
    // The Firebird script parser of NewIBScriptParser.
    std::unique_ptr<TCustomSQLParser> CreateParser() override;
};

}  // namespace qor
