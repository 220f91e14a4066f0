// Filing, looking up, linking and clearing a large structure: 2,000 tables of 10 columns,
// 4,000 indices and 2,000 procedures that each use three columns, added in shuffled order.
// Then destroying many columns that share one domain, at two sizes: the time grows with the
// number of links, not with its square.
#include "qorComp_Dmn.h"
#include "qorComp_Idx.h"
#include "qorComp_Prc.h"
#include "qorComp_Tbl.h"
#include "qorObjs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace qor;

namespace {

double Seconds(std::chrono::steady_clock::time_point aStart) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - aStart).count();
}

std::string Name(const char* aPrefix, int aNumber) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s_%05d", aPrefix, aNumber);
    return buffer;
}

// Files table number aNumber with aColumns columns COL_00000 ...; aDomain, when given, is used by
// every column.
void FileTable(TObjs& aObjs, int aNumber, int aColumns, TDbObj* aDomain = nullptr) {
    auto tbl = std::make_unique<TTblData>(&aObjs);
    tbl->SetObjName(Name("TABLE", aNumber));
    for (int c = 0; c < aColumns; ++c) {
        auto fld = std::make_unique<TFldData>(&aObjs, tbl.get());
        fld->SetObjName(Name("COL", c));
        fld->OwnName = tbl->ObjName();
        if (aDomain) aObjs.LinkDepend(fld.get(), aDomain, {});
        tbl->Flds.Add(std::move(fld));
    }
    aObjs.AddObj(std::move(tbl));
}

// Tables of 100 columns, every column using domain D; returns the seconds the collection takes
// to clear (every link is taken out on the way) and, before that, to destroy one table alone.
std::pair<double, double> SharedDomainDestruction(int aColumns) {
    TObjs objs;
    objs.SetDatabaseType(dbInterBase);
    auto dmn = std::make_unique<TDmnData>(&objs);
    dmn->SetObjName("D");
    TDmnData* domain = objs.AddObj(std::move(dmn));
    const int perTable = 100;
    for (int t = 0; t * perTable < aColumns; ++t) FileTable(objs, t, perTable, domain);
    // One table in the middle: its columns' links sit in the middle of the domain's list.
    auto start = std::chrono::steady_clock::now();
    objs.Tbl.Extract(objs.Tbl.Objects(objs.Tbl.Count() / 2)).reset();
    const double oneTable = Seconds(start);
    start = std::chrono::steady_clock::now();
    objs.Clear();
    return {oneTable, Seconds(start)};
}

}  // namespace

int main() {
    constexpr int tables = 2000, columns = 10, indices = 4000, procedures = 2000;
    std::mt19937 random(42);
    TObjs objs;
    objs.SetDatabaseType(dbInterBase);

    std::vector<int> order(tables);
    for (int i = 0; i < tables; ++i) order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), random);

    auto start = std::chrono::steady_clock::now();
    for (int t : order) FileTable(objs, t, columns);
    std::vector<int> indexOrder(indices);
    for (int i = 0; i < indices; ++i) indexOrder[static_cast<std::size_t>(i)] = i;
    std::shuffle(indexOrder.begin(), indexOrder.end(), random);
    for (int i : indexOrder) {
        auto idx = std::make_unique<TIdxData>(&objs);
        idx->SetObjName(Name("IDX", i));
        idx->TblName = Name("TABLE", i % tables);
        objs.AddObj(std::move(idx));
    }
    for (int p = 0; p < procedures; ++p) {
        TPrcData* prc = objs.AddObj([&] {
            auto obj = std::make_unique<TPrcData>(&objs);
            obj->SetObjName(Name("PROC", p));
            return obj;
        }());
        for (int k = 0; k < 3; ++k)
            objs.LinkDepend(prc, objs.GetTable(Name("TABLE", static_cast<int>(random() % tables))),
                            Name("COL", static_cast<int>(random() % columns)));
    }
    const double filing = Seconds(start);

    start = std::chrono::steady_clock::now();
    long found = 0;
    for (int round = 0; round < 10; ++round) {
        for (int t = 0; t < tables; ++t) found += objs.GetTableField(Name("TABLE", t), "COL_00003") != nullptr;
        for (int i = 0; i < indices; ++i) found += objs.Idx.IndexOf(objs.Idx.Keys(i)) == i;
    }
    const double lookups = Seconds(start);

    start = std::chrono::steady_clock::now();
    objs.Clear();
    const double clearing = Seconds(start);

    std::printf("filed %d tables, %d indices, %d procedures with links: %.3f s\n", tables, indices, procedures, filing);
    std::printf("%ld lookups: %.3f s\n", found, lookups);
    std::printf("clear: %.3f s\n", clearing);

    for (int shared : {11000, 44000}) {
        const auto [oneTable, all] = SharedDomainDestruction(shared);
        std::printf("%d columns sharing one domain: one table destroyed %.4f s, all cleared %.3f s\n", shared,
                    oneTable, all);
    }
    return 0;
}
