// A Firebird 3 collection built from a DDL script (bodies kept as text by the script parser) and
// a body parser over it: what a body links is read as the links it added to its object.
#pragma once

#include "qorComp_Fld.h"
#include "qorDBStructure.h"
#include "qorIbExParser.h"
#include "qorIbParser.h"
#include "qorObjs.h"

#include <set>
#include <string>
#include <vector>

namespace velmora::test {

// "TTblData ORDERS", "TFldData ORDERS.ID", ...
inline std::string LinkLabel(const qor::TDbObj* aObj) {
    if (auto* fld = dynamic_cast<const qor::TFldData*>(aObj)) return "TFldData " + fld->OwnName + "." + fld->ObjName();
    return aObj->ClassName() + " " + aObj->ObjName();
}

inline std::set<std::string> LinksOf(const qor::TDbObj& aObj) {
    std::set<std::string> links;
    for (const auto& link : aObj.UseOf()) links.insert(LinkLabel(link->Obj));
    return links;
}

struct TBodyKit {
    qor::TDBStructure Structure;
    qor::TIbExParser Parser;
    std::vector<std::string> Shown;

    explicit TBodyKit(const std::string& aDdl, qor::TIBSQLServerVersionType aVersion = qor::st_Firebird_30) {
        Structure.SetDatabaseType(qor::dbInterBase);
        Structure.IBServerOptions()->SQLServerVersion = aVersion;
        qor::TIbParser ddl;
        ddl.OnErrorMessage = [](qor::TObject*, const std::string&) {};
        ddl.ParseScript({"SET SQL DIALECT 3;", aDdl}, Objs());
        Parser.SetObjs(Objs());
        Parser.OnErrorMessage = [this](qor::TObject*, const std::string& t) { Shown.push_back(t); };
    }
    qor::TObjs* Objs() { return Structure.Metadata(); }

    // The links the body parser added to aObj, and whether it parsed without error.
    std::set<std::string> Parse(qor::TDbObj& aObj, bool* aOk = nullptr) {
        const std::set<std::string> before = LinksOf(aObj);
        const bool ok = Parser.ParseObjBody(aObj);
        if (aOk) *aOk = ok;
        std::set<std::string> added;
        for (const auto& l : LinksOf(aObj))
            if (!before.count(l)) added.insert(l);
        return added;
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const auto& m : Parser.MsgManager().Messages())
            if (m->MsgType == qor::mt_Err) errors.push_back(m->Msg);
        return errors;
    }
};

}  // namespace velmora::test
