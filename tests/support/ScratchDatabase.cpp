/*
 * Creates, uses and removes throwaway Firebird databases for tests through the bare client API. A
 * ScratchDatabase takes a unique path in the scratch directory, creates the database there with
 * CREATE DATABASE and detaches at once. Execute and ExecuteAll then attach anew for each
 * statement, and the destructor attaches once more to drop it. Every attachment logs in with the
 * copy of the server taken at construction, so a ServerScope changed later does not move an
 * existing database.
 */
#include "ScratchDatabase.h"

#include "qorIBAttachment.h"

#include <ibase.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace velmora::test {

namespace {

// Builds a database parameter block with user name and password.
std::string MakeDpb(const Credentials& c, const std::string& charset = "") {
    // The block is the version byte followed by tag, length and value triples; the length is one
    // byte, so each value has to be shorter than 256 bytes to fit.
    std::string dpb(1, char(isc_dpb_version1));
    auto add = [&dpb](char tag, const std::string& value) {
        dpb += tag;
        dpb += char(value.size());
        dpb += value;
    };
    add(char(isc_dpb_user_name), c.user);
    add(char(isc_dpb_password), c.password);
    if (!charset.empty()) add(char(isc_dpb_lc_ctype), charset);
    return dpb;
}

void Check(const ISC_STATUS* status, const std::string& what) {
    if (status[0] == 1 && status[1] != 0)
        throw std::runtime_error(what + ": " + StatusText(status));
}

}  // namespace

const Credentials& TestCredentials() { return CurrentServer().Login; }

std::string ScratchDirectory() {
    const char* configured = std::getenv("VELMORA_SCRATCH_DIR");
    std::string dir = (configured && *configured) ? configured : "/tmp/velmora-scratch";
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        // Mode 1777 lets the server process create files here even when it runs as another user;
        // failures only land in ec, so a directory that cannot be made shows up later as a
        // creation error.
        std::filesystem::permissions(dir, std::filesystem::perms::all | std::filesystem::perms::sticky_bit, ec);
    }
    return dir;
}

std::string UniqueScratchPath(const std::string& stem) {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test processes apart and the atomic counter keeps calls within
    // one process apart: stem "scratch" in process 4242 gives
    // /tmp/velmora-scratch/scratch-4242-1.fdb, then scratch-4242-2.fdb.
    return (std::filesystem::path(ScratchDirectory()) /
            (stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".fdb"))
        .string();
}

std::string StatusText(const std::intptr_t* status) { return qor::IBStatusText(status); }

ScratchDatabase::ScratchDatabase(const std::string& charset, int dialect, int pageSize)
    : ScratchDatabase(CurrentServer(), charset, dialect, pageSize) {}

ScratchDatabase::ScratchDatabase(const TestServer& server, const std::string& charset, int dialect, int pageSize)
    : fServer(server), fPath(UniqueScratchPath("scratch")), fDialect(dialect) {
    const Credentials& c = fServer.Login;
    auto quoted = [](const std::string& s) {
        std::string r = "'";
        // Doubling each single quote keeps the value one SQL literal: it's becomes 'it''s'.
        for (char ch : s) r += (ch == '\'') ? std::string("''") : std::string(1, ch);
        return r + "'";
    };
    std::string sql = "CREATE DATABASE " + quoted(ConnectionString()) + " USER " + quoted(c.user) +
                      " PASSWORD " + quoted(c.password) + " PAGE_SIZE " + std::to_string(pageSize);
    if (!charset.empty()) sql += " DEFAULT CHARACTER SET " + charset;
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // With both handles zero, CREATE DATABASE creates the file on the server and leaves db
    // attached to it, hence the detach below.
    isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), static_cast<unsigned short>(dialect), nullptr);
    // Never let the password reach a message: the statement text is not part of the error.
    Check(status, "creating scratch database " + fPath);
    isc_detach_database(status, &db);
}

ScratchDatabase::~ScratchDatabase() {
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    const std::string dpb = MakeDpb(fServer.Login);
    const std::string name = ConnectionString();
    if (isc_attach_database(status, 0, name.c_str(), &db, static_cast<short>(dpb.size()), dpb.data()) == 0) {
        // A successful drop also ends the attachment, so there is nothing left to detach.
        if (isc_drop_database(status, &db) == 0) return;
        isc_detach_database(status, &db);
    }
    // Last resort: the file is in a directory of ours.
    std::error_code ec;
    // Reached when the server could not attach or drop; deleting the file directly works only
    // where this process may delete it, and errors stay in ec because a destructor must not throw.
    std::filesystem::remove(fPath, ec);
}

void ScratchDatabase::Execute(const std::string& sql) const {
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    const std::string dpb = MakeDpb(fServer.Login, "UTF8");
    const std::string name = ConnectionString();
    isc_attach_database(status, 0, name.c_str(), &db, static_cast<short>(dpb.size()), dpb.data());
    Check(status, "attaching " + fPath);
    isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
    Check(status, "starting a transaction");
    isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), static_cast<unsigned short>(fDialect), nullptr);
    // Errors are kept as text instead of thrown at once, so the transaction and the attachment are
    // closed on every path before the throw.
    std::string error = StatusText(status);
    ISC_STATUS_ARRAY ignored;
    if (error.empty()) {
        isc_commit_transaction(status, &tr);
        error = StatusText(status);
    }
    // DDL errors often surface only at commit; the transaction is still open then, and an
    // attachment left behind with it would block every later DDL statement.
    if (!error.empty() && tr) isc_rollback_transaction(ignored, &tr);
    isc_detach_database(ignored, &db);
    if (!error.empty()) throw std::runtime_error(error + "\nin: " + sql);
}

void ScratchDatabase::ExecuteAll(const std::string& script) const {
    std::string statement;
    for (char ch : script) {
        if (ch == ';') {
            // Every ';' ends a statement wherever it stands, and parts of only blanks are skipped:
            // "A; ;B" runs A and then B.
            if (statement.find_first_not_of(" \t\r\n") != std::string::npos) Execute(statement);
            statement.clear();
        } else {
            statement += ch;
        }
    }
    if (statement.find_first_not_of(" \t\r\n") != std::string::npos) Execute(statement);
}

}  // namespace velmora::test
