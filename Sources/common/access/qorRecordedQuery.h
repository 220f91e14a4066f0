// A query of a Firebird connection that keeps what it reads in a recording shared with other
// connections to the same database (qorQueryRecording.h): a statement asked before, in the same
// character set with the same parameter values, is answered from the recording, and only what
// nobody asked before goes to the server. The rows are shown as the forward-only query shows
// them, from the kept values.
#pragma once

#include "qorConnectionIBX.h"
#include "qorQueryRecording.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qor {

class TQORRecordedQuery : public TQORIBXQuery {
public:
    TQORRecordedQuery(TQORConnectionIBX* aConnection, TIBDatabase* aDatabase, TIBTransaction* aTransaction,
                      std::shared_ptr<TQORQueryRecording> aRecording);
    ~TQORRecordedQuery() override;

    std::string ClassName() const override { return "TQORRecordedQuery"; }

    bool Eof() const override { return fEof; }
    bool Active() const override { return fOpen; }
    // The columns of the rows last shown (they read as NULL when no row is shown); before any,
    // those of the statement.
    TQORFields& Fields() override;
    void First() override;
    void Last() override;
    void Next() override;
    // Shows the first of the rows the statement gives: kept ones, or read from the server.
    void Open() override;
    void Close() override;
    // Runs on the server: what a statement without rows does is never kept.
    void ExecSQL() override;
    // Nothing goes to the server: Open asks it when the recording cannot answer.
    void Prepare() override {}

private:
    class TField;
    // What the statement asks: the character set it is read in, its text and its parameter values.
    std::string Key();
    std::shared_ptr<const TQORRecordedRows> ReadFromServer();
    void Show(std::shared_ptr<const TQORRecordedRows> aRows);
    // A value of the row shown; NULL when none is.
    TQORValueView ShownValue(std::size_t aColumn) const;

    std::shared_ptr<TQORQueryRecording> fRecording;
    std::shared_ptr<const TQORRecordedRows> fRows;  // the rows shown
    std::size_t fRow = 0;
    bool fHasRow = false;
    bool fEof = true;
    bool fOpen = false;
    std::vector<std::unique_ptr<TField>> fFields;
    TQORFields fFieldList;
    std::function<void()> fSQLChanged;  // the statement's own handler of a changed text
};

}  // namespace qor
