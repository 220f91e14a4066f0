// Random release pairs with code objects: for each seed, one release is the master and the other
// the target; the update converges in one run and Firebird's own extractor prints the same
// metadata for both. The seeds are a range, "FIRST-LAST" in VELMORA_RANDOM_SEEDS; the suite runs
// a short one, bench/random-release-pairs.sh a long one. Seeds that once failed stay listed.
#include "DbCompareTestKit.h"
#include "IsqlExtract.h"
#include "RandomRelease.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

using velmora::test::IsqlExtract;
using velmora::test::ScratchDatabase;
using namespace dbcompare::testkit;

namespace {

// Seeds whose pairs once failed to converge, run whatever the range.
const std::vector<unsigned> kOnceFailed = {15, 38, 43, 45, 109};

std::vector<unsigned> Seeds() {
    unsigned first = 1, last = 14;
    if (const char* range = std::getenv("VELMORA_RANDOM_SEEDS")) {
        const std::string text = range;
        const std::size_t dash = text.find('-');
        first = static_cast<unsigned>(std::stoul(text.substr(0, dash)));
        last = dash == std::string::npos ? first : static_cast<unsigned>(std::stoul(text.substr(dash + 1)));
    }
    std::vector<unsigned> seeds;
    for (unsigned seed : kOnceFailed)
        if (seed < first || seed > last) seeds.push_back(seed);
    for (unsigned seed = first; seed <= last; ++seed) seeds.push_back(seed);
    return seeds;
}

}  // namespace

TEST(DbCompareRandomReleases, EachSeedsPairConvergesAndAgreesWithIsql) {
    int converged = 0;
    const std::vector<unsigned> seeds = Seeds();
    for (const unsigned seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ScratchDatabase master(""), target("");
        std::string output;
        // A release the server refuses fails its seed; the other seeds still run.
        if (!velmora::test::LoadRandomRelease(master, seed, 0, output) ||
            !velmora::test::LoadRandomRelease(target, seed, 1, output)) {
            ADD_FAILURE() << "release not loaded\n" << output;
            continue;
        }
        // The releases hold no rows: the data-loss gate has nothing to guard.
        const ToolResult update = RunTool("--execute --allow-data-loss --check " + master.ConnectionString() + " " +
                                          target.ConnectionString());
        EXPECT_EQ(update.Exit, 0) << update.Err << "\n" << update.Out;
        const std::string expected = IsqlExtract(master), got = IsqlExtract(target);
        EXPECT_EQ(got, expected);
        if (update.Exit == 0 && got == expected) ++converged;
    }
    // The count for the long runs of the benchmark script.
    std::cout << "random release pairs: " << converged << " of " << seeds.size() << " seeds converge\n";
}
