// The properties of the database itself, read after the collations: its comment, its linger, its
// default SQL SECURITY and publication (Firebird 4),
// each character set's default collation where it is not the set's own, its owner, its shadows and
// secondary files, and its mappings.
#include "qorIBDBExtract.h"
#include "qorIBExtract_Rows.h"

#include "qorConnection.h"
#include "qorObjs.h"
#include "qorQueryData.h"
#include "qorUtils.h"

#include <string>

namespace qor {

using namespace ibrows;

void TIBDBExtract::ExtractDatabaseProperties() {
    TObjs& objs = Objs();
    TQORQuery& q = Q();
    SetLines(q, {"select d.RDB$DESCRIPTION,", fRdbLinger ? "d.RDB$LINGER" : "cast(0 as integer) RDB$LINGER",
                 fRdbSqlSecurity ? ", d.RDB$SQL_SECURITY" : nullptr, "from RDB$DATABASE d"});
    q.Open();
    if (!q.Eof()) {
        objs.DBDescription = qorNormalizeText(q.FieldByName("RDB$DESCRIPTION").AsString());
        objs.Linger = Int(q, "RDB$LINGER");
        // NULL and INVOKER both leave routines and triggers run with the caller's rights.
        objs.SqlSecurityDefiner = SqlSecurityOf(q) == "DEFINER";
    }
    CloseQuery(q);
    if (fRdbSqlSecurity) {
        // The database's own publication (Firebird 4 and 5 have no other).
        SetLines(q, {"select RDB$ACTIVE_FLAG, RDB$AUTO_ENABLE from RDB$PUBLICATIONS",
                     "where RDB$PUBLICATION_NAME = 'RDB$DEFAULT'"});
        q.Open();
        if (!q.Eof()) {
            objs.PublicationActive = Int(q, "RDB$ACTIVE_FLAG") != 0;
            objs.PublicationAutoEnable = Int(q, "RDB$AUTO_ENABLE") != 0;
        }
        CloseQuery(q);
    }
    // A character set's own collation has the set's name; any other was set as its default.
    SetLines(q, {"select RDB$CHARACTER_SET_NAME, RDB$DEFAULT_COLLATE_NAME from RDB$CHARACTER_SETS",
                 "where RDB$DEFAULT_COLLATE_NAME <> RDB$CHARACTER_SET_NAME"});
    for (q.Open(); !q.Eof(); q.Next())
        objs.CharSetCollations[NameOf(q, "RDB$CHARACTER_SET_NAME")] = NameOf(q, "RDB$DEFAULT_COLLATE_NAME");
    CloseQuery(q);
    SetLines(q, {"select RDB$OWNER_NAME from RDB$RELATIONS where RDB$RELATION_NAME = 'RDB$DATABASE'"});
    q.Open();
    if (!q.Eof()) objs.DatabaseOwner = NameOf(q, "RDB$OWNER_NAME");
    CloseQuery(q);
    ExtractDatabaseFiles();
    if (!fRdbAuthMapping) return;
    SetLines(q, {"select RDB$MAP_NAME, RDB$MAP_USING, RDB$MAP_PLUGIN, RDB$MAP_DB, RDB$MAP_FROM_TYPE, RDB$MAP_FROM,",
                 "RDB$MAP_TO_TYPE, RDB$MAP_TO from RDB$AUTH_MAPPING where coalesce(RDB$SYSTEM_FLAG, 0) = 0"});
    for (q.Open(); !q.Eof(); q.Next()) {
        TMapping mapping;
        mapping.Name = NameOf(q, "RDB$MAP_NAME");
        mapping.Using = NameOf(q, "RDB$MAP_USING");
        mapping.Plugin = NameOf(q, "RDB$MAP_PLUGIN");
        mapping.Database = NameOf(q, "RDB$MAP_DB");
        mapping.FromType = NameOf(q, "RDB$MAP_FROM_TYPE");
        mapping.From = NameOf(q, "RDB$MAP_FROM");
        mapping.ToRole = Int(q, "RDB$MAP_TO_TYPE") == 1;
        mapping.To = NameOf(q, "RDB$MAP_TO");
        objs.Mappings[mapping.Name] = mapping;
    }
    CloseQuery(q);
}

void TIBDBExtract::ExtractDatabaseFiles() {
    TObjs& objs = Objs();
    TQORQuery& q = Q();
    // Flags of RDB$FILES: a shadow's file, a manual shadow, a conditional one, the delta file of
    // a backup in progress (the server's own, left out).
    constexpr int kManual = 4, kConditional = 16, kDifference = 32;
    SetLines(q, {"select RDB$FILE_NAME, RDB$FILE_SEQUENCE, RDB$FILE_START, RDB$FILE_LENGTH, RDB$FILE_FLAGS,",
                 "RDB$SHADOW_NUMBER from RDB$FILES order by RDB$SHADOW_NUMBER, RDB$FILE_SEQUENCE"});
    for (q.Open(); !q.Eof(); q.Next()) {
        const int flags = Int(q, "RDB$FILE_FLAGS");
        if (flags & kDifference) continue;
        const int shadow = Int(q, "RDB$SHADOW_NUMBER");
        const int start = Int(q, "RDB$FILE_START");
        const int length = Int(q, "RDB$FILE_LENGTH");
        std::string text = "'" + NameOf(q, "RDB$FILE_NAME") + "'";
        if (length > 0) text += " LENGTH " + std::to_string(length);
        if (start > 0) text += " STARTING AT " + std::to_string(start);
        if (shadow > 0 && Int(q, "RDB$FILE_SEQUENCE") == 0) {
            text = "SHADOW " + std::to_string(shadow) + " " + text + ((flags & kManual) ? " MANUAL" : " AUTO") +
                   ((flags & kConditional) ? " CONDITIONAL" : "");
            objs.Files.push_back(text);
        } else if (shadow > 0 && !objs.Files.empty()) {
            objs.Files.back() += " FILE " + text;  // the next file of the same shadow
        } else {
            objs.Files.push_back("FILE " + text);
        }
    }
    CloseQuery(q);
    objs.FilesRead = true;
}

}  // namespace qor
