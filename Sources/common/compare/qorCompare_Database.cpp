// The properties of the database itself: the default collation of each character set, the
// linger and the database's comment, which change in place and are written before the domains and
// tables (whose columns take a character set's default collation when they name none), and its
// default SQL SECURITY (Firebird 4); its publication (Firebird 4), after the tables; its page
// size, shadows and secondary files, which the update does not change (named as warnings); and
// its mappings, created, altered or dropped after the roles.
#include "qorCompareSteps.h"

#include "qorComp_Tbl.h"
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

    if (m->SqlSecurityDefiner != t->SqlSecurityDefiner && version == st_Firebird_40) {
        group.Enter();
        exec->Add(std::string("ALTER DATABASE SET DEFAULT SQL SECURITY ") + (m->SqlSecurityDefiner ? "DEFINER" : "INVOKER"),
                  stStatement, "SQL SECURITY", dboDatabase, odbAlter);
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

void AlterPublications(TDBComparer& aComparer) {
    qor::TObjs* m = aComparer.MObjs();
    qor::TObjs* t = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    if (!m || !t || !exec || t->DatabaseType() != dbInterBase ||
        aComparer.TargetOptions().SQLServerVersion != st_Firebird_40)
        return;
    TCompareGroup group(exec, "/* Alter publication... */");
    const auto add = [&](const std::string& aText, const std::string& aName) {
        group.Enter();
        exec->Add("ALTER DATABASE " + aText, stStatement, aName, dboDatabase, odbAlter);
    };
    if (m->PublicationActive != t->PublicationActive)
        add(m->PublicationActive ? "ENABLE PUBLICATION" : "DISABLE PUBLICATION", "PUBLICATION");
    // A table the update created (or created again) is in the publication when new tables are
    // included in it; the others are as the target has them. INCLUDE ALL and EXCLUDE ALL set
    // every table as they set the new ones.
    bool allTables = t->PublicationAutoEnable;
    const bool setAll = m->PublicationAutoEnable != t->PublicationAutoEnable;
    if (setAll) {
        allTables = m->PublicationAutoEnable;
        add(allTables ? "INCLUDE ALL TO PUBLICATION" : "EXCLUDE ALL FROM PUBLICATION", "PUBLICATION");
    }
    for (TTblData* table : m->Tbl.As<TTblData>()) {
        if (table->CompExclude) continue;
        const auto* twin = dynamic_cast<const TTblData*>(table->RefObj());
        const bool published = twin && table->Exists && !setAll ? twin->Published : allTables;
        if (published == table->Published) continue;
        add((table->Published ? "INCLUDE TABLE " : "EXCLUDE TABLE ") + table->ObjFullName() +
                (table->Published ? " TO PUBLICATION" : " FROM PUBLICATION"),
            table->ObjName());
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
