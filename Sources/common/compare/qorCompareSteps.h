// The comparison steps: each appends the DDL statements of one kind's changes to the comparer's
// statement list. TDBComparer::CompareDatabases runs them in a fixed order (dependents are
// emptied or dropped before what they depend on changes, and re-created after), so that the
// script executes from top to bottom.
//
// A step receives the comparer and reaches everything through it: MObjs() and TObjs() (master
// and target collections, paired through RefObj, ObjCreated set), SQLExec() (the statement
// list), CompareObjects (the kinds asked for), TargetOptions() (version, dialect, compare
// options of the target), AddWarning() for risky conversions, DoLogNextLine, DoErrorMessage.
// Each kind implements its steps in a file of its own (qorCompare_<Kind>.cpp); the definitions
// not written yet are the empty ones of qorCompareSteps_Pending.cpp.
#pragma once

#include <string>
#include <vector>

namespace qor {

class TDBComparer;
class TDmnData;
class TFldData;

// the database itself: character sets' default collations, linger, default SQL SECURITY, comment
void AlterDatabaseProperties(TDBComparer& aComparer);
// the database's publication (Firebird 4): enabled, new tables included, the tables included; after
// the tables are created
void AlterPublications(TDBComparer& aComparer);
// the database's mappings, after the roles they may name
void AlterMappings(TDBComparer& aComparer);

// domains
void CreateDomains(TDBComparer& aComparer);
void AlterDomains(TDBComparer& aComparer);
void DropDomains(TDBComparer& aComparer);
// A domain the server cannot change in place (a domain and a collation that a column uses cannot
// be dropped) is dropped and created again while its table columns stand on a scratch domain of
// its type without collation (a column moved to its plain type would keep the collation in use).
struct TDomainStandIn {
    std::vector<TFldData*> Columns;
    std::string Scratch;  // the scratch domain, when there are columns
};
// The name of a scratch domain: aStem and the first number from aNext on that names no domain of
// the target (a user's domain of that name would be dropped with the scratch one); aNext moves past it.
std::string ScratchDomainName(TDBComparer& aComparer, const std::string& aStem, int& aNext);
// Drops the target's aDomain after its users, its columns on a scratch domain named by aNext.
TDomainStandIn DropDomainUnderItsColumns(TDBComparer& aComparer, TDmnData& aDomain, int& aNext);
// Creates aDefinition, puts the columns back on it and drops the scratch domain.
void CreateDomainUnderItsColumns(TDBComparer& aComparer, TDmnData& aDefinition, const TDomainStandIn& aStandIn);
// "ALTER TABLE ... ALTER COLUMN ... TYPE aType" for a column of the target.
void AlterColumnType(TDBComparer& aComparer, TFldData& aColumn, const std::string& aType);
// The server changes the type of no column that a primary, unique or foreign key holds, and a
// view keeps the collation of the columns it shows: those keys of aColumn (and the foreign keys on
// them) and the views on its table are dropped, for the later steps to create them again.
void DropKeysOf(TDBComparer& aComparer, TFldData& aColumn);
// aFld's type (not a domain) with its character set, so with the set's default collation.
std::string PlainTypeWithCharSet(TFldData& aFld);

// tables
void MarkExistingTables(TDBComparer& aComparer);
void CreateTables(TDBComparer& aComparer);
void CreateTableFields(TDBComparer& aComparer);
void AlterTables(TDBComparer& aComparer);
void DropTableFieldsAndTables(TDBComparer& aComparer);
void UpdateFieldPositions(TDBComparer& aComparer);

// constraints and indices
void DropConstraints(TDBComparer& aComparer);
// aFlags tells the passes apart: 223 for the first, 32 for the second (after the procedures).
void CreateConstraints(TDBComparer& aComparer, int aFlags);
void DropIndices(TDBComparer& aComparer);
void CreateIndices(TDBComparer& aComparer);
void AlterIndices(TDBComparer& aComparer);

// views
void DropViews(TDBComparer& aComparer);
void CreateViews(TDBComparer& aComparer);
void AlterViews(TDBComparer& aComparer);

// procedures, functions, packages
void DeclareFunctions(TDBComparer& aComparer);
void AlterFunctions(TDBComparer& aComparer);
void DropFunctions(TDBComparer& aComparer);
void DropProcedures(TDBComparer& aComparer);
void CreateProcedures(TDBComparer& aComparer);
void AlterProcedures(TDBComparer& aComparer);
void DropPackages(TDBComparer& aComparer);
void AlterPackages(TDBComparer& aComparer);
void CreatePackages(TDBComparer& aComparer);

// triggers
void EmptyTriggerBodies(TDBComparer& aComparer);
void DropTriggers(TDBComparer& aComparer);
void CreateTriggers(TDBComparer& aComparer);
void AlterTriggers(TDBComparer& aComparer);

// generators, exceptions, events
void CreateGenerators(TDBComparer& aComparer);
void AlterGenerators(TDBComparer& aComparer);
void DropGenerators(TDBComparer& aComparer);
void DropExceptions(TDBComparer& aComparer);
void CreateExceptions(TDBComparer& aComparer);
void AlterExceptions(TDBComparer& aComparer);
void CreateEvents(TDBComparer& aComparer);
void AlterEvents(TDBComparer& aComparer);
void DropEvents(TDBComparer& aComparer);

// roles, grants, collations
void CreateRoles(TDBComparer& aComparer);
void AlterRoles(TDBComparer& aComparer);
void DropRoles(TDBComparer& aComparer);
void RevokeGrants(TDBComparer& aComparer);
void CreateGrants(TDBComparer& aComparer);
void CreateCollations(TDBComparer& aComparer);
void AlterCollations(TDBComparer& aComparer);
void DropCollations(TDBComparer& aComparer);

// other: schemas, and publications other than the database's own (nothing of the kind in a
// Firebird database)
void CreateSchemas(TDBComparer& aComparer);
void AlterSchemaDescriptions(TDBComparer& aComparer);
void DropSchemas(TDBComparer& aComparer);
void DropPublications(TDBComparer& aComparer);
void CreatePublications(TDBComparer& aComparer);

}  // namespace qor
