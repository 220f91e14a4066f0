// What an extracted object is linked to, for the extraction tests.
#pragma once

#include "qorComp_Fld.h"
#include "qorDbObj.h"

#include <string>
#include <vector>

namespace qor::testkit {

// The names of the objects aObj uses in link order, a column as owner.column.
inline std::vector<std::string> UsedNames(const TDbObj& aObj) {
    std::vector<std::string> names;
    for (const auto& link : aObj.UseOf()) {
        std::string name = link->Obj ? link->Obj->ObjName() : "?";
        if (auto* fld = dynamic_cast<TFldData*>(link->Obj)) name = fld->OwnName + "." + name;
        names.push_back(name);
    }
    return names;
}

}  // namespace qor::testkit
