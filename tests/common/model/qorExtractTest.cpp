// The extractor's acceptance rules: name patterns, include and exclude lists, the structure's
// name prefix, the verdict by class, the binding to the structure's collection, and that an
// object refused leaves no dependency link behind.
#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Fld.h"
#include "qorComp_Idx.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorComp_Viw.h"
#include "qorDBStructure.h"
#include "qorExtract.h"
#include "qorIBDBExtract.h"
#include "qorObjs.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qor;
using Lines = std::vector<std::string>;

namespace {

// Builds an object that is not filed, held by the caller's unique_ptr, with the collection passed
// to its constructor.
template <typename T>
std::unique_ptr<T> Make(TObjs& aObjs, const std::string& aName) {
    auto obj = std::make_unique<T>(&aObjs);
    obj->SetObjName(aName);
    return obj;
}

// A table with one column: the column is owned by the table's Flds, and its OwnName is set to the
// table name so the column is linked and found through that table.
std::unique_ptr<TTblData> MakeTable(TObjs& aObjs, const std::string& aName, const std::string& aColumn) {
    auto tbl = Make<TTblData>(aObjs, aName);
    auto fld = std::make_unique<TFldData>(&aObjs, tbl.get());
    fld->SetObjName(aColumn);
    fld->OwnName = aName;
    tbl->Flds.Add(std::move(fld));
    return tbl;
}

// The Firebird extractor's filing and linking helpers, usable without a run.
class TLinkingExtract : public TIBDBExtract {
public:
    using TIBDBExtract::FileObj;
    using TIBDBExtract::IsFiled;
    using TIBDBExtract::LinkDepend;
};

}  // namespace

// From the table: a pattern matches only with one * or % at its start or at its end. A pattern
// with no wildcard, a lone wildcard, an empty pattern and a wildcard in the middle match nothing.
// Matching is case-sensitive ("orders" fails ORD*), and a wildcard may match nothing ("ORD"
// matches ORD*).
TEST(ExtractMatchObjName, OneWildcardAtEitherEndOnly) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } const cases[] = {
        {"ORDERS", "ORD*", true},       {"ORD_LINES", "ORD%", true},  {"CUSTOMERS", "ORD*", false},
        {"AUDIT_LOG", "%_LOG", true},   {"LOG_AUDIT", "%_LOG", false}, {"ORDERS", "ORDERS", false},
        {"AXB", "A%B", false},          {"XAX", "%A%", false},         {"ANY", "*", false},
        {"ANY", "%", false},            {"ANY", "", false},            {"orders", "ORD*", false},
        {"ORD", "ORD*", true},          {"X_LOG", "*_LOG", true},
    };
    // Name and pattern are streamed, so a failing row identifies itself.
    for (const Case& c : cases)
        EXPECT_EQ(TCustomExtract::MatchObjName(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(ExtractAcceptObjName, IncludeExcludePrefixAndHostVerdict) {
    TDBStructure structure;
    TCustomExtract x;
    x.SetDBStructure(&structure);

    // With an include list, only names that match one of its patterns are accepted.
    x.SetIncludeObjsNames({"ORD*"});
    EXPECT_TRUE(x.AcceptObjName("ORDERS", dboTable));
    EXPECT_FALSE(x.AcceptObjName("CUSTOMERS", dboTable));
    // The exclude list wins over the include list: ORDERS_OLD matches ORD* and is still refused.
    x.SetExcludeObjsNames({"*_OLD"});
    EXPECT_FALSE(x.AcceptObjName("ORDERS_OLD", dboTable)) << "excluded although included";
    // An exact name in the include list matches nothing, so with it nothing at all is accepted.
    x.SetIncludeObjsNames({"ORDERS"});
    EXPECT_FALSE(x.AcceptObjName("ORDERS", dboTable)) << "an exact name accepts nothing";

    x.SetIncludeObjsNames({});
    x.SetExcludeObjsNames({});
    // With both lists empty, the prefix X_ refuses every listed kind whose name lacks it, while
    // triggers and indices are accepted without it.
    structure.SetDb_prefix("X_");
    EXPECT_TRUE(x.AcceptObjName("X_ORDERS", dboTable));
    for (TDbObject kind : {dboTable, dboProcedure, dboFunction, dboException, dboDomain, dboView, dboGenerator, dboEvent})
        EXPECT_FALSE(x.AcceptObjName("ORDERS", kind)) << kind;
    EXPECT_TRUE(x.AcceptObjName("ORDERS_BI", dboTrigger));
    EXPECT_TRUE(x.AcceptObjName("IX_ORDERS", dboIndex));

    // The handler receives Accept after the built-in verdict and may overturn a refusal.
    x.OnAcceptObj = [](TObject*, const std::string& aName, TDbObject, bool& Accept) {
        if (aName == "ORDERS") Accept = true;
    };
    EXPECT_TRUE(x.AcceptObjName("ORDERS", dboTable)) << "the host has the last word";
}

// Only the list as a whole is trimmed: blank entries at either end are dropped, the first kept
// entry loses its leading blanks and the last its trailing ones. So "  ORD* " becomes "ORD* ",
// which no longer ends in a wildcard, and "CUST* " becomes "CUST*".
TEST(ExtractAcceptObjName, PatternListsAreTrimmedAsAWhole) {
    TCustomExtract x;
    x.SetIncludeObjsNames({"", "  ORD* ", "CUST* ", "   "});
    EXPECT_EQ(x.IncludeObjsNames(), (Lines{"ORD* ", "CUST*"})) << "inner lines keep their blanks";
    EXPECT_FALSE(x.AcceptObjName("ORDERS", dboTable)) << "\"ORD* \" does not end in a wildcard";
    EXPECT_TRUE(x.AcceptObjName("CUSTOMERS", dboTable));
    // A list of blanks only ends up empty.
    x.SetExcludeObjsNames({" ", ""});
    EXPECT_TRUE(x.ExcludeObjsNames().empty());
}

// Indices and constraints are judged by the name of their table, views by their own name, and a
// field class, which has no kind here, is always let through.
TEST(ExtractAcceptDbObj, IndicesAndConstraintsGoWithTheirTable) {
    TDBStructure structure;
    TObjs& objs = *structure.Metadata();
    TCustomExtract x;
    x.SetDBStructure(&structure);
    x.SetIncludeObjsNames({"ORD*"});

    auto idx = Make<TIdxData>(objs, "IX_1");
    idx->TblName = "ORDERS";
    EXPECT_TRUE(x.AcceptDbObj(idx.get()));
    idx->TblName = "CUSTOMERS";
    EXPECT_FALSE(x.AcceptDbObj(idx.get()));
    // A constraint with an empty name is still accepted, because its table ORD_LINES matches ORD*.
    auto ctr = Make<TCtrData>(objs, "");
    ctr->SetTblName("ORD_LINES");
    EXPECT_TRUE(x.AcceptDbObj(ctr.get()));
    EXPECT_FALSE(x.AcceptDbObj(Make<TViwData>(objs, "V_ORDERS").get()));
    TFldData column(&objs, nullptr);
    EXPECT_TRUE(x.AcceptDbObj(&column)) << "a class without a kind is accepted";

    // The handler sets Accept outright, so it admits V_ORDERS, which the include list refuses, and
    // refuses ORDERS, which the list would accept.
    x.OnAccept_Obj = [](TObject*, TDbObj* aObj, bool& Accept) { Accept = aObj->ObjName() == "V_ORDERS"; };
    EXPECT_TRUE(x.AcceptDbObj(Make<TViwData>(objs, "V_ORDERS").get()));
    EXPECT_FALSE(x.AcceptDbObj(Make<TViwData>(objs, "ORDERS").get()));
}

// Binding makes the structure point back to the extractor and makes its collection's AddObj ask
// that extractor. Binding to another structure, or destroying the extractor, clears both the
// pointer and the handler; destroying the structure clears the extractor's side.
TEST(ExtractBinding, TheCollectionAsksTheBoundExtractorUntilEitherGoes) {
    TDBStructure structure;
    TObjs& objs = *structure.Metadata();
    objs.SetDatabaseType(dbInterBase);
    {
        TCustomExtract x;
        x.SetIncludeObjsNames({"ORD*"});
        x.SetDBStructure(&structure);
        EXPECT_EQ(structure.Extractor(), &x);
        // A refused object is not filed, so AddObj returns nullptr.
        EXPECT_EQ(objs.AddObj(Make<TTblData>(objs, "CUSTOMERS")), nullptr);
        auto idx = Make<TIdxData>(objs, "IX_CUSTOMERS");
        idx->TblName = "CUSTOMERS";
        // The index is judged through its table CUSTOMERS, which ORD* refuses.
        EXPECT_EQ(objs.AddObj(std::move(idx)), nullptr) << "the verdict by class tests the table";
        EXPECT_NE(objs.AddObj(Make<TTblData>(objs, "ORDERS")), nullptr);

        TDBStructure other;
        x.SetDBStructure(&other);
        EXPECT_EQ(structure.Extractor(), nullptr);
        EXPECT_FALSE(objs.OnAccept_Obj) << "unbinding removes the handler";
        // Bound again before the scope ends, so the check after it tests the unbinding done by the
        // extractor's destructor.
        x.SetDBStructure(&structure);
    }
    EXPECT_EQ(structure.Extractor(), nullptr);
    // Without a bound extractor the collection accepts CUSTOMERS, so no handler still refers to
    // the destroyed one.
    EXPECT_NE(objs.AddObj(Make<TTblData>(objs, "CUSTOMERS")), nullptr) << "no handler of a destroyed extractor";

    TCustomExtract x;
    {
        TDBStructure gone;
        // The structure goes out of scope while bound; the extractor's pointer to it must be
        // cleared.
        x.SetDBStructure(&gone);
    }
    EXPECT_EQ(x.DBStructure(), nullptr);
}

// The extractor's AddObj destroys what it refuses, and its LinkDepend refuses an object that is
// not filed; both together keep links from pointing at destroyed objects.
TEST(ExtractAddObj, RefusedObjectsAreDestroyedAndLeaveNoLinkBehind) {
    TDBStructure structure;
    TObjs& objs = *structure.Metadata();
    objs.SetDatabaseType(dbInterBase);
    TLinkingExtract x;
    x.SetDBStructure(&structure);
    x.SetExcludeObjsNames({"TMP_*"});

    auto* domain = static_cast<TDmnData*>(x.AddObj(Make<TDmnData>(objs, "D_ID")));
    ASSERT_NE(domain, nullptr);
    auto* kept = x.AddObj(MakeTable(objs, "ORDERS", "ID"));
    ASSERT_NE(kept, nullptr);

    // A phase that links before filing: the link is refused while the table is not filed.
    auto refused = MakeTable(objs, "TMP_ORDERS", "ID");
    // The column's table is not filed yet, so no link is made and the domain keeps no user.
    EXPECT_FALSE(x.LinkDepend(refused->Flds.Objects(0), domain));
    EXPECT_EQ(x.AddObj(std::move(refused)), nullptr);
    EXPECT_TRUE(domain->UseIn().Empty());

    // Even a link made directly on a refused object goes with it.
    auto linkedDirectly = MakeTable(objs, "TMP_LINES", "ID");
    // The collection's LinkDepend links without checking filing, so this link must be undone when
    // FileObj refuses the table.
    objs.LinkDepend(linkedDirectly->Flds.Objects(0), domain, {}, -1, -1);
    EXPECT_EQ(domain->UseIn().Count(), 1);
    // TMP_LINES matches the exclude pattern TMP_*, so FileObj refuses it and destroys it.
    EXPECT_EQ(x.FileObj(std::move(linkedDirectly)), nullptr);
    EXPECT_TRUE(domain->UseIn().Empty()) << "a refused object must not leave a link in one that stays";

    // Filed objects link, columns through their filed table.
    auto* column = static_cast<TTblData*>(kept)->Flds.Objects(0);
    // A column counts as filed because its table is filed.
    EXPECT_TRUE(x.IsFiled(column));
    EXPECT_TRUE(x.LinkDepend(column, domain));
    EXPECT_EQ(domain->UseIn().Count(), 1);

    // A second object under a filed key is not filed: it is destroyed, the first one stays.
    EXPECT_EQ(x.AddObj(Make<TDmnData>(objs, "D_ID")), nullptr);
    EXPECT_EQ(objs.GetDomain("D_ID"), domain);
}
