/*
 * Tests the option sets that are copied between components and turned into script text. Each set
 * has its own defaults, Clear and Assign, and these disagree field by field, so the fill and
 * compare helpers touch every field and any field that a copy or reset skips shows up as a
 * mismatch. TIBServerOptions owns a compare set and a database set. Together with a
 * TConnectionOptions it yields the SET NAMES, SET SQL DIALECT, CONNECT and CREATE DATABASE lines
 * and an information comment, which ConnectHeaderDef joins. Subclasses differ in which properties
 * StoredProps reports as stored.
 */
#include "qorIBOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

using namespace qor;

// A copy must go through Assign, whose rules differ from a plain member-wise copy.
static_assert(!std::is_copy_assignable_v<TIBCompareOptions> && !std::is_copy_constructible_v<TIBCompareOptions>);
static_assert(!std::is_copy_assignable_v<TIBServerOptions> && !std::is_copy_constructible_v<TIBServerOptions>);
static_assert(!std::is_copy_assignable_v<TConnectionOptions> && !std::is_copy_assignable_v<TIBDatabaseOptions>);
static_assert(!std::is_copy_assignable_v<TScriptOptions>);

namespace {

// The tag makes every text field differ between two filled sets, so a field that Assign leaves
// alone keeps a visibly wrong value.
void FillConnection(TConnectionOptions& co, const std::string& tag) {
    co.DatabaseName = "db" + tag;
    co.UserName = "user" + tag;
    co.Password = "pw" + tag;
    co.RoleName = "role" + tag;
    co.Port = 3051;
    co.HostName = "host" + tag;
    co.UseWindowsAuthentication = true;
    co.ConnectionString = "cs" + tag;
    co.Protocol = ptNamedPipe;
    co.ClientLibrary = "lib" + tag;
    co.DBUserName = "dbuser" + tag;
    co.DBPassword = "dbpw" + tag;
    co.DBRoleName = "dbrole" + tag;
}

// Compares all thirteen fields one at a time; a new field must be added here and in FillConnection
// for the Assign test to cover it.
void ExpectSameConnection(const TConnectionOptions& a, const TConnectionOptions& b) {
    EXPECT_EQ(a.DatabaseName, b.DatabaseName);
    EXPECT_EQ(a.UserName, b.UserName);
    EXPECT_EQ(a.Password, b.Password);
    EXPECT_EQ(a.RoleName, b.RoleName);
    EXPECT_EQ(a.Port, b.Port);
    EXPECT_EQ(a.HostName, b.HostName);
    EXPECT_EQ(a.UseWindowsAuthentication, b.UseWindowsAuthentication);
    EXPECT_EQ(a.ConnectionString, b.ConnectionString);
    EXPECT_EQ(a.Protocol, b.Protocol);
    EXPECT_EQ(a.ClientLibrary, b.ClientLibrary);
    EXPECT_EQ(a.DBUserName, b.DBUserName);
    EXPECT_EQ(a.DBPassword, b.DBPassword);
    EXPECT_EQ(a.DBRoleName, b.DBRoleName);
}

// DatabaseInformationComment and ConnectHeaderDef expect text built from exactly these numbers.
void FillDatabase(TIBDatabaseOptions& d) {
    d.ServerVersion = "LI-V3.0.10.33601 Firebird 3.0";
    d.ServerImplementation = "Firebird/Linux/AMD/Intel/x64";
    d.ODSMajorVersion = 12;
    d.ODSMinorVersion = 0;
    d.PageSize = 8192;
    d.ForcedWrites = 1;
    d.SweepInterval = 20000;
    d.ReadOnly = 0;
    d.NumBuffers = 2048;
    d.DBImplementationNo = 60;
    d.DBImplementationClass = 1;
    d.DBSQLDialect = 3;
}

void ExpectSameDatabase(const TIBDatabaseOptions& a, const TIBDatabaseOptions& b) {
    EXPECT_EQ(a.ServerVersion, b.ServerVersion);
    EXPECT_EQ(a.ServerImplementation, b.ServerImplementation);
    EXPECT_EQ(a.ODSMajorVersion, b.ODSMajorVersion);
    EXPECT_EQ(a.ODSMinorVersion, b.ODSMinorVersion);
    EXPECT_EQ(a.PageSize, b.PageSize);
    EXPECT_EQ(a.ForcedWrites, b.ForcedWrites);
    EXPECT_EQ(a.SweepInterval, b.SweepInterval);
    EXPECT_EQ(a.ReadOnly, b.ReadOnly);
    EXPECT_EQ(a.NumBuffers, b.NumBuffers);
    EXPECT_EQ(a.DBImplementationNo, b.DBImplementationNo);
    EXPECT_EQ(a.DBImplementationClass, b.DBImplementationClass);
    EXPECT_EQ(a.DBSQLDialect, b.DBSQLDialect);
}

// Every compare switch flipped from its default.
void FlipCompare(TIBCompareOptions& c) {
    c.DbCharsetCompare = true;
    c.FldCharsetCompare = true;
    c.UpdateDescriptionMode = udComment;
    c.ModifySystemTables = true;
    c.GenerateCOMMIT = true;
    c.UseRECONNECT = false;
    c.AllowDataTypeConversion = true;
    c.UpdateFieldPosition = false;
    c.ExtractOnlyComparedObjects = false;
    c.IgnoreIBEObjects = false;
}

}  // namespace

TEST(IBOptionsTest, ConnectionOptionsCreationDiffersFromClear) {
    TConnectionOptions created;
    EXPECT_EQ(created.Protocol, ptTCP);
    TConnectionOptions cleared;
    // The set is filled first, so Clear has to reset every field rather than find defaults already
    // in place.
    FillConnection(cleared, "1");
    cleared.Clear();
    EXPECT_EQ(cleared.Protocol, ptLocal);
    cleared.Protocol = ptTCP;  // the one difference; all else equals a new set
    ExpectSameConnection(cleared, created);
}

TEST(IBOptionsTest, ConnectionOptionsAssignCopiesAllThirteen) {
    TConnectionOptions source;
    FillConnection(source, "X");
    TConnectionOptions target;
    FillConnection(target, "Y");
    // The non-text fields of target get values unlike the source's, so Assign must overwrite each
    // of them.
    target.Port = 1;
    target.UseWindowsAuthentication = false;
    target.Protocol = ptSPX;
    target.Assign(source);
    ExpectSameConnection(target, source);
}

TEST(IBOptionsTest, DatabaseOptionsClearAndAssign) {
    TIBDatabaseOptions source;
    FillDatabase(source);
    TIBDatabaseOptions target;
    target.Assign(source);
    ExpectSameDatabase(target, source);
    target.Clear();
    // Clear returns every field to what a default-built set holds, and Def then yields no text.
    ExpectSameDatabase(target, TIBDatabaseOptions{});
    EXPECT_EQ(target.Def(), "");
}

TEST(IBOptionsTest, CompareOptionsDefaultsAndClear) {
    const TIBCompareOptions created;
    // Five switches start false, four start true, and UpdateDescriptionMode starts at udSysTables.
    EXPECT_FALSE(created.DbCharsetCompare);
    EXPECT_FALSE(created.FldCharsetCompare);
    EXPECT_EQ(created.UpdateDescriptionMode, udSysTables);
    EXPECT_FALSE(created.ModifySystemTables);
    EXPECT_FALSE(created.GenerateCOMMIT);
    EXPECT_TRUE(created.UseRECONNECT);
    EXPECT_FALSE(created.AllowDataTypeConversion);
    EXPECT_TRUE(created.UpdateFieldPosition);
    EXPECT_TRUE(created.ExtractOnlyComparedObjects);
    EXPECT_TRUE(created.IgnoreIBEObjects);

    // FlipCompare moves all ten values off their defaults, so each one that Clear resets shows as
    // changed back.
    TIBCompareOptions c;
    FlipCompare(c);
    c.Clear();
    EXPECT_TRUE(c.UseRECONNECT);
    EXPECT_FALSE(c.DbCharsetCompare);
    EXPECT_FALSE(c.FldCharsetCompare);
    EXPECT_EQ(c.UpdateDescriptionMode, udSysTables);
    EXPECT_TRUE(c.UpdateFieldPosition);
    EXPECT_TRUE(c.ExtractOnlyComparedObjects);
    EXPECT_TRUE(c.IgnoreIBEObjects);
    // Clear leaves these three as they were.
    EXPECT_TRUE(c.ModifySystemTables);
    EXPECT_TRUE(c.GenerateCOMMIT);
    EXPECT_TRUE(c.AllowDataTypeConversion);
}

TEST(IBOptionsTest, CompareOptionsAssignKeepsOwnUseRECONNECT) {
    // Both values are tried and the source always holds the opposite, so the expected value can
    // only come from the target itself.
    for (bool own : {true, false}) {
        TIBCompareOptions source;
        FlipCompare(source);
        source.UseRECONNECT = !own;
        TIBCompareOptions target;
        target.UseRECONNECT = own;
        target.Assign(source);
        EXPECT_EQ(target.UseRECONNECT, own);
        EXPECT_TRUE(target.DbCharsetCompare);
        EXPECT_TRUE(target.FldCharsetCompare);
        EXPECT_EQ(target.UpdateDescriptionMode, udComment);
        EXPECT_TRUE(target.ModifySystemTables);
        EXPECT_TRUE(target.GenerateCOMMIT);
        EXPECT_TRUE(target.AllowDataTypeConversion);
        EXPECT_FALSE(target.UpdateFieldPosition);
        EXPECT_FALSE(target.ExtractOnlyComparedObjects);
        EXPECT_FALSE(target.IgnoreIBEObjects);
    }
}

TEST(IBOptionsTest, ServerOptionsDefaultsClearAndAssign) {
    TIBServerOptions s;
    EXPECT_EQ(s.SQLServerVersion, st_Firebird_25);
    EXPECT_EQ(s.SQLDialect, 3);
    // A new set has an empty charset, so no SET NAMES line follows from the defaults.
    EXPECT_EQ(s.DBCharSet(), "");

    // The charset is stored in upper case.
    s.SetDBCharSet("utf8");
    EXPECT_EQ(s.DBCharSet(), "UTF8");

    TIBServerOptions source;
    source.SQLServerVersion = st_Firebird_30;
    source.SQLDialect = 1;
    source.SetDBCharSet("win1251");
    FlipCompare(source.IBCompareOptions);
    FillDatabase(source.IBDatabaseOptions);

    // Assign accepts a base-class source into a subclass target.
    TIBEngineOptions target;  // a subclass takes the base's values
    target.Assign(source);
    EXPECT_EQ(target.SQLServerVersion, st_Firebird_30);
    EXPECT_EQ(target.SQLDialect, 1);
    EXPECT_EQ(target.DBCharSet(), "WIN1251");
    // FlipCompare left the source's UseRECONNECT false, so true here is the target's own value.
    EXPECT_TRUE(target.IBCompareOptions.UseRECONNECT);  // the owned compare set follows its own rule
    EXPECT_TRUE(target.IBCompareOptions.GenerateCOMMIT);
    ExpectSameDatabase(target.IBDatabaseOptions, source.IBDatabaseOptions);

    // Clear keeps the server version, sets the dialect back to 3, empties the charset and clears
    // both owned sets through their own Clear.
    target.Clear();
    EXPECT_EQ(target.SQLServerVersion, st_Firebird_30);  // kept
    EXPECT_EQ(target.SQLDialect, 3);
    EXPECT_EQ(target.DBCharSet(), "");
    EXPECT_FALSE(target.IBCompareOptions.DbCharsetCompare);
    EXPECT_TRUE(target.IBCompareOptions.GenerateCOMMIT);  // left by the compare set's Clear
    ExpectSameDatabase(target.IBDatabaseOptions, TIBDatabaseOptions{});
}

TEST(IBOptionsTest, StoredPropsBySubclass) {
    const TIBServerOptions base;
    const TIBSQLExecOptions exec;
    const TIBTableDataComparerOptions data;
    const TIBEngineOptions engine;
    // A mask of 31, binary 11111, means five flags are stored for the base; each subclass reports
    // only the listed subset.
    EXPECT_EQ(base.StoredProps().Mask(), 31u);
    EXPECT_EQ(exec.StoredProps(), (TIBServerOptionsProps{sopSQLServerVersion, sopIBCompareOptions}));
    EXPECT_EQ(data.StoredProps(), (TIBServerOptionsProps{sopSQLDialect, sopSQLServerVersion}));
    EXPECT_EQ(engine.StoredProps(), (TIBServerOptionsProps{sopSQLDialect, sopSQLServerVersion, sopDBCharSet}));
}

TEST(IBOptionsTest, ScriptOptionsDefaultsAndAssign) {
    TScriptOptions source;
    // All four switches start on, LocalSQL starts off and the four formats start empty; the source
    // then changes each, so Assign must copy all nine values.
    EXPECT_TRUE(source.GenerateScript && source.Connect && source.SQLDialect && source.DBCharSet);
    EXPECT_FALSE(source.LocalSQL);
    EXPECT_EQ(source.FloatFormat + source.DateFormat + source.TimeFormat + source.DateTimeFormat, "");
    source.GenerateScript = source.Connect = source.SQLDialect = source.DBCharSet = false;
    source.LocalSQL = true;
    source.FloatFormat = "0.00";
    source.DateFormat = "yyyy-mm-dd";
    source.TimeFormat = "hh:nn:ss";
    source.DateTimeFormat = "yyyy-mm-dd hh:nn:ss";
    TScriptOptions target;
    target.Assign(source);
    EXPECT_FALSE(target.GenerateScript || target.Connect || target.SQLDialect || target.DBCharSet);
    EXPECT_TRUE(target.LocalSQL);
    EXPECT_EQ(target.FloatFormat, "0.00");
    EXPECT_EQ(target.DateFormat, "yyyy-mm-dd");
    EXPECT_EQ(target.TimeFormat, "hh:nn:ss");
    EXPECT_EQ(target.DateTimeFormat, "yyyy-mm-dd hh:nn:ss");
}

TEST(IBOptionsTest, CharSetAndDialectLines) {
    struct Case {
        std::string charSet;
        std::string expected;
    };
    // An empty name or NONE in either case yields no line; a valid name is put in upper case after
    // SET NAMES.
    const Case cases[] = {
        {"", ""},
        {"utf8", "SET NAMES UTF8"},
        {"WIN1251", "SET NAMES WIN1251"},
        {"NONE", ""},
        {"none", ""},
        {"ISO8859_1", "SET NAMES ISO8859_1"},
        // Not a character set name: never spliced into the script.
        {"UTF8; DROP TABLE T", ""},
        {"UTF8\r\nDROP TABLE T", ""},
    };
    TIBServerOptions s;
    for (const Case& c : cases) {
        s.SetDBCharSet(c.charSet);
        EXPECT_EQ(s.DBCharSetDef(), c.expected) << c.charSet;
    }
    // Only dialect 3 produces a line; dialects 1 and 2 yield nothing.
    for (auto [dialect, expected] : {std::pair{1, ""}, std::pair{2, ""}, std::pair{3, "SET SQL DIALECT 3"}}) {
        s.SQLDialect = dialect;
        EXPECT_EQ(s.SQLDialectDef(), expected);
    }
}

TEST(IBOptionsTest, ConnectDatabaseDef) {
    struct Case {
        const char *db, *user, *password, *role, *expected;
    };
    // Without a database name nothing is written, even when user, password and role are set. Each
    // clause appears only when its value is non-empty, and ROLE may follow the name directly. A
    // single quote inside any value is doubled, while backslashes stay as they are.
    const Case cases[] = {
        {"", "SYSDBA", "secret", "R", ""},
        {"/data/v.fdb", "", "", "", "CONNECT '/data/v.fdb'"},
        {"127.0.0.1:/data/v.fdb", "SYSDBA", "", "", "CONNECT '127.0.0.1:/data/v.fdb' USER 'SYSDBA'"},
        {"v.fdb", "U", "p", "", "CONNECT 'v.fdb' USER 'U' PASSWORD 'p'"},
        {"v.fdb", "U", "p", "ADMIN", "CONNECT 'v.fdb' USER 'U' PASSWORD 'p' ROLE 'ADMIN'"},
        {"v.fdb", "", "", "ADMIN", "CONNECT 'v.fdb' ROLE 'ADMIN'"},
        {"C:\\O'Neil\\v.fdb", "O'Brien", "p'w", "R'1",
         "CONNECT 'C:\\O''Neil\\v.fdb' USER 'O''Brien' PASSWORD 'p''w' ROLE 'R''1'"},
    };
    const TIBServerOptions s;
    for (const Case& c : cases) {
        TConnectionOptions co;
        co.DatabaseName = c.db;
        co.UserName = c.user;
        co.Password = c.password;
        co.RoleName = c.role;
        EXPECT_EQ(s.ConnectDatabaseDef(co), c.expected) << c.expected;
    }
}

TEST(IBOptionsTest, CreateDatabaseDef) {
    struct Case {
        const char *db, *user, *password;
        int pageSize;
        const char *charSet, *expected;
    };
    // USER and PASSWORD go on a second line after CR LF and a space, and PAGE_SIZE goes on its own
    // line only when nonzero. The charset clause follows after two spaces. A charset value that is
    // not a bare name, such as UTF8 COLLATE X, drops the clause.
    const Case cases[] = {
        {"", "U", "p", 8192, "UTF8", ""},
        {"v.fdb", "", "", 0, "", "CREATE DATABASE 'v.fdb'"},
        {"v.fdb", "U", "", 0, "", "CREATE DATABASE 'v.fdb'\r\n USER 'U'"},
        {"v.fdb", "", "p", 0, "", "CREATE DATABASE 'v.fdb'\r\n PASSWORD 'p'"},
        {"v.fdb", "U", "p'q", 8192, "win1251",
         "CREATE DATABASE 'v.fdb'\r\n USER 'U' PASSWORD 'p''q'\r\nPAGE_SIZE 8192  DEFAULT CHARACTER SET WIN1251"},
        {"v.fdb", "", "", 0, "UTF8", "CREATE DATABASE 'v.fdb'  DEFAULT CHARACTER SET UTF8"},
        {"v.fdb", "", "", 0, "UTF8 COLLATE X", "CREATE DATABASE 'v.fdb'"},
    };
    for (const Case& c : cases) {
        // A fresh set per case keeps one case's page size and charset out of the next.
        TIBServerOptions s;
        s.IBDatabaseOptions.PageSize = c.pageSize;
        s.SetDBCharSet(c.charSet);
        TConnectionOptions co;
        co.DatabaseName = c.db;
        co.UserName = c.user;
        co.Password = c.password;
        EXPECT_EQ(s.CreateDatabaseDef(co), c.expected) << c.expected;
    }
}

TEST(IBOptionsTest, DatabaseInformationComment) {
    TIBServerOptions s;
    EXPECT_EQ(s.DBInfoDef(), "");

    FillDatabase(s.IBDatabaseOptions);
    // The cache in Kb is pages times page size over 1024: 2048 × 8192 = 16,777,216 bytes, which is
    // 16384 Kb.
    EXPECT_EQ(s.DBInfoDef(),
              "/* Server version: LI-V3.0.10.33601 Firebird 3.0 \r\n"
              "   SQLDialect: 3. ODS: 12.0. Forced writes: On. Sweep inteval: 20000.\r\n"
              "   Page size: 8192. Cache pages: 2048 (16384 Kb). Read-only: False. */");

    TIBDatabaseOptions& d = s.IBDatabaseOptions;
    d.ForcedWrites = 0;
    d.ReadOnly = 1;
    d.ServerVersion.clear();
    // With no server version the first line is dropped, and the flags 0 and 1 read Off and True.
    EXPECT_EQ(s.DBInfoDef(),
              "/* SQLDialect: 3. ODS: 12.0. Forced writes: Off. Sweep inteval: 20000.\r\n"
              "   Page size: 8192. Cache pages: 2048 (16384 Kb). Read-only: True. */");

    d.ServerVersion = "WI-V2.5.9";
    d.ODSMajorVersion = 0;
    // An ODS major version of 0 leaves only the server version line and the closing mark.
    EXPECT_EQ(s.DBInfoDef(), "/* Server version: WI-V2.5.9 \r\n*/");

    // A large cache of large pages: the Kb figure must not overflow.
    d.ODSMajorVersion = 13;
    d.PageSize = 32768;
    d.NumBuffers = 1000000;
    // 1,000,000 pages of 32768 bytes are 32,768,000,000 bytes, which is beyond the 32-bit range,
    // or 32,000,000 Kb.
    EXPECT_NE(s.DBInfoDef().find("Cache pages: 1000000 (32000000 Kb)."), std::string::npos);
}

TEST(IBOptionsTest, ConnectHeaderDef) {
    TIBServerOptions s;
    TConnectionOptions co;
    co.DatabaseName = "127.0.0.1:/data/Velmora.fdb";
    co.UserName = "SYSDBA";
    co.Password = "pw";
    s.SetDBCharSet("utf8");
    FillDatabase(s.IBDatabaseOptions);
    // Each part after the information comment starts with CR LF and ends with a semicolon.
    EXPECT_EQ(s.ConnectHeaderDef(co), s.DBInfoDef() +
                                          "\r\nSET NAMES UTF8;"
                                          "\r\nSET SQL DIALECT 3;"
                                          "\r\nCONNECT '127.0.0.1:/data/Velmora.fdb' USER 'SYSDBA' PASSWORD 'pw';");

    // Empty lines are left out; a dialect-1 header has no SET SQL DIALECT line.
    TIBServerOptions bare;
    bare.SQLDialect = 1;
    // With nothing else set, the whole header is empty; with a user name and a database set, only
    // the CONNECT line remains, still led by CR LF.
    EXPECT_EQ(bare.ConnectHeaderDef(TConnectionOptions{}), "");
    co.Password.clear();
    EXPECT_EQ(bare.ConnectHeaderDef(co), "\r\nCONNECT '127.0.0.1:/data/Velmora.fdb' USER 'SYSDBA';");
}

TEST(IBOptionsTest, OdsGe10) {
    struct Case {
        int odsMajor;
        TIBSQLServerVersionType version;
        bool expected;
    };
    // An ODS major version of 10 or more gives true for any server type. Below 10 the server type
    // decides: false for InterBase 4.x and 5.x, true for the later types listed.
    const Case cases[] = {
        {12, st_InterBase_4x, true},   {10, st_InterBase_5x, true},   {0, st_InterBase_5x, false},
        {0, st_InterBase_4x, false},   {9, st_InterBase_4x, false},   {0, st_Firebird_30, true},
        {0, st_InterBase_6x, true},    {9, st_FireBird_1x, true},     {0, st_InterBase_2020, true},
    };
    for (const Case& c : cases) {
        TIBServerOptions s;
        s.IBDatabaseOptions.ODSMajorVersion = c.odsMajor;
        s.SQLServerVersion = c.version;
        EXPECT_EQ(s.ODS_GE10(), c.expected) << c.odsMajor << " " << int(c.version);
    }
}

TEST(IBOptionsTest, ExtractDatabaseParams) {
    TIBServerOptions s;
    TConnectionOptions co;
    FillConnection(co, "old");
    // Keys match without regard to case, and the value is all the text after the first =. A line
    // with no = and an unknown key such as USER_NAMEX change nothing.
    s.ExtractDatabaseParams({"user_name=SYSDBA", "Password=a=b", "SQL_ROLE_NAME=ADMIN", "lc_ctype=win1251",
                             "no equals sign", "sql_dialect=1", "USER_NAMEX=nobody"},
                            co);
    EXPECT_EQ(co.UserName, "SYSDBA");
    EXPECT_EQ(co.Password, "a=b");  // everything after the first "="
    EXPECT_EQ(co.RoleName, "ADMIN");
    // lc_ctype sets the charset, stored in upper case; SQLDialect stays 3 even though
    // sql_dialect=1 was passed.
    EXPECT_EQ(s.DBCharSet(), "WIN1251");
    EXPECT_EQ(s.SQLDialect, 3);
    // The rest was cleared first.
    EXPECT_EQ(co.DatabaseName, "");
    EXPECT_EQ(co.HostName, "");
    // ptLocal is the value Clear sets, unlike the ptTCP of a new set.
    EXPECT_EQ(co.Protocol, ptLocal);
}

TEST(IBOptionsTest, ServerVersionNames) {
    const std::vector<std::string> names = {
        "InterBase 4.x", "InterBase 5.x", "InterBase 6.x", "FireBird 1.x", "Yaffil 1.x",
        "FireBird 1.5",  "InterBase 7.x", "InterBase 7.5", "FireBird 2.0", "FireBird 2.1",
        "FireBird 2.5",  "FireBird 3.0",  "FireBird 4.0",  "InterBase 2020"};
    // Indexes 0 to 13 map to the names in order; 14 and -1 fall outside and give an empty string.
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
        EXPECT_EQ(ServerVersionName(dbInterBase, i), names[static_cast<std::size_t>(i)]);
    EXPECT_EQ(ServerVersionName(dbInterBase, st_Firebird_30), "FireBird 3.0");
    EXPECT_EQ(ServerVersionName(dbInterBase, 14), "");
    EXPECT_EQ(ServerVersionName(dbInterBase, -1), "");
}
