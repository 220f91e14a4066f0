// Row-by-row comparison of one master table with one target table, matched by key columns:
// the INSERT, UPDATE and DELETE statements that make the target's rows equal to the master's go
// to a script file in merge order and to an executor's statement list as deletes, then updates,
// then inserts; blob values go to a side file. Both tables are read once, forward only and in
// key order; only the statements produced are held until the table's merge ends.
#pragma once

#include "qorComponent.h"
#include "qorConnection.h"
#include "qorEvents.h"
#include "qorIBOptions.h"
#include "qorMsgManager.h"
#include "qorSQLExec.h"
#include "qorTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qor {

enum TDataCompareOperation : int {
    dcopInsert = 0,
    dcopUpdate = 1,
    dcopDelete = 2,
};
using TDataCompareOperations = TSet<TDataCompareOperation>;

// Replaces the built-in value comparison: the sign orders the master value against the target value.
using TCompareFieldsEvent = std::function<int(TObject* Sender, TQORField& aMasterField, TQORField& aTargetField)>;
// Fills the column lists of both sides for this run.
using TGetFieldListsEvent =
    std::function<void(TObject* Sender, std::vector<std::string>& aMasterList, std::vector<std::string>& aTargetList)>;
// Supplies the query texts of both sides; a text left empty keeps the built one.
using TGetSQLEvent = std::function<void(TObject* Sender, std::string& aMasterSQL, std::string& aTargetSQL)>;
// May replace the literal written for a master value.
using TGetDataValueEvent = std::function<void(TObject* Sender, TQORField& aMasterField, std::string& aValue)>;
// A statement is about to be produced; setting Accept false drops it.
using TAddResultSQLEvent =
    std::function<void(TObject* Sender, bool& Accept, const std::string& aText, TStatType aTyp,
                       const std::string& aObjName, TDbObject aObjType, TDbOperation aOperation)>;
// The immediate-update query with its parameters set, before it executes.
using TBeforeOpenQueryEvent = std::function<void(TObject* Sender, TQORQuery& aQuery)>;

// A column of a table as the catalogue describes it.
struct TCmpColumnInfo {
    std::string Name;
    int FieldType = 0;  // rdb$field_type: 14 CHAR, 37 VARCHAR, 261 BLOB ...
    int FieldLength = 0;  // bytes
    int CharLength = 0;   // characters of text columns
    int CharSetId = 0;    // 0 NONE, 1 OCTETS ...
    std::string CharSetName;  // the column's character set, "" for columns without one
    int Dimensions = 0;       // of array columns
    bool Computed = false;
    bool IsText() const { return FieldType == 14 || FieldType == 37 || FieldType == 40; }
    bool IsBlob() const { return FieldType == 261; }
    bool IsArray() const { return Dimensions > 0; }
};

class TTableDataComparer;

// The column settings of one side and the lists resolved from them for one run.
class TCmpTableOptions : public TObject {
public:
    TCmpTableOptions() = default;
    TCmpTableOptions(const TCmpTableOptions&) = delete;
    TCmpTableOptions& operator=(const TCmpTableOptions&) = delete;

    std::string ClassName() const override { return "TCmpTableOptions"; }

    std::vector<std::string> KeyFields;      // key columns of this side
    std::vector<std::string> DataFields;     // compared columns of this side
    std::vector<std::string> ExcludeFields;  // columns never compared
    bool AllowSystemTables = false;          // stored only

    const std::string& TableName() const { return fTableName; }
    TQORCustomConnection* Connection() const { return fConnection; }

    // The name as generated SQL of the side's connection writes it (double-quoted in dialect 3
    // when it needs quotes); unchanged without a connection.
    std::string QuoteIdent(const std::string& aIdent) const;

    // Copies the three lists and AllowSystemTables.
    void Assign(const TCmpTableOptions& Source);

    // --- resolved for one run
    std::vector<std::string> AllFields;      // every column of the table, in position order
    std::vector<std::string> DataList;       // the compared columns
    std::vector<std::string> KeyList;        // the key columns
    std::vector<std::string> ExcludeList;    // the excluded columns
    std::vector<std::string> BlobFields;     // the blob columns among the compared ones
    std::vector<std::string> PKeyFields;     // other dialects
    std::vector<std::string> UniqueFields;   // other dialects
    std::vector<TCmpColumnInfo> Columns;     // the catalogue's description of every column

private:
    friend class TTableDataComparer;
    std::string fTableName;
    TQORCustomConnection* fConnection = nullptr;
};

class TTableDataComparer : public TComponent {
public:
    TTableDataComparer();
    ~TTableDataComparer() override;

    std::string ClassName() const override { return "TTableDataComparer"; }

    // --- tables and connections (the connections are not owned)
    const std::string& TableNameMaster() const { return fTableOptionsMaster.fTableName; }
    void SetTableNameMaster(const std::string& aValue) { fTableOptionsMaster.fTableName = aValue; }
    const std::string& TableNameTarget() const { return fTableOptionsTarget.fTableName; }
    void SetTableNameTarget(const std::string& aValue) { fTableOptionsTarget.fTableName = aValue; }
    TQORCustomConnection* QORConnectionMaster() const { return fTableOptionsMaster.fConnection; }
    void SetQORConnectionMaster(TQORCustomConnection* aValue);
    TQORCustomConnection* QORConnectionTarget() const { return fTableOptionsTarget.fConnection; }
    void SetQORConnectionTarget(TQORCustomConnection* aValue);
    TCmpTableOptions& TableOptionsMaster() { return fTableOptionsMaster; }
    TCmpTableOptions& TableOptionsTarget() { return fTableOptionsTarget; }

    // --- what is compared and produced
    std::vector<std::string> CustomKeyFields;    // for a side whose own list is empty
    std::vector<std::string> CustomDataFields;
    std::vector<std::string> ExcludeDataFields;
    TDataCompareOperations AllowedOperations{dcopInsert, dcopUpdate, dcopDelete};
    bool CompareBlobs = true;   // false: blob columns count as equal when deciding whether rows differ
    bool IncludeBlobs = true;   // look for blob columns in the master rows (SET BLOBFILE line)
    bool TrimCharFields = false;
    bool IgnoreComputedFields = true;
    // Execute each statement at once on the target instead of scripting it; setting it sets
    // ScriptOptions.GenerateScript to the opposite.
    bool UpdateImmediately() const { return fUpdateImmediately; }
    void SetUpdateImmediately(bool aValue);
    TScriptOptions ScriptOptions;  // copy values in with Assign

    // --- output
    const std::string& ScriptFileName() const { return fScriptFileName; }
    // Also sets BlobFileName to the same name with the extension ".LOB".
    void SetScriptFileName(const std::string& aValue);
    std::string BlobFileName;
    TqorEncode Encode = encDefault;  // encoding of the script file
    TSQLExec* SQLExec() const { return fSQLExec; }  // not owned
    void SetSQLExec(TSQLExec* aValue);

    // --- results of the last run
    int RecInserted() const { return fRecInserted; }
    int RecUpdated() const { return fRecUpdated; }
    int RecDeleted() const { return fRecDeleted; }
    int RecEqual() const { return fRecEqual; }
    int Errors() const { return fErrors; }
    TMsgManager& MsgManager() { return fMsgManager; }
    TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
    TIBTableDataComparerOptions& IBServerOptions() { return fIBServerOptions; }

    // --- events
    TLogNextLineEvent OnLogNextLine;
    TErrorMessageEvent OnErrorMessage;
    TProgressUpdateEvent OnProgressUpdateMaster;
    TProgressUpdateEvent OnProgressUpdateTarget;
    TCompareFieldsEvent OnCompareFields;
    TGetFieldListsEvent OnGetKeyFields;
    TGetFieldListsEvent OnGetDataFields;
    TGetFieldListsEvent OnGetExcludeFields;
    TGetSQLEvent OnGetSelectSQL;
    TGetSQLEvent OnGetCountSQL;
    TGetDataValueEvent OnGetDataValue;
    TAddResultSQLEvent OnAddResultSQL;
    TBeforeOpenQueryEvent BeforeOpen;

    // Compares the two tables; true when the comparison ran to its end (with or without
    // differences, also when a table was missing), false when it could not start.
    bool CompareData();

    // Raises OnLogNextLine and records the line as information.
    virtual void DoLogNextLine(const std::string& LogLine);
    // Counts the error, raises OnErrorMessage with "Error: " + message (a modal message box
    // without a handler) and records the message as an error.
    virtual void DoErrMsg(const std::string& aMsg);
    // Raises OnLogNextLine with "Warning: " + message (a message box without a handler) and
    // records a warning.
    virtual void DoWrnMsg(const std::string& aMsg);

protected:
    void Notification(TComponent* aComponent, TOperation Operation) override;

private:
    struct TRun;
    struct TSide;
    struct TPending;

    void SetConnection(TCmpTableOptions& aOptions, TQORCustomConnection* aValue);
    bool Attach(TQORCustomConnection& aConnection, const std::string& aWhich, bool& aWasConnected);
    void Detach(TQORCustomConnection& aConnection, bool aWasConnected, const std::string& aWhich);
    void CompareTables(TRun& aRun);
    void CompareTablesResolved(TRun& aRun);
    bool ResolveColumns(TSide& aSide);
    bool AlignSides(TRun& aRun);
    // --- the merge
    std::string OrderExpression(const TSide& aSide, const std::string& aName) const;
    std::string SelectText(const TSide& aSide) const;
    int CountRows(TSide& aSide, const std::string& aText);
    bool OpenSide(TSide& aSide, const std::string& aText, bool aSupplied);
    void Merge(TRun& aRun);
    void MergeRows(TRun& aRun);
    void Advance(TSide& aSide);
    void FlushStatements(TRun& aRun);
    bool SameCharacterSets(TRun& aRun);
    void ReportProgress(TRun& aRun);
    void WriteHeader(TRun& aRun);
    int CompareFields(TQORField& aMaster, TQORField& aTarget, bool aOrder);
    int CompareKeys(TRun& aRun);
    bool RowsDiffer(TRun& aRun);
    // --- statements
    std::string Literal(TRun& aRun, TQORField& aField, bool aExact, bool aDateOnly = false);
    std::string MasterValue(TRun& aRun, std::size_t aIndex);
    std::string BlobLiteral(TRun& aRun, std::string_view aBytes);
    bool OpenBlobFile(TRun& aRun);
    bool BlobsCarried(const TRun& aRun) const;
    std::string KeyCondition(TRun& aRun, TSide& aSide, bool aParameters);
    void RowError(TRun& aRun, const std::string& aWhat);
    void ProduceInsert(TRun& aRun);
    void ProduceUpdate(TRun& aRun);
    void ProduceDelete(TRun& aRun);
    bool Produce(TRun& aRun, const std::string& aText, TStatType aTyp, TDbObject aObjType, TDbOperation aOperation,
                 const std::string& aObjName, const std::string& aFileText = {});
    void ExecuteImmediately(TRun& aRun, const std::string& aText);
    void WriteScript(TRun& aRun, const std::string& aText);

    TCmpTableOptions fTableOptionsMaster;
    TCmpTableOptions fTableOptionsTarget;
    bool fUpdateImmediately = false;
    std::string fScriptFileName;
    TSQLExec* fSQLExec = nullptr;
    int fRecInserted = 0, fRecUpdated = 0, fRecDeleted = 0, fRecEqual = 0, fErrors = 0;
    TMsgManager fMsgManager;
    TConnectionOptions fConnectionOptions;
    TIBTableDataComparerOptions fIBServerOptions;
};

}  // namespace qor
