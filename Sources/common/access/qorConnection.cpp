/*
 * The base connection and query. The connection string is the host prefix followed by the options'
 * database name. The before-connect and after-connect steps log a "Connect to:" line and the
 * server version, then raise the host's events. Errors go to OnErrorMessage, or to a message box
 * when no handler is set. Attaching, queries and database creation do nothing here or only report.
 * A query asks its connection for free notification so that its pointer is cleared when the
 * connection goes away.
 */
#include "qorConnection.h"

#include "qorUtils.h"

#include <cstdint>

namespace qor {

namespace {

// A label of the server information padded so that the values line up: "Page size     : ".
std::string InfoLine(const std::string& aLabel, const std::string& aValue) {
    // Labels shorter than 14 characters are padded with spaces. "Page size" (9) gets 5 spaces and
    // becomes "Page size     : ". "Sweep interval" (14) gets none, and a longer label is not cut.
    constexpr std::size_t kLabelWidth = 14;
    std::string line = aLabel;
    if (line.size() < kLabelWidth) line.append(kLabelWidth - line.size(), ' ');
    return line + ": " + aValue + "\r\n";
}

}  // namespace

std::string TQORCustomConnection::DBHostPrefix() const {
    const TConnectionOptions& o = fConnectionOptions;
    // Only the InterBase dialect with a host gets a prefix. In every other case the database name
    // is used as it stands.
    if (fDatabaseType != dbInterBase || o.HostName.empty()) return "";
    switch (o.Protocol) {
        case ptSPX: return o.HostName + "@";
        case ptNamedPipe: return "\\\\" + o.HostName + "\\";
        default:
            // A port of 0 leaves the port out: host "srv" with port 3051 gives "srv/3051:", with
            // port 0 gives "srv:".
            if (o.Port != 0) return o.HostName + "/" + std::to_string(o.Port) + ":";
            return o.HostName + ":";
    }
}

std::string TQORCustomConnection::DBConnectionString() const {
    return DBHostPrefix() + fConnectionOptions.DatabaseName;
}

// The base never attaches, so GetConnected stays false.
void TQORCustomConnection::SetConnected(bool) {}

void TQORCustomConnection::DoBeforeConnect() {
    const std::string connectionString = DBConnectionString();
    // Nothing is logged when both host prefix and database name are empty. The log line comes
    // before OnBeforeConnect.
    if (!connectionString.empty()) DoLogNextLine("Connect to: " + qorQuotedStr(connectionString, dbInterBase) + "...");
    if (OnBeforeConnect) OnBeforeConnect(this);
}

void TQORCustomConnection::DoBeforeDisconnect() {
    if (OnBeforeDisconnect) OnBeforeDisconnect(this);
}

void TQORCustomConnection::DoAfterConnect() {
    // The short info holds the version line and the client library line. Trimming drops the
    // trailing line break. It is empty when not connected or not InterBase, so then no line is
    // logged.
    const std::string info = qorTrim(TestConnectInfo(true));
    if (!info.empty()) DoLogNextLine("Server version: " + info);
    if (OnAfterConnect) OnAfterConnect(this);
}

void TQORCustomConnection::DoAfterDisconnect() {
    if (OnAfterDisconnect) OnAfterDisconnect(this);
}

// The base has no query type, so callers get nullptr.
std::unique_ptr<TQORQuery> TQORCustomConnection::CreateQuery() { return nullptr; }

bool TQORCustomConnection::CreateDatabase() {
    // Reported and answered with false, not raised.
    DoErrorMessage("CREATE DATABASE not implemented (" + ClassName() + ").");
    return false;
}

void TQORCustomConnection::ReConnect(const std::string&) {}

void TQORCustomConnection::DoErrorMessage(const std::string& aText) {
    if (OnErrorMessage)
        OnErrorMessage(this, aText);
    else
        ShowMessage(aText);
}

void TQORCustomConnection::DoLogNextLine(const std::string& aTxt) {
    if (OnLogNextLine) OnLogNextLine(this, aTxt);
}

std::string TQORCustomConnection::TestConnectInfo(bool aShortVersion) {
    // Without an attachment, or without a server version read after attaching, there is no text.
    if (!GetConnected() || fDatabaseType != dbInterBase) return "";
    const TIBDatabaseOptions& db = fIBServerOptions.IBDatabaseOptions;
    if (db.ServerVersion.empty()) return "";
    std::string text = db.ServerVersion;
    if (!db.ServerImplementation.empty()) text += " (" + db.ServerImplementation + ")";
    text += "\r\n";
    if (!fConnectionOptions.ClientLibrary.empty()) text += InfoLine("Client library", fConnectionOptions.ClientLibrary);
    // The short version stops after the version and the client library.
    if (aShortVersion) return text;
    text += InfoLine("Database name", fConnectionOptions.DatabaseName);
    if (!fIBServerOptions.DBCharSet().empty()) text += InfoLine("Character set", fIBServerOptions.DBCharSet());
    text += InfoLine("ODS version", std::to_string(db.ODSMajorVersion) + "." + std::to_string(db.ODSMinorVersion));
    text += InfoLine("SQL Dialect", std::to_string(db.DBSQLDialect));
    text += InfoLine("Sweep interval", std::to_string(db.SweepInterval));
    text += InfoLine("Page size", std::to_string(db.PageSize));
    text += InfoLine("Read-only", db.ReadOnly != 0 ? "True" : "False");
    text += InfoLine("Forced writes", db.ForcedWrites != 0 ? "On" : "Off");
    // The product is taken in 64 bits and rounded to the nearest kilobyte: 2048 pages of 8192
    // bytes is 16777216 bytes, plus 512, divided by 1024 gives 16384 Kb.
    const std::int64_t kilobytes = (std::int64_t(db.NumBuffers) * db.PageSize + 512) / 1024;
    text += InfoLine("Buffers", std::to_string(db.NumBuffers) + " pages (" + std::to_string(kilobytes) + " Kb)");
    return text;
}

void TQORCustomConnection::Assign(const TQORCustomConnection& aSource) {
    // Assigning to itself would copy the options onto themselves.
    if (&aSource == this) return;
    // The types go through the virtual setters, so a subclass can react to them or ignore them.
    SetConnectionType(aSource.fConnectionType);
    SetDatabaseType(aSource.fDatabaseType);
    fConnectionOptions.Assign(aSource.fConnectionOptions);
    fIBServerOptions.Assign(aSource.fIBServerOptions);
}

// ---------------------------------------------------------------------------------------------
// TQORQuery

TQORQuery::TQORQuery(TQORCustomConnection* aConnection) : fConnection(aConnection) {
    // This registration makes Notification run when the connection is removed.
    if (fConnection) fConnection->FreeNotification(this);
}

void TQORQuery::Notification(TComponent* aComponent, TOperation Operation) {
    TComponent::Notification(aComponent, Operation);
    // The pointer is cleared so that the query never uses a connection that has been destroyed.
    if (Operation == opRemove && aComponent == fConnection) fConnection = nullptr;
}

}  // namespace qor
