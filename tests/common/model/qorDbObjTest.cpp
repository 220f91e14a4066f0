// The object base: names, keys and prefixes, captions, texts, quoting, drop texts, the dialect
// an object generates for, and dependency links that never outlive either end.
#include "qorObjsTestKit.h"

#include "qorComp_Clt.h"
#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Exc.h"
#include "qorComp_Idx.h"
#include "qorComp_Udf.h"
#include "qorDBStructure.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::testkit;

namespace {

TEST(DbObjNames, PrefixShapesKeyShortNameAndTwinName) {
    TDBStructure master, target;
    master.SetDb_prefix("AB");
    target.SetDb_prefix("CD");
    // The link is set on the master only; RefObjName reads the target's prefix through it.
    master.Metadata()->SetLinkedObjs(target.Metadata());

    struct Case {
        const char* name;
        const char* key;
        const char* shortName;
        const char* refName;
    } const cases[] = {
        {"ABXYZ", "BXYZ", "XYZ", "CDXYZ"},  // the prefix's last character stays in the key
        {"XYZ", "XYZ", "XYZ", "CDXYZ"},     // a name without the prefix keeps everything
        {"abXYZ", "abXYZ", "abXYZ", "CDabXYZ"},
    };
    for (const Case& c : cases) {
        // Each case builds a fresh table on the master's metadata, so the master's prefix AB
        // applies. The match is case sensitive, as "abXYZ" keeps its whole name.
        TTblData tbl(master.Metadata());
        tbl.SetObjName(c.name);
        EXPECT_EQ(tbl.ObjKeyDef(), c.key) << c.name;
        EXPECT_EQ(tbl.ShortObjName(), c.shortName) << c.name;
        // RefObjName swaps the master's prefix for the target's: ABXYZ becomes CDXYZ, and a name
        // without AB simply gets CD in front.
        EXPECT_EQ(tbl.RefObjName(), c.refName) << c.name;
    }
}

TEST(DbObjNames, CaptionFallsBackToSystemNameThenDefinition) {
    TObjs objs;
    TViwData viw(&objs);
    viw.SetObjName("V");
    EXPECT_EQ(viw.Caption(), "V");
    TCtrData unnamed(&objs);
    unnamed.SysName = "INTEG_12";
    // A constraint with no name shows its system name INTEG_12.
    EXPECT_EQ(unnamed.Caption(), "INTEG_12");
    TViwData nameless(&objs);
    nameless.SetBody("SELECT 1 FROM RDB$DATABASE");
    // A view with neither name nor system name shows its whole definition.
    EXPECT_EQ(nameless.Caption(), nameless.Def());

    TDependObj link(&objs);
    link.SetObjName("T");
    link.Obj = &viw;
    // A plain link shows the caption of the object it points to, not its own name T.
    EXPECT_EQ(link.Caption(), "V") << "a link shows the object it points to";
    link.Computed = true;
    // Once the link is computed or has a field, it shows its own name T instead.
    EXPECT_EQ(link.Caption(), "(+/-) T");
    link.ObjField = "C";
    EXPECT_EQ(link.Caption(), "T (field: C)");
}

TEST(DbObjTexts, BodyAndDescriptionGetCrLfAndLoseSurroundingBlanks) {
    TObjs objs;
    TPrcData prc(&objs);
    prc.SetBody("  \n BEGIN\n  EXIT;\r\nEND \t\n");
    // Surrounding blanks and line breaks go. Each lone LF or CR becomes CR LF, an existing CR LF
    // stays single, and inner indentation is kept.
    EXPECT_EQ(prc.Body(), "BEGIN\r\n  EXIT;\r\nEND");
    prc.SetDescription("first\rsecond  \n");
    EXPECT_EQ(prc.Description(), "first\r\nsecond");
}

TEST(DbObjTexts, CommentTextCannotCloseTheCommentEarly) {
    TObjs objs;
    TTblData tbl(&objs);
    EXPECT_EQ(tbl.GenComment("note"), "/* note */");
    EXPECT_EQ(tbl.GenComment("a */ DROP TABLE X; /* b"), "/* a * / DROP TABLE X; /* b */");
}

TEST(DbObjQuoting, NamesAreQuotedForTheTargetDialect) {
    TObjs objs;
    ConfigureFirebird(objs, nullptr);
    TTblData tbl(&objs);
    struct Case {
        int dialect;
        const char* ident;
        const char* quoted;
    } const cases[] = {
        {3, "CUSTOMER", "CUSTOMER"},  {3, "Customer", "\"Customer\""}, {3, "MY TABLE", "\"MY TABLE\""},
        {3, "1ST", "\"1ST\""},        {3, "A\"B", "\"A\"\"B\""},       {3, "ROW", "\"ROW\""},
        {3, "", ""},                  {1, "Customer", "Customer"},
    };
    // One table is reused and only the dialect changes between rows. In dialect 3, mixed case, a
    // space, a leading digit, an inner quote (doubled) and the keyword ROW all force quotes, and
    // an empty name stays empty; dialect 1 leaves Customer bare.
    for (const Case& c : cases) {
        objs.IBServerOptions.SQLDialect = c.dialect;
        EXPECT_EQ(tbl.QuoteIdent(c.ident), c.quoted) << c.ident << " in dialect " << c.dialect;
    }
    TTblData loose(nullptr);
    EXPECT_EQ(loose.QuoteIdent("a b"), "a b") << "an object without collection quotes nothing";
}

TEST(DbObjQuoting, MasterGeneratesForTheTargetWhileComparing) {
    TComparePair db;
    db.Master.IBServerOptions.SQLDialect = 1;
    // KEY is bare at first, since the master uses dialect 1.
    TTblData* t = Table(db.Master, "KEY", {});
    EXPECT_EQ(t->ObjFullName(), "KEY");
    db.Master.GenTargetDef = true;
    // With GenTargetDef set, the master's object reads the target's server options, so quoting
    // follows the target.
    EXPECT_EQ(t->IBserverOptions(), &db.Target.IBServerOptions);
    EXPECT_EQ(t->ObjFullName(), "KEY") << "KEY is no keyword for Firebird 3";
    db.Target.IBServerOptions.SQLServerVersion = st_Firebird_40;
    // KEY is quoted only once the target's version is st_Firebird_40.
    EXPECT_EQ(t->ObjFullName(), "\"KEY\"");
}

TEST(DbObjTexts, DropTextsOfTheKindsWithoutTheirOwn) {
    TObjs objs;
    ConfigureFirebird(objs, nullptr);
    TUdfData udf(&objs);
    TExcData exc(&objs);
    TIdxData idx(&objs);
    TDmnData dmn(&objs);
    TCltData clt(&objs);
    TFldData fld(&objs, nullptr);
    fld.OwnName = "Orders";
    struct Case {
        TDbObj* obj;
        const char* expected;
    } const cases[] = {
        {&udf, "/* Drop: x\"y (TUdfData) */\r\nDROP EXTERNAL FUNCTION \"x\"\"y\""},
        {&exc, "/* Drop: x\"y (TExcData) */\r\nDROP EXCEPTION \"x\"\"y\""},
        {&idx, "/* Drop: x\"y (TIdxData) */\r\nDROP INDEX \"x\"\"y\""},
        {&dmn, "/* Drop: x\"y (TDmnData) */\r\nDROP DOMAIN \"x\"\"y\""},
        {&clt, "/* Drop: x\"y (TCltData) */\r\nDROP COLLATION \"x\"\"y\""},
    };
    // These kinds use the base drop text. Its header holds the raw name and the type's class name,
    // and the DROP line quotes the name with its quote doubled.
    for (const Case& c : cases) {
        c.obj->SetObjName("x\"y");
        EXPECT_EQ(c.obj->DropDef(), c.expected);
    }
    // A column has its own text without the header; the base's column branch stays as it was.
    fld.SetObjName("x\"y");
    // Calling TDbObj::DropDef by qualified name reaches the base text, despite the column's
    // override. OwnName "Orders" is quoted because of its mixed case.
    EXPECT_EQ(fld.TDbObj::DropDef(), "/* Drop: x\"y (TFldData) */\r\nALTER TABLE \"Orders\" DROP \"x\"\"y\"");
    EXPECT_EQ(fld.DropDef(), "ALTER TABLE \"Orders\" DROP \"x\"\"y\"");
    TTblData excluded(&objs);
    excluded.SetObjName("T");
    excluded.CompExclude = true;
    // An object excluded from comparison gives an empty create text.
    EXPECT_EQ(excluded.CreateDef(), "");
}

TEST(DbObjState, CreatedFlagIsSharedWithTheTwin) {
    TComparePair db;
    TTblData* m = Table(db.Master, "T", {});
    TTblData* t = Table(db.Target, "T", {});
    Pair(m, t);
    t->SetObjCreated(false);
    // The flag is shared, not copied: clearing it on the target's table shows on the master's, and
    // setting it on the master shows on the target.
    EXPECT_FALSE(m->ObjCreated());
    m->SetObjCreated(true);
    EXPECT_TRUE(t->ObjCreated());
}

TEST(DbObjLinks, ActiveTestsLookAtTheOtherEndsState) {
    TObjs objs;
    TTblData* t = Table(objs, "T", {});
    TViwData* v = View(objs, "V", "SELECT 1 FROM T");
    objs.LinkDepend(v, t, {});
    EXPECT_TRUE(t->UseInActive()) << "an existing user";
    // UseOfActive is true only once something it uses is marked as not created.
    EXPECT_FALSE(v->UseOfActive()) << "what it uses exists";
    t->SetObjCreated(false);
    EXPECT_TRUE(v->UseOfActive());
    v->UseOf().Items(0)->Active = false;
    // With its one link made inactive, the view no longer counts the table's state.
    EXPECT_FALSE(v->UseOfActive());
}

TEST(DbObjLinks, DestroyingEitherEndTakesTheLinkOutOfTheOther) {
    TObjs objs;
    ConfigureFirebird(objs, nullptr);
    TTblData* t = Table(objs, "T", {"C"});
    TPrcData* keep = Procedure(objs, "P_KEEP", "AS BEGIN EXIT; END");
    objs.LinkDepend(keep, t, "C");

    // A user destroyed outside the collection.
    auto user = std::make_unique<TPrcData>(&objs);
    user->SetObjName("P_GONE");
    objs.LinkDepend(user.get(), t, "C");
    objs.LinkDepend(user.get(), t, {});
    // The column has two users, the kept procedure and P_GONE; P_GONE's second link points at the
    // table itself.
    ASSERT_EQ(t->Flds.Objects(0)->UseIn().Count(), 2);
    user.reset();
    // Destroying the user takes its end out of both the column and the table, leaving only the
    // kept procedure's link on the column.
    EXPECT_EQ(t->Flds.Objects(0)->UseIn().Count(), 1);
    EXPECT_TRUE(t->UseIn().Empty());

    // A refused object is destroyed by AddObj with its links.
    std::unique_ptr<TDbObj> refused = std::make_unique<TViwData>(&objs);
    refused->SetObjName("IBE$VIEW");
    objs.LinkDepend(refused.get(), t, {});
    objs.LinkDepend(keep, refused.get(), {});
    // With its second argument true, AddObj refuses the name IBE$VIEW and returns null. It empties
    // the pointer and destroys the view, taking its links out of t and keep alike.
    EXPECT_EQ(objs.AddObj(refused, true), nullptr);
    EXPECT_EQ(refused, nullptr);
    EXPECT_TRUE(t->UseIn().Empty());
    // keep still holds its link to t's column, so its count drops from 2 to 1.
    EXPECT_EQ(keep->UseOf().Count(), 1);

    // A used object destroyed while its user lives on (the table goes with its column).
    std::unique_ptr<TDbObj> table = objs.Tbl.Extract(t);
    // Extract hands the table's ownership to the test. Resetting the pointer destroys the table
    // and its column, so keep loses its last link.
    table.reset();
    EXPECT_TRUE(keep->UseOf().Empty());
}

// Links taken out anywhere leave the others in the order they were recorded, whichever way
// they go (a user destroyed, one pair unlinked, an object that uses itself).
TEST(DbObjLinks, RemovedLinksLeaveTheOthersInRecordedOrder) {
    TObjs objs;
    TDmnData* d = File<TDmnData>(objs, "D");
    std::vector<std::unique_ptr<TPrcData>> users;
    for (const char* name : {"U1", "U2", "U3", "U4", "U5"}) {
        users.push_back(std::make_unique<TPrcData>(&objs));
        users.back()->SetObjName(name);
        objs.LinkDepend(users.back().get(), d, {});
    }
    auto names = [d] {
        std::vector<std::string> result;
        for (int i = 0; i < d->UseIn().Count(); ++i) result.push_back(d->UseIn().Strings(i));
        return result;
    };
    // Destroying U2 and U5 leaves U1, U3 and U4 in their recorded order.
    users[1].reset();
    users[4].reset();
    EXPECT_EQ(names(), (std::vector<std::string>{"U1", "U3", "U4"}));
    // UnlinkPair is given one end of the link and removes both ends.
    TDependObj::UnlinkPair(users[2]->UseOf().Items(0));
    EXPECT_TRUE(users[2]->UseOf().Empty());
    objs.LinkDepend(users[2].get(), d, {});
    EXPECT_EQ(names(), (std::vector<std::string>{"U1", "U4", "U3"})) << "a new link goes last";
    EXPECT_EQ(d->UseIn().IndexOf(d->UseIn().FindObj(users[3].get())), 1);
    // The two ends of each link point at each other.
    for (const auto& link : d->UseIn()) EXPECT_EQ(link->Peer()->Peer(), link.get());

    // A self-link sits in U1's own lists at both ends, and destroying U1 still removes its link
    // from d.
    objs.LinkDepend(users[0].get(), users[0].get(), {});  // uses itself
    users[0].reset();
    EXPECT_EQ(names(), (std::vector<std::string>{"U4", "U3"}));
    // Clearing the vector destroys the remaining users, which empties d's list.
    users.clear();
    EXPECT_TRUE(d->UseIn().Empty());
}

TEST(DbObjLinks, DestroyingATwinClearsTheOtherTwinsLink) {
    TObjs master, target;
    TTblData* m = Table(master, "T", {});
    auto t = std::make_unique<TTblData>(&target);
    Pair(m, t.get());
    t.reset();
    // The master's twin pointer is cleared when the target object is destroyed.
    EXPECT_EQ(m->RefObj(), nullptr);
}

TEST(DbObjLinks, DestroyingALinkedCollectionClearsTheLinkToIt) {
    TObjs master;
    {
        TObjs target;
        master.SetLinkedObjs(&target);  // one way only
        EXPECT_EQ(master.LinkedObjs(), &target);
    }
    // The link is cleared even though it was set on the master only, while target never pointed
    // back.
    EXPECT_EQ(master.LinkedObjs(), nullptr);
    TObjs other;
    master.SetLinkedObjs(&other);
    // The link is set both ways and left to the destructors at the end of the test.
    other.SetLinkedObjs(&master);
}

TEST(DbObjLinks, RemoveDependDestroysBothEndsOfEveryLinkToTheObject) {
    TObjs objs;
    TTblData* t = Table(objs, "T", {});
    TViwData* v1 = View(objs, "V1", "SELECT 1 FROM T");
    TViwData* v2 = View(objs, "V2", "SELECT 1 FROM V1");
    objs.LinkDepend(v1, t, {});
    objs.LinkDepend(v2, v1, {});
    // RemoveDepend takes out every link of V1, both the links it uses and the links that use it,
    // and clears each far end as well.
    objs.RemoveDepend(v1);
    EXPECT_TRUE(t->UseIn().Empty());
    EXPECT_TRUE(v2->UseOf().Empty());
    EXPECT_TRUE(v1->UseIn().Empty());
    EXPECT_TRUE(v1->UseOf().Empty());
}

}  // namespace
