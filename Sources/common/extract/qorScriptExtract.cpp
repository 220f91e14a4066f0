/*
 * Turns a list of DDL script files, or a script text passed in, into a database structure through
 * a dialect's parser. Binding a structure creates the parser and routes its errors, log lines,
 * debug text and progress into the extractor's own handlers. Setting the file name expands quoted
 * lists and wildcards into the ordered list that ExtractDatabase walks. Each run clears the
 * structure in BeginRun, parses every file or loaded text into it, and ends in EndRun, which links
 * dependencies only when no error was recorded and copies the parser's messages to the extractor.
 */
#include "qorScriptExtract.h"

#include "qorIBScriptParser.h"
#include "qorObjs.h"

#include <algorithm>
#include <filesystem>

namespace qor {

namespace {

// "*" any run of characters, "?" any one character; case matters.
bool MatchesPattern(std::string_view aName, std::string_view aPattern) {
    // An empty pattern matches only an empty name; each level of recursion consumes one pattern
    // character.
    if (aPattern.empty()) return aName.empty();
    // The star tries every split, from matching nothing up to the whole rest: for "a*c" against
    // "abc", after 'a' it tries "bc", then "c" against "c", which matches.
    if (aPattern.front() == '*') {
        for (std::size_t skip = 0; skip <= aName.size(); ++skip)
            if (MatchesPattern(aName.substr(skip), aPattern.substr(1))) return true;
        return false;
    }
    if (aName.empty() || (aPattern.front() != '?' && aPattern.front() != aName.front())) return false;
    return MatchesPattern(aName.substr(1), aPattern.substr(1));
}

// The files a name stands for: itself without wildcards, else the matching files of its directory.
void ExpandName(const std::string& aName, std::vector<std::string>& aNames) {
    // An empty name adds nothing.
    if (aName.empty()) return;
    const std::filesystem::path path(aName);
    const std::string pattern = path.filename().string();
    // Only the last path element may hold wildcards; the directory part is taken literally.
    if (pattern.find_first_of("*?") == std::string::npos) {
        aNames.push_back(aName);
        return;
    }
    std::vector<std::string> matches;
    std::error_code ec;
    // A bare pattern such as "*.sql" searches the current directory, and since its parent path is
    // empty the matches are added as bare file names.
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // The error_code overloads keep a missing or unreadable directory from throwing; the loop then
    // yields nothing, so a pattern without matches adds no names.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec) && MatchesPattern(entry.path().filename().string(), pattern))
            matches.push_back((path.parent_path() / entry.path().filename()).string());
    // Directory order is unspecified, so the matches are sorted to give a stable parse order.
    std::sort(matches.begin(), matches.end());
    aNames.insert(aNames.end(), matches.begin(), matches.end());
}

}  // namespace

TCustomScriptExtract::TCustomScriptExtract() = default;
TCustomScriptExtract::~TCustomScriptExtract() = default;

std::unique_ptr<TCustomSQLParser> TCustomScriptExtract::CreateParser() { return nullptr; }

void TCustomScriptExtract::SetScriptFileName(const std::string& aValue) {
    fScriptFileName = aValue;
    fScriptFileNames.clear();
    // A value that opens with a quote and holds a blank is read as a list of quoted names:
    // "\"a.sql\" \"b*.sql\"" yields a.sql, then the expansion of b*.sql.
    if (!aValue.empty() && aValue.front() == '"' && aValue.find(' ') != std::string::npos) {
        // After each name pos moves past its closing quote and the next find skips the blank to
        // the next opening quote; an unclosed last name runs to the end of the value.
        for (std::size_t pos = aValue.find('"'); pos != std::string::npos; pos = aValue.find('"', pos)) {
            const std::size_t end = aValue.find('"', pos + 1);
            ExpandName(aValue.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1),
                       fScriptFileNames);
            if (end == std::string::npos) break;
            pos = end + 1;
        }
        return;
    }
    std::string name = aValue;
    // A single name may still come quoted; the quotes are dropped before expansion.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    ExpandName(name, fScriptFileNames);
}

void TCustomScriptExtract::SetScriptFileNames(const std::vector<std::string>& aValue) {
    fScriptFileNames = aValue;
    fScriptFileName.clear();
    // Rebuilds the quoted-list form, so {a.sql, b.sql} gives "\"a.sql\" \"b.sql\""; the names are
    // stored as given, without wildcard expansion.
    for (const std::string& name : aValue) fScriptFileName += (fScriptFileName.empty() ? "\"" : " \"") + name + "\"";
}

void TCustomScriptExtract::SetDBStructure(TCustomDBStructure* Value) {
    // The old parser was made for the previous structure, so it goes before the new one is bound;
    // without a structure no parser is created.
    fParser.reset();
    TCustomExtract::SetDBStructure(Value);
    if (!DBStructure()) return;
    fParser = CreateParser();
    if (!fParser) return;
    // Through the extractor's handlers as they are at the time of each message.
    fParser->OnErrorMessage = [this](TObject*, const std::string& aText) {
        if (OnErrorMessage)
            OnErrorMessage(this, aText);
        else
            ShowMessage(aText);
    };
    fParser->OnLogNextLine = [this](TObject*, const std::string& aText) { DoLogNextLine(aText); };
    fParser->OnDebugMessage = [this](TObject*, const std::string& aText) { DoDebugMessage(aText); };
    fParser->OnProgressUpdate = [this](TObject*, int aValue, int aMax) { DoProgressUpdate(aValue, aMax); };
}

void TCustomScriptExtract::PrepareParser() {
    DBStructure()->Objs()->ConnectionOptions.Clear();
    LogDefinedSQLVersion();
}

bool TCustomScriptExtract::BeginRun() {
    TCustomExtract::ExtractDatabase();
    // Every later step dereferences the structure, its objects and the parser, so a run without
    // them stops here with an error message.
    if (!DBStructure() || !DBStructure()->Objs() || !fParser) {
        DoErrorMessage("DBStructure not assigned. (" + ClassName() + ") " + Name);
        return false;
    }
    // The name prefix is a setting of the structure: it survives the clearing.
    const std::string prefix = DBStructure()->db_prefix();
    DBStructure()->Clear();
    DBStructure()->SetDb_prefix(prefix);
    DBStructure()->Objs()->ExtractFrom = efScript;
    DBStructure()->SetDatabaseType(fDatabaseType);
    Script.clear();
    // Messages of an earlier run are dropped, so EndRun judges this run alone.
    fParser->MsgManager().Clear();
    // The parser first gets the whole file-name string; ExtractDatabase then sets each file's own
    // name before parsing a loaded text.
    fParser->SetScriptFileName(fScriptFileName);
    PrepareParser();
    return true;
}

bool TCustomScriptExtract::EndRun(bool aResult) {
    // Dependencies are linked only when the run succeeded and the parser recorded no error.
    aResult = aResult && !fParser->MsgManager().IsErr();
    if (aResult) fParser->Link_Depend();
    fMsgMngr.CopyFrom(&fParser->MsgManager());
    return aResult && !fMsgMngr.IsErr();
}

bool TCustomScriptExtract::ExtractDatabase() {
    if (!BeginRun()) return false;
    // A wildcard that matched nothing leaves the list empty, and the run fails here after BeginRun
    // has already cleared the structure.
    if (fScriptFileNames.empty()) {
        DoErrorMessage("ScriptFileName(s) is empty. (" + ClassName() + ") " + Name);
        return false;
    }
    TObjs* objs = dynamic_cast<TObjs*>(DBStructure()->Objs());
    bool result = true;
    for (const std::string& name : fScriptFileNames) {
        // With a loader set, the host supplies each file's lines and nothing is read from disk, so
        // the file check below is skipped.
        if (OnLoadScript) {
            bool loaded = false;
            Script.clear();
            OnLoadScript(this, name, Script, loaded);
            if (!loaded) {
                DoErrorMessage("Script not load: " + name);
                result = false;
                // A failed file makes the run false, but the remaining files are still parsed.
                continue;
            }
            fParser->SetScriptFileName(name);
            fParser->ParseScript(Script, objs);
        } else {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(name, ec)) {
                DoErrorMessage("File not found: " + name);
                result = false;
                continue;
            }
            fParser->ParseFile(name, objs);
        }
        // The parser's messages are cleared only in BeginRun, so once any file records an error
        // every later iteration keeps the result false.
        result = result && !fParser->MsgManager().IsErr();
    }
    return EndRun(result);
}

bool TCustomScriptExtract::ExtractDatabase(const std::vector<std::string>& aScript) {
    if (!BeginRun()) return false;
    // No file list is needed here; the result rests only on the errors the parser records.
    fParser->ParseScript(aScript, dynamic_cast<TObjs*>(DBStructure()->Objs()));
    return EndRun(true);
}

TIBScriptExtract::TIBScriptExtract() { fDatabaseType = dbInterBase; }

std::unique_ptr<TCustomSQLParser> TIBScriptExtract::CreateParser() { return NewIBScriptParser(this); }

}  // namespace qor
