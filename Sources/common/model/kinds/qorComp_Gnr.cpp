/*
 * Builds a generator's CREATE and DROP texts, drops the grants on it once it is dropped, and turns
 * a catalogue's limit and cache values into the matching no-limit and no-cache flags.
 */
#include "qorComp_Gnr.h"

#include "qorComp_Gnt.h"
#include "qorIBOptions.h"
#include "qorUtils.h"

namespace qor {

TGnrData::TGnrData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboGenerator); }

std::string TGnrData::Def() {
    std::string text = "CREATE GENERATOR " + ObjFullName();
    // Read from catalogues that have them (Firebird 3 on), and only when not the defaults.
    if (!StartWith.empty()) text += " START WITH " + StartWith;
    if (!IncrementBy.empty()) text += " INCREMENT BY " + IncrementBy;
    return text;
}

std::string TGnrData::DropDef() {
    const TIBServerOptions* options = IBserverOptions();
    // Without server options the DROP GENERATOR form is used, as for any server above InterBase 6.
    if (!options || options->SQLServerVersion > st_InterBase_6x) return "DROP GENERATOR " + ObjFullName();
    return "/* Drop generator: " + qorCommentSafe(ObjFullName()) + " */\r\n" +
           "DELETE FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = " + qorQuotedStr(ObjName(), DatabaseType());
}

void TGnrData::DoAfterDrop() {
    TDbObj::DoAfterDrop();
    // Runs after the base step, so the grants go only once the generator itself is gone.
    ForgetGrantsOf(Objs(), ObjName(), dboGenerator);
}

void TGnrData::SetMaxValue(const std::string& aValue) {
    if (aValue == "999999999999999999999999999") {
        MaxValue.clear();
        NoMaxValue = true;
    } else {
        MaxValue = aValue;
    }
}

void TGnrData::SetCache(const std::string& aValue) {
    if (aValue == "0") {
        Cache.clear();
        NoCache = true;
    } else {
        Cache = aValue;
    }
}

void TGnrData::SetNoCache(bool aValue) {
    NoCache = aValue;
    // Clearing false leaves Cache as it is, so after SetCache("0") it stays empty.
    if (aValue) Cache.clear();
}

}  // namespace qor
