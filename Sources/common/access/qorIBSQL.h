// One Firebird statement on an attachment and a transaction: prepared once, executed with
// positional parameters, its rows fetched forward only into one buffer that the fields read.
#pragma once

#include "qorIBAttachment.h"
#include "qorQueryData.h"

#include <memory>
#include <string>
#include <vector>

namespace qor {

// Replaces the named parameters of a statement text by "?" markers and lists their names in
// text order, one per marker ("" for a "?" already in the text). Quoted texts hold no parameter;
// "::" outside quotes stands for one literal colon.
std::string IBPreprocessSQL(const std::string& aText, std::vector<std::string>& aNames);

class TIBSQL;

// One column of the current row, read from the statement's row buffer.
class TIBXSQLVar : public TQORField {
public:
    TIBXSQLVar(TIBSQL* aOwner, XSQLVAR* aVar);
    std::string FieldName() const override { return fName; }
    std::string RelationName() const override { return fRelation; }
    int SQLType() const override { return fVar->sqltype & ~1; }
    int SQLSubType() const override { return fVar->sqlsubtype; }
    int SQLScale() const override;
    int CharSetId() const override;
    int Size() const override { return fVar->sqllen; }
    TDBFieldType FieldType() const override;
    TQORValueView View() const override;
    // From the null indicator alone: a blob is not read to learn that it is there.
    bool IsNull() const override;

private:
    TIBSQL* fOwner;
    XSQLVAR* fVar;
    std::string fName;
    std::string fRelation;
    // The blob of the current row, read once per row on first access.
    mutable std::string fBlob;
    mutable long long fBlobRow = -1;
};

class TIBSQL : public TComponent {
public:
    TIBSQL();
    ~TIBSQL() override;

    std::string ClassName() const override { return "TIBSQL"; }

    TIBDatabase* Database() const { return fDatabase; }
    void SetDatabase(TIBDatabase* aDatabase);
    TIBTransaction* Transaction() const { return fTransaction; }
    void SetTransaction(TIBTransaction* aTransaction);

    TQORStrings& SQL() { return fSQL; }
    bool ParamCheck() const { return fParamCheck; }
    void SetParamCheck(bool aValue);
    TQORParams& Params();
    TQORFields& Fields() { return fFieldList; }
    // The text sent to the server (named parameters replaced by "?").
    const std::string& ProcessedSQL();

    bool Prepared() const { return fPrepared; }
    // Prepares the statement; a transaction that is not active is started first.
    void Prepare();
    // Executes with the current parameter values; a row-returning statement opens its cursor
    // (the rows are then read by Next), an EXECUTE PROCEDURE returns its one row to Next.
    void ExecQuery();
    // Fetches the next row; false at the end.
    bool Next();
    // Fetches to the end, leaving the last row in the fields.
    void Last();
    bool Eof() const { return fEof; }
    bool Open() const { return fOpen; }
    // Whether the fields show a row: not before the first fetch, past the last row or after
    // Close (the fields then read as NULL). The end of the transaction keeps the row shown.
    bool HasRow() const { return fHasRow; }
    // The one row of an executed EXECUTE PROCEDURE (or INSERT ... RETURNING) shown again, as
    // current row 1, without running the statement again; false for other statements.
    bool ShowSingletonRowAgain();
    // Row number of the current row, 1-based; 0 before the first fetch.
    long long RecNo() const { return fRecNo; }
    // Closes the cursor; the statement stays prepared, the fields show no row.
    void Close();
    // Releases the statement handle (the attachment is going away or the text changed).
    void FreeHandle();
    int StatementType() const { return fStatementType; }
    // Rows changed by the last INSERT, UPDATE or DELETE.
    long long RowsAffected();

protected:
    void Notification(TComponent* aComponent, TOperation Operation) override;

private:
    friend class TIBXSQLVar;
    friend class TIBTransaction;
    struct XSQLDAFree {
        void operator()(XSQLDA* p) const;
    };
    using XSQLDAPtr = std::unique_ptr<XSQLDA, XSQLDAFree>;
    // What the server described for one input marker, and the storage of the value bound to it.
    struct InputSlot {
        short DescType = 0, DescSubType = 0, DescScale = 0, DescLen = 0;
        short Ind = 0;
        alignas(8) char Data[8] = {};
    };

    static XSQLDAPtr NewSQLDA(int aCount);
    void SQLChanged();
    void SyncSQL();
    void CheckReady();
    void Describe();
    void BindParams();
    void BindParam(const TQORParamValue& aValue, XSQLVAR& aVar, InputSlot& aSlot);
    template <typename T>
    static void PutValue(XSQLVAR& aVar, InputSlot& aSlot, short aType, const T& aValue);
    ISC_QUAD WriteBlob(const std::string& aData);
    void ReadBlob(const ISC_QUAD& aId, std::string& aData);
    // The elements of an array value, as the client lays them out, in storage order.
    void ReadArray(const XSQLVAR& aVar, const ISC_QUAD& aId, std::string& aData);
    // Closes the cursor at the end of its transaction; the row shown stays readable.
    void CloseCursor();

    TIBDatabase* fDatabase = nullptr;
    TIBTransaction* fTransaction = nullptr;
    TQORStrings fSQL;
    bool fParamCheck = true;
    bool fSQLChanged = true;
    std::string fProcessedSQL;
    std::vector<std::string> fParamNames;
    TQORParams fParams;

    isc_stmt_handle fHandle = 0;
    bool fPrepared = false;
    bool fOpen = false;
    bool fEof = true;
    bool fSingletonRow = false;   // the row of an EXECUTE PROCEDURE, not yet taken by Next
    bool fHasSingleton = false;   // the output buffer holds that row
    bool fHasRow = false;
    long long fRecNo = 0;
    long long fFetchCount = 0;  // rows fetched since prepare, for the blob cache of fields
    int fStatementType = 0;

    XSQLDAPtr fIn;
    XSQLDAPtr fOut;
    std::vector<InputSlot> fInputSlots;
    std::vector<std::int64_t> fRowBuffer;  // 8-byte aligned storage of every column value
    std::vector<short> fIndicators;
    std::vector<std::unique_ptr<TIBXSQLVar>> fFields;
    TQORFields fFieldList;
};

// Firebird day numbers (days since 17 November 1858) and times (1/10000 s since midnight).
ISC_DATE IBEncodeDate(const TQORDate& aDate);
TQORDate IBDecodeDate(ISC_DATE aDate);
ISC_TIME IBEncodeTime(const TQORTime& aTime);
TQORTime IBDecodeTime(ISC_TIME aTime);

}  // namespace qor
