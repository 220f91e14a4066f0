// The properties of the database itself, read after the collations: its comment, its linger,
// each character set's default collation where it is not the set's own, and its mappings.
#include "qorIBDBExtract.h"
#include "qorIBExtract_Rows.h"

#include "qorConnection.h"
#include "qorObjs.h"
#include "qorQueryData.h"
#include "qorUtils.h"

namespace qor {

using namespace ibrows;

void TIBDBExtract::ExtractDatabaseProperties() {
    TObjs& objs = Objs();
    TQORQuery& q = Q();
    SetLines(q, {"select d.RDB$DESCRIPTION,", fRdbLinger ? "d.RDB$LINGER" : "cast(0 as integer) RDB$LINGER",
                 "from RDB$DATABASE d"});
    q.Open();
    if (!q.Eof()) {
        objs.DBDescription = qorNormalizeText(q.FieldByName("RDB$DESCRIPTION").AsString());
        objs.Linger = Int(q, "RDB$LINGER");
    }
    CloseQuery(q);
    // A character set's own collation has the set's name; any other was set as its default.
    SetLines(q, {"select RDB$CHARACTER_SET_NAME, RDB$DEFAULT_COLLATE_NAME from RDB$CHARACTER_SETS",
                 "where RDB$DEFAULT_COLLATE_NAME <> RDB$CHARACTER_SET_NAME"});
    for (q.Open(); !q.Eof(); q.Next())
        objs.CharSetCollations[NameOf(q, "RDB$CHARACTER_SET_NAME")] = NameOf(q, "RDB$DEFAULT_COLLATE_NAME");
    CloseQuery(q);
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

}  // namespace qor
