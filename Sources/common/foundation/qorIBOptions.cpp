/*
 * Implements the Firebird option sets: clearing and copying values, formatting the
 * attached-database information comment, and composing the SET NAMES, SET SQL DIALECT, CONNECT and
 * CREATE DATABASE lines that ConnectHeaderDef joins into a script header. The attached database's
 * on-disk structure (ODS) numbers, when filled, adjust the configured server version and the ODS
 * and Firebird 5 tests. ExtractDatabaseParams turns "name=value" parameter lines into connection
 * settings and this set's character set.
 */
#include "qorIBOptions.h"

#include "qorUtils.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace qor {

// ---- TConnectionOptions ----

void TConnectionOptions::Clear() {
    DatabaseName.clear();
    UserName.clear();
    Password.clear();
    RoleName.clear();
    Port = 0;
    HostName.clear();
    UseWindowsAuthentication = false;
    ConnectionString.clear();
    Protocol = ptLocal;
    ClientLibrary.clear();
    DBUserName.clear();
    DBPassword.clear();
    DBRoleName.clear();
}

void TConnectionOptions::Assign(const TConnectionOptions& Source) {
    if (&Source == this) return;
    DatabaseName = Source.DatabaseName;
    UserName = Source.UserName;
    Password = Source.Password;
    RoleName = Source.RoleName;
    Port = Source.Port;
    HostName = Source.HostName;
    UseWindowsAuthentication = Source.UseWindowsAuthentication;
    ConnectionString = Source.ConnectionString;
    Protocol = Source.Protocol;
    ClientLibrary = Source.ClientLibrary;
    DBUserName = Source.DBUserName;
    DBPassword = Source.DBPassword;
    DBRoleName = Source.DBRoleName;
}

// ---- TIBDatabaseOptions ----

void TIBDatabaseOptions::Clear() {
    ServerVersion.clear();
    ServerImplementation.clear();
    ODSMajorVersion = 0;
    ODSMinorVersion = 0;
    PageSize = 0;
    ForcedWrites = 0;
    SweepInterval = 0;
    ReadOnly = 0;
    NumBuffers = 0;
    DBImplementationNo = 0;
    DBImplementationClass = 0;
    DBSQLDialect = 0;
}

void TIBDatabaseOptions::Assign(const TIBDatabaseOptions& Source) {
    if (&Source == this) return;
    ServerVersion = Source.ServerVersion;
    ServerImplementation = Source.ServerImplementation;
    ODSMajorVersion = Source.ODSMajorVersion;
    ODSMinorVersion = Source.ODSMinorVersion;
    PageSize = Source.PageSize;
    ForcedWrites = Source.ForcedWrites;
    SweepInterval = Source.SweepInterval;
    ReadOnly = Source.ReadOnly;
    NumBuffers = Source.NumBuffers;
    DBImplementationNo = Source.DBImplementationNo;
    DBImplementationClass = Source.DBImplementationClass;
    DBSQLDialect = Source.DBSQLDialect;
}

std::string TIBDatabaseOptions::Def() const {
    std::string text;
    // The three leading spaces and the trailing " \r\n" are trimmed and closed by the wrapping
    // step below.
    if (!ServerVersion.empty()) text += "   Server version: " + ServerVersion + " \r\n";
    // ODS 0 means the database was never attached, so the dialect, page and cache figures are
    // skipped.
    if (ODSMajorVersion > 0) {
        // 64-bit product: a large cache of large pages must not overflow the Kb figure.
        const long long cacheKb = static_cast<long long>(NumBuffers) * PageSize / 1024;
        std::array<char, 512> buf{};
        std::snprintf(buf.data(), buf.size(),
                      "   SQLDialect: %d. ODS: %d.%d. Forced writes: %s. Sweep inteval: %d.\r\n"
                      "   Page size: %d. Cache pages: %d (%lld Kb). Read-only: %s. ",
                      DBSQLDialect, ODSMajorVersion, ODSMinorVersion, ForcedWrites != 0 ? "On" : "Off",
                      SweepInterval, PageSize, NumBuffers, cacheKb, ReadOnly != 0 ? "True" : "False");
        text += buf.data();
    }
    if (!text.empty()) text = "/*" + text.substr(2) + "*/";
    return text;
}

// ---- TIBCompareOptions ----

void TIBCompareOptions::Clear() {
    // ModifySystemTables, GenerateCOMMIT and AllowDataTypeConversion are not touched here.
    UseRECONNECT = true;
    DbCharsetCompare = false;
    FldCharsetCompare = false;
    UpdateDescriptionMode = udSysTables;
    UpdateFieldPosition = true;
    ExtractOnlyComparedObjects = true;
    IgnoreIBEObjects = true;
}

void TIBCompareOptions::Assign(const TIBCompareOptions& Source) {
    // UseRECONNECT stays as it is: it belongs to the component that owns this set.
    DbCharsetCompare = Source.DbCharsetCompare;
    FldCharsetCompare = Source.FldCharsetCompare;
    UpdateDescriptionMode = Source.UpdateDescriptionMode;
    ModifySystemTables = Source.ModifySystemTables;
    GenerateCOMMIT = Source.GenerateCOMMIT;
    AllowDataTypeConversion = Source.AllowDataTypeConversion;
    UpdateFieldPosition = Source.UpdateFieldPosition;
    ExtractOnlyComparedObjects = Source.ExtractOnlyComparedObjects;
    IgnoreIBEObjects = Source.IgnoreIBEObjects;
}

// ---- TIBServerOptions ----

bool IsPlainCharSetName(const std::string& aName) {
    // An empty name counts as not plain, so callers that only test this function write nothing for
    // an unset character set.
    if (aName.empty()) return false;
    for (char c : aName) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '$';
        if (!ok) return false;
    }
    return true;
}

// Every path that stores the character set goes through here, so comparisons such as "NONE" in
// DBCharSetDef match any case of the input.
void TIBServerOptions::SetDBCharSet(const std::string& aValue) { fDBCharSet = qorUpperCase(aValue); }

void TIBServerOptions::Clear() {
    SQLDialect = 3;
    fDBCharSet.clear();
    IBCompareOptions.Clear();
    IBDatabaseOptions.Clear();
}

void TIBServerOptions::Assign(const TIBServerOptions& Source) {
    if (&Source == this) return;
    SQLServerVersion = Source.SQLServerVersion;
    SQLDialect = Source.SQLDialect;
    // Through the setter, so the copy is upper-cased like any other assignment.
    SetDBCharSet(Source.DBCharSet());
    // The owned sets copy through their own Assign; the compare set keeps this side's
    // UseRECONNECT.
    IBCompareOptions.Assign(Source.IBCompareOptions);
    IBDatabaseOptions.Assign(Source.IBDatabaseOptions);
}

TIBServerOptionsProps TIBServerOptions::StoredProps() const {
    // The base set stores all five properties; each derived set narrows the list.
    return {sopSQLServerVersion, sopSQLDialect, sopDBCharSet, sopIBCompareOptions, sopIBDatabaseOptions};
}

TIBServerOptionsProps TIBSQLExecOptions::StoredProps() const { return {sopSQLServerVersion, sopIBCompareOptions}; }

TIBServerOptionsProps TIBTableDataComparerOptions::StoredProps() const {
    return {sopSQLDialect, sopSQLServerVersion};
}

TIBServerOptionsProps TIBEngineOptions::StoredProps() const {
    return {sopSQLDialect, sopSQLServerVersion, sopDBCharSet};
}

std::string TIBServerOptions::DBCharSetDef() const {
    // NONE and names that fail the identifier test give no line, so nothing else can reach the
    // statement unquoted.
    if (fDBCharSet.empty() || fDBCharSet == "NONE" || !IsPlainCharSetName(fDBCharSet)) return {};
    return "SET NAMES " + fDBCharSet;
}

// Dialects 1 and 2 give no line.
std::string TIBServerOptions::SQLDialectDef() const { return SQLDialect == 3 ? "SET SQL DIALECT 3" : std::string(); }

std::string TIBServerOptions::ConnectDatabaseDef(const TConnectionOptions& aConnectionOptions) const {
    const TConnectionOptions& co = aConnectionOptions;
    if (co.DatabaseName.empty()) return {};
    // Each value is quoted for the Firebird dialect, so quotes inside names or passwords do not
    // end the literal.
    std::string text = "CONNECT " + qorQuotedStr(co.DatabaseName, dbInterBase);
    if (!co.UserName.empty()) text += " USER " + qorQuotedStr(co.UserName, dbInterBase);
    if (!co.Password.empty()) text += " PASSWORD " + qorQuotedStr(co.Password, dbInterBase);
    if (!co.RoleName.empty()) text += " ROLE " + qorQuotedStr(co.RoleName, dbInterBase);
    return text;
}

std::string TIBServerOptions::CreateDatabaseDef(const TConnectionOptions& aConnectionOptions) const {
    const TConnectionOptions& co = aConnectionOptions;
    if (co.DatabaseName.empty()) return {};
    std::string text = "CREATE DATABASE " + qorQuotedStr(co.DatabaseName, dbInterBase);
    // User and password go on their own line only when at least one of them is set.
    if (!co.UserName.empty() || !co.Password.empty()) {
        text += "\r\n";
        if (!co.UserName.empty()) text += " USER " + qorQuotedStr(co.UserName, dbInterBase);
        if (!co.Password.empty()) text += " PASSWORD " + qorQuotedStr(co.Password, dbInterBase);
    }
    if (IBDatabaseOptions.PageSize != 0) text += "\r\nPAGE_SIZE " + std::to_string(IBDatabaseOptions.PageSize);
    // Only the identifier test decides here: an empty name adds nothing, and "NONE" passes and is
    // written as DEFAULT CHARACTER SET NONE.
    if (IsPlainCharSetName(fDBCharSet)) text += "  DEFAULT CHARACTER SET " + fDBCharSet;
    return text;
}

std::string TIBServerOptions::DBInfoDef() const { return IBDatabaseOptions.Def(); }

std::string TIBServerOptions::ConnectHeaderDef(const TConnectionOptions& aConnectionOptions) const {
    // With no database information known this is empty and the result starts with CR LF, e.g.
    // "\r\nSET NAMES UTF8;\r\nSET SQL DIALECT 3;".
    std::string text = DBInfoDef();
    for (const std::string& line :
         {DBCharSetDef(), SQLDialectDef(), ConnectDatabaseDef(aConnectionOptions)}) {
        // Empty parts are skipped, so a missing database name leaves out the CONNECT line without
        // leaving an empty statement.
        if (!line.empty()) text += "\r\n" + line + ";";
    }
    return text;
}

bool TIBServerOptions::ODS_GE10() const {
    // Any attached ODS above 9 is enough; otherwise the answer comes from the configured version
    // alone.
    if (IBDatabaseOptions.ODSMajorVersion > 9) return true;
    return SQLServerVersion != st_InterBase_4x && SQLServerVersion != st_InterBase_5x;
}

void TIBServerOptions::AdoptAttachedVersion() {
    // Only a host set to Firebird 3 or 4 is adjusted; other configured versions are never changed.
    if (SQLServerVersion != st_Firebird_30 && SQLServerVersion != st_Firebird_40) return;
    // ODS 13 maps to Firebird 4 and 12 to Firebird 3; 0 (not attached) and other values keep the
    // configured version.
    if (IBDatabaseOptions.ODSMajorVersion >= 13) SQLServerVersion = st_Firebird_40;
    else if (IBDatabaseOptions.ODSMajorVersion == 12) SQLServerVersion = st_Firebird_30;
}

bool TIBServerOptions::Firebird5() const {
    const int major = IBDatabaseOptions.ODSMajorVersion;
    // True only when the version is st_Firebird_40, which AdoptAttachedVersion sets for ODS 13;
    // ODS 13.0 gives false and 13.1 gives true.
    return SQLServerVersion == st_Firebird_40 && (major > 13 || (major == 13 && IBDatabaseOptions.ODSMinorVersion >= 1));
}

void TIBServerOptions::ExtractDatabaseParams(const std::vector<std::string>& aParams,
                                             TConnectionOptions& aConnectionOptions) {
    // Clearing first also empties DatabaseName and sets Protocol to ptLocal, so the caller fills
    // those after this call.
    aConnectionOptions.Clear();
    for (const std::string& line : aParams) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // Only the name is trimmed; the value after the first "=" is kept as written, including
        // spaces and any further "=".
        const std::string name = qorTrim(std::string_view(line).substr(0, eq));
        const std::string value = line.substr(eq + 1);
        // A later line with the same name overwrites an earlier one; names not listed are ignored.
        if (qorSameText(name, "USER_NAME"))
            aConnectionOptions.UserName = value;
        else if (qorSameText(name, "PASSWORD"))
            aConnectionOptions.Password = value;
        else if (qorSameText(name, "SQL_ROLE_NAME"))
            aConnectionOptions.RoleName = value;
        else if (qorSameText(name, "LC_CTYPE"))
            SetDBCharSet(value);
    }
}

// ---- TScriptOptions ----

void TScriptOptions::Assign(const TScriptOptions& Source) {
    if (&Source == this) return;
    GenerateScript = Source.GenerateScript;
    Connect = Source.Connect;
    SQLDialect = Source.SQLDialect;
    DBCharSet = Source.DBCharSet;
    LocalSQL = Source.LocalSQL;
    FloatFormat = Source.FloatFormat;
    DateFormat = Source.DateFormat;
    TimeFormat = Source.TimeFormat;
    DateTimeFormat = Source.DateTimeFormat;
}

// ---- Server version names ----

std::string ServerVersionName(TDatabaseType aDatabaseType, int aVersion) {
    static const std::array<const char*, 14> names = {
        "InterBase 4.x", "InterBase 5.x", "InterBase 6.x", "FireBird 1.x", "Yaffil 1.x",
        "FireBird 1.5",  "InterBase 7.x", "InterBase 7.5", "FireBird 2.0", "FireBird 2.1",
        "FireBird 2.5",  "FireBird 3.0",  "FireBird 4.0",  "InterBase 2020"};
    // Other database types and ordinals outside the fourteen names give empty text.
    if (aDatabaseType != dbInterBase || aVersion < 0 || aVersion >= static_cast<int>(names.size())) return {};
    // The ordinal indexes the list directly, e.g. 11 gives "FireBird 3.0".
    return names[static_cast<std::size_t>(aVersion)];
}

}  // namespace qor
