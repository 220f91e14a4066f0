// The exact DDL of constraints, indices and views: create and drop texts, keys of unnamed
// constraints, quoting by server version and referential actions by the target's on-disk version.
#include "qorRelationsTestKit.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qor;
using namespace qor::testkit;

namespace {

// A Firebird collection of the given server version, as the target of a comparison.
struct TargetObjs : TObjs {
    // Applies the Firebird configuration first and only then sets the server version and the
    // on-disk major version, so each case can pick both; the defaults give a Firebird 3 target on
    // on-disk version 12, and the compare role marks the collection as the target side.
    explicit TargetObjs(TIBSQLServerVersionType aVersion = st_Firebird_30, int aOds = 12) {
        ConfigureFirebird(*this, nullptr);
        IBServerOptions.SQLServerVersion = aVersion;
        IBServerOptions.IBDatabaseOptions.ODSMajorVersion = aOds;
        SetCompareRole(crTargetRole);
    }
};

// Builds one constraint per case on a Firebird 3 target of the case's on-disk version and compares
// its create text. Referential actions are written for on-disk version 12, 10 and the unknown 0,
// but dropped for 8. A REFERENCES without RefFlds has no column list. An unnamed key uses ADD
// PRIMARY KEY with no CONSTRAINT clause even when a system name is set. A supporting index goes on
// its own line as USING [DESC] INDEX.
TEST(ConstraintTexts, CreateTextByTypeNameActionsAndSupportingIndex) {
    struct Case {
        const char* what;
        int ods;
        // Designated initializers: every part a case leaves out keeps the default of CtrParts.
        CtrParts parts;
        const char* expected;
    } cases[] = {
        {"named primary key", 12, {.Type = ctPKey, .Name = "PK_M", .Table = "M", .Flds = {"ID"}},
         "ALTER TABLE M ADD CONSTRAINT PK_M PRIMARY KEY (ID)"},
        {"unnamed primary key on a descending index of its own", 12,
         {.Type = ctPKey, .Table = "M", .Flds = {"A", "B"}, .SysName = "INTEG_4", .UsingIndex = "IX_M_AB",
          .UsingDescIndex = true},
         "ALTER TABLE M ADD PRIMARY KEY (A, B)\r\nUSING DESC INDEX IX_M_AB"},
        {"unique on an ascending index of its own", 12,
         {.Type = ctUnique, .Name = "UQ_CODE", .Table = "M", .Flds = {"CODE"}, .UsingIndex = "IX_CODE"},
         "ALTER TABLE M ADD CONSTRAINT UQ_CODE UNIQUE (CODE)\r\nUSING INDEX IX_CODE"},
        {"foreign key with both actions", 12,
         {.Type = ctFKey, .Name = "FK_D_M", .Table = "D", .Flds = {"M_ID"}, .RefTable = "M", .RefFlds = {"ID"},
          .OnUpdate = udaCascade, .OnDelete = udaNull},
         "ALTER TABLE D ADD CONSTRAINT FK_D_M FOREIGN KEY (M_ID) REFERENCES M (ID) ON UPDATE CASCADE ON DELETE SET NULL"},
        {"foreign key, target of unknown on-disk version", 0,
         {.Type = ctFKey, .Name = "FK_D_M", .Table = "D", .Flds = {"M_ID"}, .RefTable = "M",
          .OnUpdate = udaRestrict, .OnDelete = udaDefault},
         "ALTER TABLE D ADD CONSTRAINT FK_D_M FOREIGN KEY (M_ID) REFERENCES M ON UPDATE RESTRICT ON DELETE SET DEFAULT"},
        {"foreign key, target of on-disk version 8 knows no actions", 8,
         {.Type = ctFKey, .Name = "FK_D_M", .Table = "D", .Flds = {"M_ID"}, .RefTable = "M", .RefFlds = {"ID"},
          .OnDelete = udaCascade},
         "ALTER TABLE D ADD CONSTRAINT FK_D_M FOREIGN KEY (M_ID) REFERENCES M (ID)"},
        {"foreign key on a descending index", 10,
         {.Type = ctFKey, .Name = "FK_D_M", .Table = "D", .Flds = {"M_ID", "M_NR"}, .RefTable = "M",
          .RefFlds = {"ID", "NR"}, .OnDelete = udaCascade, .UsingIndex = "IX_D", .UsingDescIndex = true},
         "ALTER TABLE D ADD CONSTRAINT FK_D_M FOREIGN KEY (M_ID, M_NR) REFERENCES M (ID, NR) ON DELETE CASCADE\r\n"
         "USING DESC INDEX IX_D"},
        {"check", 12, {.Type = ctCheck, .Name = "CK_QTY", .Table = "D", .Body = "(QTY > 0)"},
         "ALTER TABLE D ADD CONSTRAINT CK_QTY CHECK(QTY > 0)"},
        {"quoted names", 12,
         {.Type = ctFKey, .Name = "fk lower", .Table = "Order", .Flds = {"OFFSET"}, .RefTable = "M", .RefFlds = {"ID"}},
         "ALTER TABLE \"Order\" ADD CONSTRAINT \"fk lower\" FOREIGN KEY (\"OFFSET\") REFERENCES M (ID)"},
    };
    // A fresh collection per case keeps the constraints of earlier cases from clashing with this
    // one.
    for (const Case& c : cases) {
        TargetObjs objs(st_Firebird_30, c.ods);
        TCtrData* ctr = Constraint(objs, c.parts);
        // Constraint returns null when the constraint is not added, so the test stops here rather
        // than dereference it.
        ASSERT_NE(ctr, nullptr) << c.what;
        EXPECT_EQ(ctr->Def(), c.expected) << c.what;
    }
}

TEST(ConstraintTexts, DropTextByNameSystemNameOrNeither) {
    struct Case {
        const char* what;
        CtrParts parts;
        const char* expected;
    } cases[] = {
        {"named", {.Type = ctUnique, .Name = "UQ_CODE", .Table = "M", .Flds = {"CODE"}},
         "ALTER TABLE M DROP CONSTRAINT UQ_CODE"},
        {"unnamed with the server's name", {.Type = ctCheck, .Table = "M", .Body = "(A > 0)", .SysName = "INTEG_12"},
         "ALTER TABLE M DROP CONSTRAINT INTEG_12"},
        {"no name at all: only a comment", {.Type = ctCheck, .Table = "M", .Body = "(A > 0) /* note */"},
         "/* drop constraint: ALTER TABLE M ADD CHECK(A > 0) /* note * / */\r\n"},
        {"unnamed primary key: the catalogue row goes", {.Type = ctPKey, .Table = "O'B", .Flds = {"ID"}},
         "/* drop constraint: ALTER TABLE \"O'B\" ADD PRIMARY KEY (ID) */\r\n"
         "Delete from Rdb$Relation_Constraints\r\nwhere Rdb$Relation_Name = 'O''B'\r\n"
         "and Rdb$Constraint_Type = 'PRIMARY KEY'"},
    };
    for (const Case& c : cases) {
        // The default target, Firebird 3 on on-disk version 12, is enough here: none of these
        // texts depend on either.
        TargetObjs objs;
        EXPECT_EQ(Constraint(objs, c.parts)->DropDef(), c.expected) << c.what;
    }
}

// An unnamed constraint is keyed by its create text without identifier quoting, and a named one by
// its name. The lookup by that key finds the constraint, and a second unnamed one with the same
// text is not added at all.
TEST(ConstraintTexts, UnnamedConstraintsAreKeyedByTheirUnquotedTextAndPairByIt) {
    TargetObjs objs;
    TCtrData* unnamed = Constraint(objs, {.Type = ctUnique, .Table = "Order", .Flds = {"OFFSET"}, .SysName = "INTEG_7"});
    EXPECT_EQ(unnamed->ObjKeyDef(), "ALTER TABLE Order ADD UNIQUE (OFFSET)");
    // The key text leaves out quoting, but the create text quotes "Order" and the reserved OFFSET
    // again.
    EXPECT_EQ(unnamed->Def(), "ALTER TABLE \"Order\" ADD UNIQUE (\"OFFSET\")") << "the dialect is restored";
    EXPECT_EQ(objs.GetConstraint("ALTER TABLE Order ADD UNIQUE (OFFSET)"), unnamed);
    // A second one with another system name but the same text is the same constraint.
    EXPECT_EQ(Constraint(objs, {.Type = ctUnique, .Table = "Order", .Flds = {"OFFSET"}, .SysName = "INTEG_9"}), nullptr);
    // For a named constraint the key is just the name, whatever its text.
    EXPECT_EQ(Constraint(objs, {.Type = ctPKey, .Name = "PK_X", .Table = "X", .Flds = {"ID"}})->ObjKeyDef(), "PK_X");

    // The caption prefers the system name; once it is cleared, the caption falls back to the full
    // create text.
    EXPECT_EQ(unnamed->Caption(), "INTEG_7");
    unnamed->SysName.clear();
    EXPECT_EQ(unnamed->Caption(), unnamed->Def());
}

// A default-built constraint is typed ctFKey yet reports the general constraint kind until
// SetCtType is called. The same constraint is reused, each call overwriting the kind. References,
// not-null and key types all map to dboReferences.
TEST(ConstraintTexts, TypeSetsTheKind) {
    TObjs objs;
    TCtrData ctr(&objs);
    EXPECT_EQ(ctr.ctType(), ctFKey);
    EXPECT_EQ(ctr.ObjType(), dboConstraint) << "a new constraint is of the general kind";
    const std::pair<TConstraintType, TDbObject> kinds[] = {{ctPKey, dboPKey},   {ctUnique, dboUnique},
                                                           {ctFKey, dboFKey},   {ctCheck, dboCheck},
                                                           {ctDefault, dboDefault}, {ctReferences, dboReferences},
                                                           {ctNotNull, dboReferences}, {ctKey, dboReferences}};
    for (const auto& [type, kind] : kinds) {
        ctr.SetCtType(type);
        EXPECT_EQ(ctr.ObjType(), kind) << type;
    }
}

// Quoting follows the target's server version. OFFSET is quoted on Firebird 3 but not on 2.5, and
// ACTIVE the other way round. A "B DESC" segment passes into the column list as written, and an
// expression index writes COMPUTED BY with its body right after the table name.
TEST(IndexTexts, CreateTextByKindAndServerVersion) {
    struct Case {
        const char* what;
        TIBSQLServerVersionType version;
        IdxParts parts;
        const char* expected;
    } cases[] = {
        {"ascending", st_Firebird_30, {.Name = "IX_NAME", .Table = "T", .Flds = {"NAME", "ID"}},
         "CREATE INDEX IX_NAME ON T(NAME, ID)"},
        {"unique descending", st_Firebird_30, {.Name = "UQ_CODE", .Table = "T", .Flds = {"CODE"}, .Unique = true, .Desc = true},
         "CREATE UNIQUE DESC INDEX UQ_CODE ON T(CODE)"},
        {"descending segment", st_Firebird_30, {.Name = "IX_MIX", .Table = "T", .Flds = {"A", "B DESC"}},
         "CREATE INDEX IX_MIX ON T(A, B DESC)"},
        {"expression", st_Firebird_30, {.Name = "IX_UPPER", .Table = "T", .Body = "(UPPER(NAME))"},
         "CREATE INDEX IX_UPPER ON T COMPUTED BY(UPPER(NAME))"},
        {"descending expression", st_Firebird_25, {.Name = "IX_LEN", .Table = "T", .Desc = true, .Body = "(CHAR_LENGTH(NAME))"},
         "CREATE DESC INDEX IX_LEN ON T COMPUTED BY(CHAR_LENGTH(NAME))"},
        {"a word reserved from Firebird 3 on, on Firebird 3", st_Firebird_30, {.Name = "OFFSET", .Table = "T", .Flds = {"OFFSET"}},
         "CREATE INDEX \"OFFSET\" ON T(\"OFFSET\")"},
        {"the same on Firebird 2.5", st_Firebird_25, {.Name = "OFFSET", .Table = "T", .Flds = {"OFFSET"}},
         "CREATE INDEX OFFSET ON T(OFFSET)"},
        {"a word reserved before Firebird 3, on Firebird 2.5", st_Firebird_25, {.Name = "IX", .Table = "ACTIVE", .Flds = {"ID"}},
         "CREATE INDEX IX ON \"ACTIVE\"(ID)"},
        {"the same on Firebird 3", st_Firebird_30, {.Name = "IX", .Table = "ACTIVE", .Flds = {"ID"}},
         "CREATE INDEX IX ON ACTIVE(ID)"},
    };
    for (const Case& c : cases) {
        TargetObjs objs(c.version);
        TIdxData* idx = Index(objs, c.parts);
        EXPECT_EQ(idx->Def(), c.expected) << c.what;
    }
    // The drop text of an index starts with a comment line naming it and its class, then the DROP
    // INDEX statement.
    TargetObjs objs;
    EXPECT_EQ(Index(objs, {.Name = "IX_NAME", .Table = "T", .Flds = {"NAME"}})->DropDef(),
              "/* Drop: IX_NAME (TIdxData) */\r\nDROP INDEX IX_NAME");
}

// ClearFlds empties both the key columns and the included columns, so the field sequence text
// becomes empty too.
TEST(IndexTexts, ClearFldsEmptiesTheColumnLists) {
    TargetObjs objs;
    TIdxData* idx = Index(objs, {.Name = "IX", .Table = "T", .Flds = {"A", "B DESC"}});
    idx->IncludeCols.AddName("C");
    idx->ClearFlds();
    EXPECT_TRUE(idx->Flds.Empty());
    EXPECT_TRUE(idx->IncludeCols.Empty());
    EXPECT_EQ(idx->FieldsSeq(), "");
}

// Without columns the view name stands alone. With them, each column goes on its own line after
// "(". Newlines in the body become "\r\n", and lower-case or reserved names are quoted.
TEST(ViewTexts, CreateTextWithColumnListAndCheckOption) {
    struct Case {
        const char* what;
        std::string name;
        std::vector<std::string> columns;
        const char* body;
        const char* expected;
    } cases[] = {
        {"no column list", "V_ALL", {}, "SELECT * FROM T", "CREATE VIEW V_ALL\r\n AS \r\nSELECT * FROM T"},
        {"column list, one per line", "V_COLS", {"ID", "NAME"}, "SELECT ID, NAME FROM T",
         "CREATE VIEW V_COLS(\r\nID,\r\nNAME)\r\n AS \r\nSELECT ID, NAME FROM T"},
        {"check option and quoted names", "v lower", {"OFFSET"}, "SELECT ID FROM T\nWHERE ID > 0\nWITH CHECK OPTION",
         "CREATE VIEW \"v lower\"(\r\n\"OFFSET\")\r\n AS \r\nSELECT ID FROM T\r\nWHERE ID > 0\r\nWITH CHECK OPTION"},
    };
    for (const Case& c : cases) {
        TargetObjs objs;
        TViwData* v = ViewWith(objs, c.name, c.columns, c.body);
        EXPECT_EQ(v->Def(), c.expected) << c.what;
    }
    TargetObjs objs;
    TViwData* v = View(objs, "V", "SELECT 1 FROM RDB$DATABASE");
    EXPECT_EQ(v->DropDef(), "DROP VIEW V");
    // A view excluded from comparison gives an empty drop text, so no statement is written for it.
    v->CompExclude = true;
    EXPECT_EQ(v->DropDef(), "");
}

// Once paired, master and target share one re-create flag: setting it on either side is read on
// the other, and clearing it on either clears both.
TEST(ViewTexts, ReCreateIsSharedWithTheTwin) {
    TComparePair db;
    TViwData* m = View(db.Master, "V", "SELECT 1 FROM RDB$DATABASE");
    TViwData* t = View(db.Target, "V", "SELECT 1 FROM RDB$DATABASE");
    Pair(m, t);
    t->SetReCreate(true);
    EXPECT_TRUE(m->ReCreate());
    m->SetReCreate(false);
    EXPECT_FALSE(t->ReCreate());
}

}  // namespace
