// The properties of the database itself: the default collation of each character set, the
// linger and the database's comment, which change in place and are written before the domains and
// tables (whose columns take a character set's default collation when they name none); its page
// size, shadows and secondary files, which the update does not change (named as warnings); and
// its mappings, created, altered or dropped after the roles.
#include "qorCompareSteps.h"

#include "qorCompareGroup.h"
#include "qorDBComparer.h"
#include "qorObjs.h"
#include "qorSQLExec.h"
#include "qorUtils.h"

#include <algorithm>
#include <set>
#include <string>
#include <tuple>

namespace qor {

namespace {

// A character set's default collation: the one set by ALTER CHARACTER SET, else its own.
std::string DefaultCollation(const qor::TObjs& aObjs, const std::string& aCharSet) {
    const auto found = aObjs.CharSetCollations.find(aCharSet);
    return found == aObjs.CharSetCollations.end() ? aCharSet : found->second;
}

}  // namespace

void AlterDatabaseProperties(TDBComparer& aComparer) {
    qor::TObjs* m = aComparer.MObjs();
    qor::TObjs* t = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    if (!m || !t || !exec || t->DatabaseType() != dbInterBase) return;
    const TIBSQLServerVersionType version = aComparer.TargetOptions().SQLServerVersion;
    // Only a backup restored with another page size changes it: named, never written.
    const int masterPageSize = m->IBServerOptions.IBDatabaseOptions.PageSize;
    const int targetPageSize = t->IBServerOptions.IBDatabaseOptions.PageSize;
    if (masterPageSize != 0 && targetPageSize != 0 && masterPageSize != targetPageSize)
        aComparer.AddUnmendedDifference("Database: page size " + std::to_string(masterPageSize) +
                                        " in the master, " + std::to_string(targetPageSize) +
                                        " in the target; the page size of an existing database is not changed "
                                        "(a backup restored with the new page size changes it)");
    // Shadows and secondary files are files of the server: the same file cannot serve two
    // databases, and a path of the master's server need not exist on the target's. Named.
    if (m->FilesRead && t->FilesRead)
        for (const auto& [own, other, side, otherSide] :
             {std::tuple{m, t, "master", "target"}, std::tuple{t, m, "target", "master"}})
            for (const std::string& file : own->Files)
                if (std::find(other->Files.begin(), other->Files.end(), file) == other->Files.end())
                    aComparer.AddUnmendedDifference(std::string("Database: ") + file + " in the " + side +
                                                    ", not in the " + otherSide +
                                                    "; shadows and secondary files are not made or dropped by "
                                                    "the update (they are files of the server)");
    TCompareGroup group(exec, "/* Alter database... */");

    std::set<std::string> charSets;
    for (const qor::TObjs* objs : {m, t})
        for (const auto& [charSet, collation] : objs->CharSetCollations) charSets.insert(charSet);
    for (const std::string& charSet : charSets) {
        const std::string collation = DefaultCollation(*m, charSet);
        if (collation == DefaultCollation(*t, charSet) || !IsPlainCharSetName(charSet)) continue;
        group.Enter();
        exec->Add("ALTER CHARACTER SET " + charSet + " SET DEFAULT COLLATION " + aComparer.QuoteIdent(collation),
                  stStatement, charSet, dboDatabase, odbAlter);
    }

    const TIBSQLServerVersionSet withLinger{st_Firebird_30, st_Firebird_40};
    if (m->Linger != t->Linger && withLinger.Contains(version)) {
        group.Enter();
        exec->Add(m->Linger == 0 ? std::string("ALTER DATABASE DROP LINGER")
                                 : "ALTER DATABASE SET LINGER TO " + std::to_string(m->Linger),
                  stStatement, "LINGER", dboDatabase, odbAlter);
    }

    if (aComparer.CompareObjects.Contains(coDescription) && m->DBDescription != t->DBDescription &&
        aComparer.IBCompareOptions().UpdateDescriptionMode == udComment) {
        group.Enter();
        exec->Add("COMMENT ON DATABASE IS " +
                      (m->DBDescription.empty() ? std::string("NULL") : qorQuotedStr(m->DBDescription, dbInterBase)),
                  stStatement, "COMMENT", dboDatabase, odbAlter);
    }
    group.Close();
}

void AlterMappings(TDBComparer& aComparer) {
    qor::TObjs* m = aComparer.MObjs();
    qor::TObjs* t = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    const TIBSQLServerVersionSet withMappings{st_Firebird_30, st_Firebird_40};
    if (!m || !t || !exec || t->DatabaseType() != dbInterBase ||
        !withMappings.Contains(aComparer.TargetOptions().SQLServerVersion))
        return;
    const auto quote = [&aComparer](const std::string& aName) { return aComparer.QuoteIdent(aName); };
    TCompareGroup group(exec, "/* Alter mapping... */");
    for (const auto& [name, mapping] : t->Mappings) {
        if (m->Mappings.contains(name)) continue;
        group.Enter();
        exec->Add("DROP MAPPING " + quote(name), stStatement, name, dboDatabase, odbDrop);
    }
    for (const auto& [name, mapping] : m->Mappings) {
        const auto had = t->Mappings.find(name);
        if (had != t->Mappings.end() && had->second == mapping) continue;
        group.Enter();
        exec->Add(had == t->Mappings.end() ? mapping.Def(quote) : "CREATE OR ALTER" + mapping.Def(quote).substr(6),
                  stStatement, name, dboDatabase, had == t->Mappings.end() ? odbCreate : odbAlter);
    }
    group.Close();
}

}  // namespace qor
