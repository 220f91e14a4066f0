// Texts of what Firebird 4 adds to the kinds: SQL SECURITY in the texts of tables, routines,
// packages and triggers, and a role's system privileges, written for a Firebird 4 or later target
// only (a Firebird 3 target gets the texts it always got); the privilege mask as the catalogue
// keeps it.
#include "qorSecurityTestKit.h"

#include "qorComp_Pkg.h"
#include "qorComp_Rol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qor;
using namespace qor::testkit;

namespace {

TEST(Firebird4Texts, SqlSecurityIsPartOfEachKindsTextForFirebird4Only) {
    TComparePair db;
    TTblData* table = Table(db.Master, "T", {"A"});
    TTblData* temporary = Table(db.Master, "G", {"A"});
    temporary->GlobalTemporary = true;
    temporary->TblOnCommit = tocPreserve;
    TPrcData* procedure = Procedure(db.Master, "P", " BEGIN END");
    auto* package = File<TPkgData>(db.Master, "PK");
    package->HeaderBody = "BEGIN PROCEDURE X; END";
    TTrgData* trigger = Trigger(db.Master, "TR", "T", 1);

    struct Case {
        TDbObj* obj;
        const char* security;
        std::string (*text)(TDbObj&);
        const char* firebird4;  // the text for Firebird 4, the Firebird 3 text being the one without
        const char* added;      // what the clause adds to it
    } const cases[] = {
        {table, "INVOKER", [](TDbObj& o) { return o.Def(); }, nullptr, "\r\nSQL SECURITY INVOKER"},
        {temporary, "DEFINER", [](TDbObj& o) { return o.Def(); }, nullptr, ",\r\nSQL SECURITY DEFINER"},
        {procedure, "DEFINER", [](TDbObj& o) { return o.Def(); }, "CREATE PROCEDURE P SQL SECURITY DEFINER\r\n AS\r\nBEGIN END",
         nullptr},
        {procedure, "INVOKER", [](TDbObj& o) { return static_cast<TPrcData&>(o).AlterEmptyDef(); },
         "ALTER PROCEDURE P SQL SECURITY INVOKER\r\n AS\r\n BEGIN EXIT; END", nullptr},
        {package, "DEFINER", [](TDbObj& o) { return static_cast<TPkgData&>(o).HeaderDef(); },
         "CREATE OR ALTER PACKAGE PK\r\nSQL SECURITY DEFINER\r\n    AS\r\nBEGIN PROCEDURE X; END", nullptr},
        {trigger, "INVOKER", [](TDbObj& o) { return o.Def(); },
         "CREATE TRIGGER TR FOR T\r\nACTIVE BEFORE INSERT POSITION 0 \r\nSQL SECURITY INVOKER\r\nAS BEGIN END", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.obj->ObjName() + " " + c.security);
        db.Master.IBServerOptions.SQLServerVersion = st_Firebird_40;
        c.obj->SqlSecurity.clear();
        const std::string without = c.text(*c.obj);
        c.obj->SqlSecurity = c.security;
        EXPECT_EQ(c.text(*c.obj), c.firebird4 ? std::string(c.firebird4) : without + c.added);
        EXPECT_NE(c.text(*c.obj), without);
        db.Master.IBServerOptions.SQLServerVersion = st_Firebird_30;
        EXPECT_EQ(c.text(*c.obj), without) << "Firebird 3 knows no SQL SECURITY";
    }
    // ALTER TRIGGER keeps the trigger's SQL SECURITY: it says nothing of it. Two triggers that
    // differ in it differ in everything but their bodies, so that one is created again.
    db.Master.IBServerOptions.SQLServerVersion = st_Firebird_40;
    EXPECT_EQ(trigger->AlterDef(), "ALTER TRIGGER TR\r\nAS BEGIN END");
    TTrgData* other = Trigger(db.Master, "TR2", "T", 1);
    const std::string invoker = trigger->EmptyDef();
    other->SqlSecurity = "DEFINER";
    EXPECT_NE(other->EmptyDef().substr(other->EmptyDef().find('\n')), invoker.substr(invoker.find('\n')));
}

std::string Mask(std::vector<unsigned char> aBytes) { return std::string(aBytes.begin(), aBytes.end()); }

TEST(Firebird4Texts, SystemPrivilegesAreReadFromTheMaskInBitOrderAndWrittenForFirebird4) {
    // Masks as Firebird 5 stored them for roles made with these privileges.
    struct Case {
        std::string mask;
        const char* names;
    } const cases[] = {
        {Mask({0x06, 0, 0, 0, 0, 0, 0, 0}), "USER_MANAGEMENT, READ_RAW_PAGES"},
        {Mask({0x80, 0x01, 0, 0, 0, 0, 0, 0}), "MONITOR_ANY_ATTACHMENT, ACCESS_SHUTDOWN_DATABASE"},
        {Mask({0, 0, 0x01, 0, 0, 0, 0, 0}), "SELECT_ANY_OBJECT_IN_DATABASE"},
        {Mask({0, 0, 0x80, 0x09, 0, 0, 0, 0}), "CREATE_PRIVILEGED_ROLES, GET_DBCRYPT_INFO, PROFILE_ANY_ATTACHMENT"},
        {Mask({0, 0, 0, 0xF0, 0xFF, 0, 0, 0}), ""},  // bits of a later server
        {Mask({0x01, 0, 0, 0, 0, 0, 0, 0}), ""},  // bit 0 is no privilege
        {Mask({0x02}), "USER_MANAGEMENT"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TRolData::SystemPrivilegeNames(c.mask), c.names);
        if (c.mask.size() == 8 && std::string(c.names).find(',') != std::string::npos) {
            // Named in another order, or in another case after upper-casing, the mask is the same.
            std::vector<std::string> names;
            for (std::string rest = c.names; !rest.empty();) {
                const auto comma = rest.find(", ");
                names.insert(names.begin(), rest.substr(0, comma));
                rest = comma == std::string::npos ? "" : rest.substr(comma + 2);
            }
            EXPECT_EQ(TRolData::SystemPrivilegeMask(names), c.mask) << c.names;
        }
    }
    const std::string all = TRolData::SystemPrivilegeNames(std::string(8, '\xFF'));
    EXPECT_TRUE(all.starts_with("USER_MANAGEMENT, READ_RAW_PAGES, CREATE_USER_TYPES,")) << all;
    EXPECT_TRUE(all.ends_with(", REPLICATE_INTO_DATABASE, PROFILE_ANY_ATTACHMENT")) << all;
    EXPECT_EQ(TRolData::SystemPrivilegeMask({"NO_SUCH_PRIVILEGE"}), std::string(8, '\0'));

    TComparePair db;
    auto* role = File<TRolData>(db.Master, "R");
    role->SystemPrivileges = "USER_MANAGEMENT, READ_RAW_PAGES";
    EXPECT_EQ(role->Def(), "CREATE ROLE R");
    db.Master.IBServerOptions.SQLServerVersion = st_Firebird_40;
    EXPECT_EQ(role->Def(), "CREATE ROLE R SET SYSTEM PRIVILEGES TO USER_MANAGEMENT, READ_RAW_PAGES");
    EXPECT_EQ(TRolData::SystemPrivilegesClause(""), "DROP SYSTEM PRIVILEGES");
}

}  // namespace
