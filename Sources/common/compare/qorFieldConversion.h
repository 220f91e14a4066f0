// Column type conversion: how a column that both databases have, but with another definition,
// is brought to the master's definition in the target. The server's own DDL where it can
// (ALTER COLUMN ... TYPE, SET/DROP NOT NULL, SET/DROP DEFAULT), the system tables (RDB$FIELDS,
// RDB$RELATION_FIELDS, RDB$FIELD_DIMENSIONS) or a scratch column or domain on servers that let
// them be written, and otherwise a refusal: a comment in the script and a warning line, so that
// no difference is passed over in silence.
#pragma once

#include <string>

namespace qor {

class TDBComparer;
class TFldData;
class TTblData;

// The compare options allow data type conversion and the target lets its system tables be
// written (servers before Firebird 3).
bool SysTablesConversionAllowed(TDBComparer& aComparer);

// 1 when B's values fit A's type (a widening or same range), -1 when some may be lost, 0 for the
// same type; a domain-based item is judged by its domain's type.
int CompareDataTypes(TFldData* A, TFldData* B);

// The full comparison of master column aMaster and its target twin aTarget of table aTable.
// Changed is set when a length, computed-column or nullability statement was written.
void AlterField(TDBComparer& aComparer, TTblData* aTable, TFldData* aMaster, TFldData* aTarget, bool& Changed);

// The warning line of a statement that makes a column or domain NOT NULL: it fails while rows
// hold NULL there.
std::string NotNullWarning(const std::string& aWhat);

// The type change through the server's DDL.
void AlterFieldType(TDBComparer& aComparer, TTblData* aTable, TFldData* aMaster, TFldData* aTarget);

// The type change through the system tables (refused where they cannot be written).
void ConvertFieldSys(TDBComparer& aComparer, TTblData* aTable, TFldData* aMaster, TFldData* aTarget);

}  // namespace qor
