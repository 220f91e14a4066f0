// Which statements of an update script would lose stored data: a table or a stored column
// dropped while its table holds rows (a re-created table included), and a change the engine warned about (a
// type conversion that may not keep every value, a column that becomes computed) on a table that
// holds rows or on an object whose rows are not counted (a domain).
#pragma once

#include "qorDBComparer.h"
#include "qorKeywords.h"
#include "qorSQLExec.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qor {

class TIBDatabase;

struct TDataLoss {
    std::string Statement;          // the statement's first line
    std::string Table;              // the table whose rows are at stake; empty when not known
    std::optional<long long> Rows;  // its rows in the target; none when not counted
    std::string Reason;
};

// The rows of a table of the target (the name as the catalogue has it); none when they could
// not be counted.
using TRowCounter = std::function<std::optional<long long>(const std::string& aTable)>;

// Whether a column of the target stores values (a computed column does not).
using TStoresValues = std::function<bool(const std::string& aTable, const std::string& aColumn)>;

// Whether a column's type change keeps every stored value (a widening the server converts in
// place); such a change is warned about for the catalogue it rewrites, and loses nothing.
using TKeepsValues = std::function<bool(const std::string& aTable, const std::string& aColumn)>;

std::vector<TDataLoss> FindDataLoss(const qor::TCustomSQLExec& aScript, const std::vector<qor::TWrnLine>& aWarnings,
                                    const TRowCounter& aRows, const TStoresValues& aStoresValues,
                                    const TKeepsValues& aKeepsValues);

class TEngineComponents;

// The statements of aEngine's executor list that would lose stored data of aTarget, judged by the
// last comparison's warnings and the columns of both structures it read; without aTarget (a script
// target) no rows are counted.
std::vector<TDataLoss> ScriptDataLoss(TEngineComponents& aEngine, const qor::TIBDatabase* aTarget);

// "DROP TABLE T: table dropped while it holds rows (T: 3 rows)".
std::string DataLossLine(const TDataLoss& aLoss);

// select count(*) of aTable on a new attachment like aLike (its name and parameters); the name
// is always double-quoted, so no text of it reaches the SQL as anything but a name. Throws
// when the server refuses.
long long CountRows(const qor::TIBDatabase& aLike, const std::string& aTable);

// How a statement is named in every line: its first line, the password hidden.
std::string FirstLine(const qor::TStatement& aStatement);

}  // namespace qor
