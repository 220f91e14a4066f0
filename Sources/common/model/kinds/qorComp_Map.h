// A mapping of the database (CREATE MAPPING): which users or groups authenticated by a plugin or
// another database are known here as which user or role. Mappings belong to the database as its
// properties do, kept by name in the collection (TCustomObjs::Mappings), not as objects.
#pragma once

#include <functional>
#include <string>

namespace qor {

struct TMapping {
    std::string Name;
    std::string Using;     // "P" a plugin (none: any plugin), "S" any plugin server-wide, "M" mappings, "*"
    std::string Plugin;    // with "P"
    std::string Database;  // IN database, when given
    std::string FromType;  // USER, GROUP, ...
    std::string From;      // "*" for ANY
    bool ToRole = false;   // TO ROLE, else TO USER
    std::string To;        // empty: the name as it comes

    // CREATE MAPPING as the server would show it, with names quoted by aQuote.
    std::string Def(const std::function<std::string(const std::string&)>& aQuote) const;
    bool operator==(const TMapping&) const = default;
};

}  // namespace qor
