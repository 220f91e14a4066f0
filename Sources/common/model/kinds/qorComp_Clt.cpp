#include "qorComp_Clt.h"

#include "qorUtils.h"

namespace qor {

TCltData::TCltData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboCollation); }

std::string TCltData::OwnAttributes() const {
    std::string kept;
    std::size_t start = 0;
    while (start <= Attributes.size()) {
        std::size_t end = Attributes.find(';', start);
        if (end == std::string::npos) end = Attributes.size();
        const std::string item = qorTrim(std::string_view(Attributes).substr(start, end - start));
        // The server adds the versions of its collation library (ICU-VERSION from Firebird 4 on).
        const std::string upper = qorUpperCase(item);
        if (!item.empty() && upper.rfind("COLL-VERSION=", 0) != 0 && upper.rfind("ICU-VERSION=", 0) != 0)
            kept += (kept.empty() ? "" : ";") + item;
        start = end + 1;
    }
    return kept;
}

std::string TCltData::Def() {
    std::string text = "CREATE COLLATION " + ObjFullName() + "\r\nFOR " + QuoteIdent(Charset) + "\r\n";
    // FROM a collation takes that collation's specific attributes along: a collation with
    // attributes of its own is made from the external name, so that it gets exactly its own.
    const std::string external = BaseCollation.empty() ? ExtCollation : BaseCollation;
    const std::string attributes = OwnAttributes();
    if (!BaseCollation.empty() && attributes.empty())
        text += "FROM " + QuoteIdent(BaseCollation) + "\r\n";
    else if (!external.empty())
        text += "FROM EXTERNAL(" + qorQuotedStr(external, DatabaseType()) + ")\r\n";
    text += PadSpace ? "PAD SPACE\r\n" : "NO PAD\r\n";
    text += CaseSensitive ? "CASE SENSITIVE\r\n" : "CASE INSENSITIVE\r\n";
    text += AccentSensitive ? "ACCENT SENSITIVE\r\n" : "ACCENT INSENSITIVE\r\n";
    if (!attributes.empty())
        text += qorQuotedStr(attributes, DatabaseType()) + "\r\n";
    return text;
}

}  // namespace qor
