// The fixture pairs that whole comparisons are run on: the catalogue and code schema pairs, the
// update tool's sample with its code, and a random release pair; loaded with isql-fb.
#pragma once

#include "RandomRelease.h"
#include "ScratchDatabase.h"
#include "TestShell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::test {

struct TFixturePair {
    std::vector<std::string> Master, Target;  // scripts below tests/fixtures; none: a random release pair
    std::string Table;                        // a reference table whose rows differ, if any
};

inline const std::vector<TFixturePair>& FixturePairs() {
    static const std::vector<TFixturePair> pairs = {
        {{"catalog_new.sql"}, {"catalog_old.sql"}, ""},
        {{"code_old.sql"}, {"code_new.sql"}, ""},
        {{"../../app/sample/new-release.sql", "sample_code_new.sql"},
         {"../../app/sample/old-release.sql", "sample_code_old.sql"},
         "TYPEOFTRANSACTION"},
        {{}, {}, ""}};
    return pairs;
}

// Runs the scripts (paths below tests/fixtures) on aDb in order.
inline void LoadFixtureScripts(const ScratchDatabase& aDb, const std::vector<std::string>& aScripts) {
    for (const std::string& script : aScripts) {
        const std::string load = "isql-fb -q -b -ch UTF8 -i '" + std::string(FIXTURES_DIR) + "/" + script + "' '" +
                                 aDb.ConnectionString() + "' >/dev/null 2>&1";
        ASSERT_EQ(Shell(load), 0) << script;
    }
}

// Loads the pair; a random release pair is the one of aRelease.
inline void LoadFixturePair(const TFixturePair& aPair, int aRelease, const ScratchDatabase& aMaster,
                            const ScratchDatabase& aTarget) {
    if (aPair.Master.empty()) {
        std::string output;
        ASSERT_TRUE(LoadRandomRelease(aMaster, aRelease, 1, output)) << output;
        ASSERT_TRUE(LoadRandomRelease(aTarget, aRelease, 0, output)) << output;
        return;
    }
    LoadFixtureScripts(aMaster, aPair.Master);
    LoadFixtureScripts(aTarget, aPair.Target);
}

inline std::string FixturePairName(const TFixturePair& aPair, int aRelease) {
    return aPair.Master.empty() ? "random release pair " + std::to_string(aRelease)
                                : aPair.Master.back() + " -> " + aPair.Target.back();
}

}  // namespace velmora::test
