#include "qorComp_Map.h"

namespace qor {

std::string TMapping::Def(const std::function<std::string(const std::string&)>& aQuote) const {
    std::string text = "CREATE MAPPING " + aQuote(Name) + " USING ";
    if (Using == "P")
        text += Plugin.empty() ? "ANY PLUGIN" : "PLUGIN " + aQuote(Plugin);
    else if (Using == "S")
        text += "ANY PLUGIN SERVERWIDE";
    else if (Using == "M")
        text += "MAPPING";
    else
        text += "'*'";
    if (!Database.empty()) text += " IN " + aQuote(Database);
    // The source's type is a word of the plugin's (USER, GROUP) or a name of its own.
    const std::string type = FromType == "USER" || FromType == "GROUP" ? FromType : "\"" + FromType + "\"";
    text += From == "*" ? " FROM ANY " + type : " FROM " + type + " " + aQuote(From);
    text += ToRole ? " TO ROLE" : " TO USER";
    if (!To.empty()) text += " " + aQuote(To);
    return text;
}

}  // namespace qor
