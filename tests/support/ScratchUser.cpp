#include "ScratchUser.h"

#include "ScratchDatabase.h"

#include <ibase.h>

#include <random>
#include <stdexcept>

namespace velmora::test {

namespace {

// Runs one statement as aAdmin on a scratch database of its server; a failure names the action,
// never the statement (it carries a password).
void RunAsAdmin(const TestServer& aAdmin, const std::string& aSql, const std::string& aWhat) {
    const ScratchDatabase db(aAdmin);
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    isc_tr_handle tr = 0;
    std::string dpb(1, char(isc_dpb_version1));
    for (const auto& [tag, value] : {std::pair{char(isc_dpb_user_name), aAdmin.Login.user},
                                     std::pair{char(isc_dpb_password), aAdmin.Login.password}}) {
        dpb += tag;
        dpb += char(value.size());
        dpb += value;
    }
    const std::string name = db.ConnectionString();
    std::string error;
    if (isc_attach_database(status, 0, name.c_str(), &handle, static_cast<short>(dpb.size()), dpb.data()) == 0 &&
        isc_start_transaction(status, &tr, 1, &handle, 0, nullptr) == 0 &&
        isc_dsql_execute_immediate(status, &handle, &tr, 0, aSql.c_str(), 3, nullptr) == 0 &&
        isc_commit_transaction(status, &tr) == 0) {
        tr = 0;
    } else {
        error = StatusText(status);
    }
    ISC_STATUS_ARRAY ignored;
    if (tr) isc_rollback_transaction(ignored, &tr);
    if (handle) isc_detach_database(ignored, &handle);
    if (!error.empty()) throw std::runtime_error(aWhat + ": " + error);
}

}  // namespace

std::string ScratchUser::RandomPassword() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<int> pick(0, int(sizeof(letters)) - 2);
    std::string password;
    for (int i = 0; i < 16; ++i) password += letters[pick(device)];
    return password;
}

ScratchUser::ScratchUser(const TestServer& aAdmin, const std::string& aName, const std::string& aPassword)
    : fAdmin(aAdmin), fServer(aAdmin) {
    fServer.Login = {aName, aPassword};
    RunAsAdmin(fAdmin, "CREATE OR ALTER USER " + aName + " PASSWORD '" + aPassword + "' USING PLUGIN Srp",
               "creating user " + aName + " on " + aAdmin.Name);
    RunAsAdmin(fAdmin, "GRANT CREATE DATABASE TO USER " + aName, "letting " + aName + " create databases");
}

ScratchUser::~ScratchUser() {
    // The server is left as it was found: the right to create databases is listed by every
    // database's extract, so it goes before the user.
    try {
        RunAsAdmin(fAdmin, "REVOKE CREATE DATABASE FROM USER " + fServer.Login.user, "revoking a right");
    } catch (const std::exception&) {
    }
    try {
        RunAsAdmin(fAdmin, "DROP USER " + fServer.Login.user + " USING PLUGIN Srp", "dropping a user");
    } catch (const std::exception&) {
        // Left behind: a later run replaces it (CREATE OR ALTER).
    }
}

}  // namespace velmora::test
