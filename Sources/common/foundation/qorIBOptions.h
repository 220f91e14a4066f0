// Option sets of the Firebird dialect: connection settings, server version and dialect,
// database character set, comparison switches, information read from the attached database,
// script switches, and the script header lines built from them.
//
// The sets are value objects copied from component to component at defined moments. A copy
// goes through Assign only, because Assign does not always copy everything (the compare
// options keep their own UseRECONNECT): copy construction and copy assignment are deleted so
// that no copy can bypass that rule.
#pragma once

#include "qorComponent.h"
#include "qorTypes.h"

#include <string>
#include <vector>

namespace qor {

// Character set names are plain identifiers (UTF8, WIN1251, ISO8859_1 ...). Anything else is not
// written unquoted into a statement, where it would change what the statement does.
bool IsPlainCharSetName(const std::string& aName);

// Settings of one connection.
class TConnectionOptions : public TObject {
public:
    TConnectionOptions() = default;
    TConnectionOptions(const TConnectionOptions&) = delete;
    TConnectionOptions& operator=(const TConnectionOptions&) = delete;

    std::string ClassName() const override { return "TConnectionOptions"; }

    std::string DatabaseName;  // database file or alias as the server knows it
    std::string UserName;
    std::string Password;  // a setting: never written to a log
    std::string RoleName;
    int Port = 0;          // 0: the default port
    std::string HostName;  // empty: a local or embedded connection
    bool UseWindowsAuthentication = false;  // other dialects only
    std::string ConnectionString;           // other dialects only
    TQORProtocol Protocol = ptTCP;
    std::string ClientLibrary;
    std::string DBUserName;
    std::string DBPassword;
    std::string DBRoleName;

    // Empties every text, Port 0, no Windows authentication, Protocol ptLocal (not ptTCP as at creation).
    void Clear();
    // Copies all thirteen values.
    void Assign(const TConnectionOptions& Source);
};

// Information about an attached database, filled at attach.
class TIBDatabaseOptions : public TObject {
public:
    TIBDatabaseOptions() = default;
    TIBDatabaseOptions(const TIBDatabaseOptions&) = delete;
    TIBDatabaseOptions& operator=(const TIBDatabaseOptions&) = delete;

    std::string ClassName() const override { return "TIBDatabaseOptions"; }

    std::string ServerVersion;
    std::string ServerImplementation;
    int ODSMajorVersion = 0;
    int ODSMinorVersion = 0;
    int PageSize = 0;
    int ForcedWrites = 0;  // non-zero: on
    int SweepInterval = 0;
    int ReadOnly = 0;  // non-zero: read-only
    int NumBuffers = 0;
    int DBImplementationNo = 0;
    int DBImplementationClass = 0;
    int DBSQLDialect = 0;

    void Clear();
    // Copies all twelve values.
    void Assign(const TIBDatabaseOptions& Source);
    // The database information comment of the script header ("/* Server version: ... */"),
    // empty when nothing is known.
    std::string Def() const;
};

// Comparison switches.
class TIBCompareOptions : public TObject {
public:
    TIBCompareOptions() = default;
    TIBCompareOptions(const TIBCompareOptions&) = delete;
    TIBCompareOptions& operator=(const TIBCompareOptions&) = delete;

    std::string ClassName() const override { return "TIBCompareOptions"; }

    bool DbCharsetCompare = false;
    bool FldCharsetCompare = false;
    TUpdateDescriptionType UpdateDescriptionMode = udSysTables;
    bool ModifySystemTables = false;
    bool GenerateCOMMIT = false;
    bool UseRECONNECT = true;
    bool AllowDataTypeConversion = false;
    bool UpdateFieldPosition = true;
    bool ExtractOnlyComparedObjects = true;
    bool IgnoreIBEObjects = true;

    // Resets the switches to their defaults except ModifySystemTables, GenerateCOMMIT and
    // AllowDataTypeConversion, which keep their values.
    void Clear();
    // Copies every switch except UseRECONNECT, which keeps its own value.
    void Assign(const TIBCompareOptions& Source);
};

// Properties of a server option set that its owning component stores.
enum TIBServerOptionsProp : int {
    sopSQLServerVersion = 0,
    sopSQLDialect = 1,
    sopDBCharSet = 2,
    sopIBCompareOptions = 3,
    sopIBDatabaseOptions = 4,
};
using TIBServerOptionsProps = TSet<TIBServerOptionsProp>;

// Server version, dialect, character set and the two owned sets; builds the script header lines.
class TIBServerOptions : public TObject {
public:
    TIBServerOptions() = default;
    TIBServerOptions(const TIBServerOptions&) = delete;
    TIBServerOptions& operator=(const TIBServerOptions&) = delete;

    std::string ClassName() const override { return "TIBServerOptions"; }

    // Set by the host; an extraction adopts the attached database's generation (AdoptAttachedVersion).
    TIBSQLServerVersionType SQLServerVersion = st_Firebird_25;
    int SQLDialect = 3;  // 1 to 3
    TIBCompareOptions IBCompareOptions;    // copy values in with IBCompareOptions.Assign
    TIBDatabaseOptions IBDatabaseOptions;  // copy values in with IBDatabaseOptions.Assign

    // Database (and connection) character set; every assignment stores the text upper-cased.
    const std::string& DBCharSet() const { return fDBCharSet; }
    void SetDBCharSet(const std::string& aValue);

    // SQLDialect 3, no character set, both owned sets cleared; SQLServerVersion is kept.
    void Clear();
    // Copies the version, the dialect, the character set and both owned sets.
    void Assign(const TIBServerOptions& Source);

    // Which properties the owning component stores.
    virtual TIBServerOptionsProps StoredProps() const;

    // Header texts; none ends with a terminator.
    std::string DBCharSetDef() const;  // "SET NAMES <charset>" or empty
    std::string SQLDialectDef() const;  // "SET SQL DIALECT 3" or empty
    // "CONNECT 'db' USER 'u' PASSWORD 'p' ROLE 'r'" (parts when set); empty without a database
    // name. Carries the password so that executing it attaches: never log it as it is.
    std::string ConnectDatabaseDef(const TConnectionOptions& aConnectionOptions) const;
    // "CREATE DATABASE 'db'" with user, password, page size and default character set.
    // Carries the password like ConnectDatabaseDef.
    std::string CreateDatabaseDef(const TConnectionOptions& aConnectionOptions) const;
    std::string DBInfoDef() const;  // the database information comment
    // DBInfoDef, then CR LF + each non-empty line of SET NAMES, SET SQL DIALECT, CONNECT + ";".
    std::string ConnectHeaderDef(const TConnectionOptions& aConnectionOptions) const;

    // On-disk structure 10 or later: by the attached database's ODS when known, else by the
    // configured server version (anything but InterBase 4.x and 5.x).
    bool ODS_GE10() const;

    // A host set to Firebird 3 or 4 reads each database as the server that attached it: on-disk
    // structure 13 (Firebird 4 and 5) as st_Firebird_40, 12 as st_Firebird_30. Other versions and
    // databases of unknown structure keep the configured version.
    void AdoptAttachedVersion();
    // Firebird 5 (on-disk structure 13.1 or later): Firebird 4 plus what 5 adds (partial indices).
    bool Firebird5() const;

    // Clears aConnectionOptions and takes USER_NAME, PASSWORD, SQL_ROLE_NAME and LC_CTYPE
    // (this set's DBCharSet) from "name=value" lines; names match without regard to case.
    void ExtractDatabaseParams(const std::vector<std::string>& aParams, TConnectionOptions& aConnectionOptions);

private:
    std::string fDBCharSet;
};

// The executor's set: stores SQLServerVersion and IBCompareOptions.
class TIBSQLExecOptions : public TIBServerOptions {
public:
    std::string ClassName() const override { return "TIBSQLExecOptions"; }
    TIBServerOptionsProps StoredProps() const override;
};

// The data comparer's set: stores SQLDialect and SQLServerVersion.
class TIBTableDataComparerOptions : public TIBServerOptions {
public:
    std::string ClassName() const override { return "TIBTableDataComparerOptions"; }
    TIBServerOptionsProps StoredProps() const override;
};

// A connection's set: stores SQLDialect, SQLServerVersion and DBCharSet.
class TIBEngineOptions : public TIBServerOptions {
public:
    std::string ClassName() const override { return "TIBEngineOptions"; }
    TIBServerOptionsProps StoredProps() const override;
};

// Switches for scripts written from a structure or by the data comparer.
class TScriptOptions : public TObject {
public:
    TScriptOptions() = default;
    TScriptOptions(const TScriptOptions&) = delete;
    TScriptOptions& operator=(const TScriptOptions&) = delete;

    std::string ClassName() const override { return "TScriptOptions"; }

    bool GenerateScript = true;
    bool Connect = true;     // write the CONNECT line
    bool SQLDialect = true;  // write SET SQL DIALECT
    bool DBCharSet = true;   // write SET NAMES
    bool LocalSQL = false;
    std::string FloatFormat;  // formats of literals in data scripts
    std::string DateFormat;
    std::string TimeFormat;
    std::string DateTimeFormat;

    // Copies all nine values.
    void Assign(const TScriptOptions& Source);
};

// Display name of a server version ("FireBird 3.0"); empty for an ordinal outside the list.
std::string ServerVersionName(TDatabaseType aDatabaseType, int aVersion);

}  // namespace qor
