/*
 * Finds the statements of an update script that would lose the target's stored data, and renders
 * each one as a line. FindDataLoss walks the script twice. The first pass notes every table the
 * script creates. The second flags drops of tables and of stored columns. It then takes the
 * comparer's warnings for statements not yet listed. Row counts, whether a column stores values,
 * and whether a type change keeps them all come in as callbacks; ScriptDataLoss builds these from
 * the comparer's structures and CountRows. Within one call each table is counted at most once, and
 * each statement is listed at most once.
 */
#include "qorDataLossGate.h"

#include "qorComp_Fld.h"
#include "qorComp_Tbl.h"
#include "qorEngineComponents.h"
#include "qorFieldConversion.h"
#include "qorIBAttachment.h"
#include "qorIBSQL.h"
#include "qorStatement.h"
#include "qorUtils.h"

#include <map>
#include <set>

namespace qor {

namespace {

// The table whose rows a statement touches, when it acts on a table or a column.
std::string TableOf(const qor::TStatement& aStatement) {
    if (aStatement.ObjType == qor::dboTable) return CatalogueName(aStatement.ObjName);
    // A column statement names its table in OwnName. Any other object type yields an empty name,
    // which FindDataLoss leaves uncounted.
    if (aStatement.ObjType == qor::dboField) return CatalogueName(aStatement.OwnName);
    return {};
}

}  // namespace

std::string FirstLine(const qor::TStatement& aStatement) {
    std::string text = qor::qorTrim(aStatement.DisplayText());
    // The comment a statement begins with says less than its first line of SQL.
    for (std::size_t end; text.starts_with("/*") && (end = text.find("*/")) != std::string::npos;) {
        const std::string rest = qor::qorTrim(text.substr(end + 2));
        if (rest.empty()) break;
        text = rest;
    }
    const std::vector<std::string> lines = qor::qorSplitLines(text);
    // An empty text falls back to the statement's caption.
    return lines.empty() ? aStatement.Caption() : qor::qorTrim(lines.front());
}

std::vector<TDataLoss> FindDataLoss(const qor::TCustomSQLExec& aScript, const std::vector<qor::TWrnLine>& aWarnings,
                                    const TRowCounter& aRows, const TStoresValues& aStoresValues,
                                    const TKeepsValues& aKeepsValues) {
    // Counts are cached by table name, and a failed count is cached as none too, so the callback
    // runs at most once per table.
    std::map<std::string, std::optional<long long>> counted;
    auto rows = [&](const std::string& aTable) {
        auto it = counted.find(aTable);
        if (it == counted.end()) it = counted.emplace(aTable, aRows(aTable)).first;
        return it->second;
    };
    // These are gathered before the main pass, so a DROP TABLE is reported as a re-creation even
    // when its CREATE comes later in the script.
    std::set<std::string> createdTables;
    for (int i = 0; i < aScript.StatementsCount(); ++i) {
        const qor::TStatement& st = *aScript.Statement(i);
        if (st.ObjType == qor::dboTable && st.Operation == qor::odbCreate) createdTables.insert(CatalogueName(st.ObjName));
    }

    std::vector<TDataLoss> losses;
    std::set<const qor::TStatement*> listed;
    // What the script itself created before dropping it (a scratch object) held none of the
    // target's data.
    std::set<std::string> createdSoFar;
    // The key combines type, table and name, so a column is told apart from a same-named column of
    // another table. For example, column C of T is "<type> T.C".
    const auto objectOf = [](const qor::TStatement& aStatement) {
        return std::to_string(aStatement.ObjType) + " " + TableOf(aStatement) + "." + CatalogueName(aStatement.ObjName);
    };
    for (int i = 0; i < aScript.StatementsCount(); ++i) {
        const qor::TStatement& st = *aScript.Statement(i);
        if (st.ObjType != qor::dboTable && st.ObjType != qor::dboField) continue;
        if (!qor::qorChangesDatabase(st.Typ)) continue;
        // A create is recorded before the drop check. A drop that follows a create of the same
        // object is therefore skipped, while a drop that comes before its own create is still
        // reported.
        if (st.Operation == qor::odbCreate) createdSoFar.insert(objectOf(st));
        if (st.Operation != qor::odbDrop || createdSoFar.count(objectOf(st))) continue;
        const std::string table = TableOf(st);
        // A computed column holds no data, so dropping it loses nothing.
        if (st.ObjType == qor::dboField && !aStoresValues(table, CatalogueName(st.ObjName))) continue;
        // Rows that could not be counted are taken to be at stake.
        const std::optional<long long> n = rows(table);
        // An empty optional never equals 0, so only a table counted as empty is skipped.
        if (n == 0) continue;
        // The reason depends on the statement's type first. Any dropped column gets the column
        // reason; a dropped table that the script also creates is a re-creation.
        std::string reason = st.ObjType == qor::dboField ? "column dropped while its table holds rows"
                             : createdTables.count(table) ? "table re-created, its rows are not kept"
                                                          : "table dropped while it holds rows";
        losses.push_back({FirstLine(st), table, n, reason});
        listed.insert(&st);
    }
    for (const qor::TWrnLine& warning : aWarnings) {
        const qor::TStatement* st = warning.Statement;
        // A change the script refuses is only a comment: nothing of it runs. A NOT NULL set on
        // rows that hold NULL fails instead of losing anything.
        if (!st || !qor::qorChangesDatabase(st->Typ) || listed.count(st)) continue;
        // A warning is recognised by its ending, which is what NotNullWarning gives for an empty
        // argument, whatever name stands before it.
        if (warning.Text.ends_with(qor::NotNullWarning(""))) continue;
        const std::string table = TableOf(*st);
        // The server converts each stored value of an ALTER COLUMN ... TYPE, or refuses the
        // statement; a catalogue rewrite has no such check.
        if (st->ObjType == qor::dboField && st->Operation == qor::odbAlter && FirstLine(*st).starts_with("ALTER TABLE ") &&
            aKeepsValues(table, CatalogueName(st->ObjName)))
            continue;
        // A warning on an object with no table is reported without a count.
        const std::optional<long long> n = table.empty() ? std::nullopt : rows(table);
        if (n == 0) continue;
        losses.push_back({FirstLine(*st), table, n, warning.Text});
        listed.insert(st);
    }
    return losses;
}

// The callbacks capture the comparer's structure pointers when this function is called. With a
// null target structure there is no external-table shortcut and every column counts as storing
// values. With either structure null, no type change counts as keeping values.
std::vector<TDataLoss> ScriptDataLoss(TEngineComponents& aEngine, const qor::TIBDatabase* aTarget) {
    return FindDataLoss(aEngine.aIBSQLExec, aEngine.aDBComparer.WrnScript(),
                        [aTarget, target = aEngine.aDBComparer.TObjs()](
                            const std::string& aTable) -> std::optional<long long> {
                            // An external table's rows are in its file, which no statement removes.
                            if (const qor::TTblData* table = target ? target->GetTable(aTable) : nullptr;
                                table && !table->ExternalFile.empty())
                                return 0;
                            if (!aTarget) return std::nullopt;
                            try {
                                // Any std::exception from counting leaves the table uncounted
                                // instead of ending the scan.
                                return CountRows(*aTarget, aTable);
                            } catch (const std::exception&) {
                                return std::nullopt;
                            }
                        },
                        [target = aEngine.aDBComparer.TObjs()](const std::string& aTable, const std::string& aColumn) {
                            const qor::TFldData* column = target ? target->GetTableField(aTable, aColumn) : nullptr;
                            // A column missing from the target's structure counts as storing
                            // values.
                            return !column || !column->Computed();
                        },
                        [master = aEngine.aDBComparer.MObjs(), target = aEngine.aDBComparer.TObjs()](
                            const std::string& aTable, const std::string& aColumn) {
                            qor::TFldData* to = master ? master->GetTableField(aTable, aColumn) : nullptr;
                            qor::TFldData* from = target ? target->GetTableField(aTable, aColumn) : nullptr;
                            // The engine's own rating, by which it alters a type in place.
                            return to && from && !to->Computed() && !from->Computed() && qor::CompareDataTypes(to, from) >= 0;
                        });
}

std::string DataLossLine(const TDataLoss& aLoss) {
    std::string line = aLoss.Statement + ": " + aLoss.Reason;
    // With rows set to 1 the line ends "(T: 1 row)". When rows are unset it ends "(T: rows not
    // counted)", or "(rows not counted)" if the table is unknown.
    if (aLoss.Rows)
        line += " (" + aLoss.Table + ": " + std::to_string(*aLoss.Rows) + (*aLoss.Rows == 1 ? " row)" : " rows)");
    else
        line += " (" + (aLoss.Table.empty() ? std::string() : aLoss.Table + ": ") + "rows not counted)";
    return line;
}

// Opens a separate attachment in dialect 3 with UTF8, so the double-quoted name is read as an
// exact identifier whatever the host attachment uses.
long long CountRows(const qor::TIBDatabase& aLike, const std::string& aTable) {
    qor::TIBDatabase db;
    db.DatabaseName = aLike.DatabaseName;
    db.Params = aLike.Params;
    db.SQLDialect = 3;
    db.SetParamValue("lc_ctype", "UTF8");
    db.Open();
    qor::TIBTransaction transaction;
    // A read-only snapshot that reports lock conflicts at once instead of waiting.
    transaction.Params = {"read", "concurrency", "nowait"};
    transaction.SetDefaultDatabase(&db);
    qor::TIBSQL query;
    query.SetDatabase(&db);
    query.SetTransaction(&transaction);
    std::string quoted = "\"";
    // Each embedded quote is doubled: T"X becomes "T""X" once the closing quote is added.
    for (char c : aTable) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    query.SQL().SetText("select count(*) from " + quoted + "\"");
    query.ExecQuery();
    // A result without a row gives 0.
    const long long n = query.Next() ? std::stoll(query.Fields()[0].AsString()) : 0;
    transaction.Commit();
    return n;
}

}  // namespace qor
