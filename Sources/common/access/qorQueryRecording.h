// What a database answered, kept to give the same answers again without asking it: the options an
// attach left on its connection, and the rows of each statement by what it asked (the character
// set it was read in, its text and its parameter values). The connections of several runs share
// one recording on several threads: each question goes to the server once, while the others
// asking the same wait for the answer. One connection at a time reads from the server (the
// reader): the first to attach, until it detaches; a connection that needs an answer nobody has
// waits until the reader asks it or lets go. So the answers of one extraction come from one
// attachment and one transaction, whatever the others do. A kept answer never changes.
#pragma once

#include "qorIBOptions.h"
#include "qorQueryData.h"
#include "qorTypes.h"

#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qor {

// The options an attach sets on its connection.
struct TQORRecordedAttach {
    TConnectionOptions Connection;
    int SQLDialect = 3;
    std::string DBCharSet;
    TIBDatabaseOptions Database;
};

// The rows of one statement, each value as the server gave it, and the description of the columns.
struct TQORRecordedRows {
    struct TColumn {
        std::string Name;
        std::string Relation;
        int SQLType = 0;
        int SQLSubType = 0;
        int SQLScale = 0;
        int CharSetId = 0;
        int Size = 0;
        TDBFieldType FieldType = iftUnknown;
        // False for the catalogue's compiled forms (BLR, debug information and the like): only
        // whether a row has one is kept, since nothing reads them; reading one raises.
        bool ContentKept = true;
    };
    std::vector<TColumn> Columns;
    std::vector<std::vector<TQORParamValue>> Rows;
    // Asked again, the statement gives the same rows (a SELECT): only such rows are kept.
    bool Repeatable = false;
};

class TQORQueryRecording {
public:
    using TAttachRead = std::function<std::shared_ptr<const TQORRecordedAttach>()>;
    using TRowsRead = std::function<std::shared_ptr<const TQORRecordedRows>()>;

    // The kept attach; without one, aAttach attaches aAsker to the server (one caller at a time),
    // what it gives is kept and aAsker is the reader. nullptr when it could not attach: nothing
    // is kept, the next caller tries again.
    std::shared_ptr<const TQORRecordedAttach> Attach(const void* aAsker, const TAttachRead& aAttach);
    // The rows kept under aKey. Without them aAsker waits to be the reader (or for the reader to
    // ask aKey), then aRead reads them from the server and they are kept when repeatable, while
    // other callers asking for aKey wait. An error aRead raises goes to its own caller only: the
    // next caller asks the server itself.
    std::shared_ptr<const TQORRecordedRows> Rows(const void* aAsker, const std::string& aKey, const TRowsRead& aRead);
    // aAsker reads no more (it detached): another may.
    void Release(const void* aAsker);

    // How many questions went to the server: attaches and statements.
    int ServerReads() const;

private:
    using TAnswer = std::shared_future<std::shared_ptr<const TQORRecordedRows>>;
    mutable std::mutex fLock;
    std::condition_variable fChanged;  // a question was asked, or the reader let go
    const void* fReader = nullptr;
    std::mutex fAttachLock;  // held while an attach asks the server
    std::shared_ptr<const TQORRecordedAttach> fAttach;
    std::map<std::string, TAnswer, std::less<>> fRows;
    int fServerReads = 0;
};

}  // namespace qor
