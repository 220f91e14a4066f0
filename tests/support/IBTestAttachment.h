// Attachment objects configured for a scratch database, for tests and benchmarks.
#pragma once

#include "ScratchDatabase.h"
#include "qorIBAttachment.h"
#include "qorIBSQL.h"

#include <memory>
#include <string>

namespace velmora::test {

// An attachment object for `name` with the test credentials and, when given, a connection
// character set; not attached yet.
inline std::unique_ptr<qor::TIBDatabase> NewAttachment(const std::string& name, const std::string& charset = "UTF8",
                                                       int dialect = 3) {
    auto db = std::make_unique<qor::TIBDatabase>();
    db->DatabaseName = name;
    db->Params = {"user_name=" + TestCredentials().user, "password=" + TestCredentials().password};
    if (!charset.empty()) db->Params.push_back("lc_ctype=" + charset);
    db->SQLDialect = dialect;
    return db;
}

// An attached database with one concurrency transaction and a statement bound to both.
struct AttachedStatement {
    explicit AttachedStatement(const std::string& name, const std::string& charset = "UTF8")
        : Database(NewAttachment(name, charset)) {
        Database->Open();
        Transaction.Params = {"concurrency", "nowait"};
        Transaction.SetDefaultDatabase(Database.get());
        SQL.SetDatabase(Database.get());
        SQL.SetTransaction(&Transaction);
    }
    // Runs one statement (with the parameter values set by `bind`) and commits.
    template <typename Bind>
    void Exec(const std::string& text, Bind bind) {
        SQL.SQL().SetText(text);
        bind(SQL.Params());
        SQL.ExecQuery();
        Transaction.Commit();
    }
    void Exec(const std::string& text) {
        Exec(text, [](qor::TQORParams&) {});
    }
    // Opens a query and fetches its first row.
    bool Open(const std::string& text) {
        SQL.SQL().SetText(text);
        SQL.ExecQuery();
        return SQL.Next();
    }

    std::unique_ptr<qor::TIBDatabase> Database;
    qor::TIBTransaction Transaction;
    qor::TIBSQL SQL;
};

}  // namespace velmora::test
