// The comparer runs the constraint, index and view steps in its own order over structures built
// by hand (as the catalogue will fill them), and the executor runs the script it wrote against a
// scratch database holding data.
#include "qorRelationsTestKit.h"

#include "qorConnectionIBX.h"
#include "qorDBComparer.h"
#include "qorDBStructure.h"
#include "qorIBSQLExec.h"
#include "qorUtils.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::testkit;
using Steps = std::vector<std::string>;

namespace {

void ConfigureStructure(TDBStructure& aStructure) {
    aStructure.SetDatabaseType(dbInterBase);
    TObjs& objs = *aStructure.Metadata();
    objs.IBServerOptions.SQLServerVersion = st_Firebird_30;
    objs.IBServerOptions.SQLDialect = 3;
    objs.IBServerOptions.IBDatabaseOptions.ODSMajorVersion = 12;
}

// M(ID, CODE) and D(ID, M_ID) with a key, a foreign key, an index and a view over D; the master
// moves the key onto a descending index, gives the foreign key ON DELETE CASCADE, switches the
// index off and adds a check option and a description to the view.
void Build(TObjs& aObjs, bool aMaster) {
    Table(aObjs, "M", {"ID", "CODE"});
    TTblData* d = Table(aObjs, "D", {"ID", "M_ID"});
    Constraint(aObjs, aMaster ? CtrParts{.Type = ctPKey, .Name = "PK_M", .Table = "M", .Flds = {"ID"}, .UsingIndex = "IX_M_ID", .UsingDescIndex = true}
                              : CtrParts{.Type = ctPKey, .Name = "PK_M", .Table = "M", .Flds = {"ID"}});
    Constraint(aObjs, {.Type = ctFKey, .Name = "FK_D_M", .Table = "D", .Flds = {"M_ID"}, .RefTable = "M", .RefFlds = {"ID"},
                       .OnDelete = aMaster ? udaCascade : udaNoAction});
    Index(aObjs, {.Name = "IX_M_CODE", .Table = "M", .Flds = {"CODE"}, .Active = !aMaster});
    TViwData* v = ViewWith(aObjs, "V_D", {"ID", "M_ID"},
                           aMaster ? "SELECT ID, M_ID FROM D WHERE M_ID IS NOT NULL WITH CHECK OPTION" : "SELECT ID, M_ID FROM D");
    if (aMaster) v->SetDescription("Details with a master");
    aObjs.LinkDepend(v, d, "ID");
    aObjs.LinkDepend(v, d, "M_ID");
}

TEST(CompareRelationsServerTest, ComparerScriptForKeysIndicesAndViewsRunsOnTheTarget) {
    velmora::test::ScratchDatabase server;
    server.ExecuteAll(
        "CREATE TABLE M (ID INTEGER NOT NULL, CODE VARCHAR(10), CONSTRAINT PK_M PRIMARY KEY (ID));"
        "CREATE TABLE D (ID INTEGER NOT NULL, M_ID INTEGER, CONSTRAINT FK_D_M FOREIGN KEY (M_ID) REFERENCES M (ID));"
        "CREATE INDEX IX_M_CODE ON M (CODE);"
        "CREATE VIEW V_D (ID, M_ID) AS SELECT ID, M_ID FROM D;"
        "INSERT INTO M VALUES (1, 'A');"
        "INSERT INTO M VALUES (2, 'B');"
        "INSERT INTO D VALUES (10, 1);"
        "INSERT INTO D VALUES (11, 2)");

    TDBStructure master, target;
    ConfigureStructure(master);
    ConfigureStructure(target);
    Build(*master.Metadata(), true);
    Build(*target.Metadata(), false);
    TConnectionOptions& connection = target.Metadata()->ConnectionOptions;
    connection.DatabaseName = server.ConnectionString();
    connection.UserName = velmora::test::TestCredentials().user;
    connection.Password = velmora::test::TestCredentials().password;

    TIBSQLExec exec;
    std::vector<std::string> errors;
    exec.OnErrorMessage = [&errors](TObject*, const std::string& t) { errors.push_back(t); };
    TDBComparer comparer;
    comparer.SetDBStructureMaster(&master);
    comparer.SetDBStructureTarget(&target);
    comparer.SetSQLExec(&exec);
    comparer.OnErrorMessage = [&errors](TObject*, const std::string& t) { errors.push_back(t); };
    comparer.CompareObjects = {coPrimaryKey, coForeignKey, coUnique, coCheck, coIndex, coView, coDescription};
    comparer.IBCompareOptions().UpdateDescriptionMode = udComment;
    // As the extraction would have left it: the executor takes the target's options.
    target.Metadata()->IBServerOptions.IBCompareOptions.UpdateDescriptionMode = udComment;

    comparer.CompareDatabases();

    Steps steps;
    for (int i = 0; i < exec.StatementsCount(); ++i) {
        const TStatement* st = exec.Statement(i);
        if (st->ObjType != dboUnknown) steps.push_back(st->ObjName + qorDbOperationCaption(st->Operation));
    }
    EXPECT_EQ(steps, (Steps{"FK_D_M: drop", "PK_M: drop", "IX_M_CODE: alter", "V_D: drop", "V_D: create", "V_D: description",
                            "PK_M: create", "FK_D_M: create"}))
        << "drops, the index, the view, then keys before the foreign key";

    auto attachment = velmora::test::NewAttachment(server.ConnectionString());
    TQORConnectionIBX connectionIBX;
    connectionIBX.SetDatabase(attachment.get());
    exec.SetQORConnection(&connectionIBX);
    EXPECT_TRUE(exec.ExecuteScript());
    EXPECT_EQ(errors, Steps{});

    EXPECT_EQ(Rows(server, "select rdb$constraint_name, rdb$delete_rule from rdb$ref_constraints"), Steps{"FK_D_M|CASCADE"});
    EXPECT_EQ(Rows(server, "select rdb$index_name, rdb$index_type from rdb$relation_constraints c join rdb$indices i using (rdb$index_name) "
                           "where c.rdb$constraint_name = 'PK_M'"),
              Steps{"IX_M_ID|1"});
    EXPECT_EQ(Rows(server, "select rdb$index_inactive from rdb$indices where rdb$index_name = 'IX_M_CODE'"), Steps{"1"});
    EXPECT_EQ(Rows(server, "select cast(rdb$description as varchar(40)) from rdb$relations where rdb$relation_name = 'V_D'"),
              Steps{"Details with a master"});
    EXPECT_THROW(server.Execute("INSERT INTO V_D (ID, M_ID) VALUES (12, NULL)"), std::runtime_error);
    server.Execute("DELETE FROM M WHERE ID = 1");
    EXPECT_EQ(Rows(server, "select ID from D"), Steps{"11"}) << "the cascade the master asked for acts";
}

}  // namespace
