// Sets are stored as bit masks by ordinal: the masks must never change.
#include "qorTypes.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace qor;

// Each type sets the bit 1 << ordinal: coDomain is ordinal 0 and gives 1, coTable gives 16, and
// coDescription gives 4194304 (ordinal 22), so all 23 types give 2^23 - 1 = 8388607.
TEST(TypesTest, CmpObjSetMasksByOrdinal) {
    struct Case {
        TCmpObjSetType set;
        std::uint64_t mask;
    };
    const Case cases[] = {
        {AllCmpObjTypes, 8388607},
        {TCmpObjSetType{coTable}, 16},
        {TCmpObjSetType{coDescription}, 4194304},
        {TCmpObjSetType{coDomain}, 1},
        {TCmpObjSetType{}, 0},
        {TCmpObjSetType{coDomain, coTable, coView}, 1 + 16 + 32},
    };
    for (const Case& c : cases) EXPECT_EQ(c.set.Mask(), c.mask);

    TCmpObjSetType all;
    // Including every ordinal from coDomain to coDescription must equal AllCmpObjTypes, so no type
    // lies outside that span.
    for (int i = coDomain; i <= coDescription; ++i) all.Include(static_cast<TCmpObjType>(i));
    EXPECT_EQ(all, AllCmpObjTypes);
}

TEST(TypesTest, SetOperations) {
    TCmpObjSetType s = AllCmpObjTypes;
    s.Exclude(coDescription);
    EXPECT_FALSE(s.Contains(coDescription));
    EXPECT_TRUE(s.Contains(coPackage));
    // Dropping bit 22 from 8388607 leaves 4194303.
    EXPECT_EQ(s.Mask(), 4194303u);
    EXPECT_EQ((s + TCmpObjSetType{coDescription}), AllCmpObjTypes);
    // * intersects the sets: coTable 16 plus coView 32 gives 48.
    EXPECT_EQ((AllCmpObjTypes * TCmpObjSetType{coTable, coView}).Mask(), 48u);
    EXPECT_TRUE((TCmpObjSetType{coTable} - TCmpObjSetType{coTable}).Empty());
    // Sets of enumerations beyond 32 values keep every bit.
    EXPECT_TRUE(TGrantPrivilegeSet{gntUsageOn}.Contains(gntUsageOn));
    // Bit 43 lies past 32 bits, so the mask must be kept in 64 bits.
    EXPECT_EQ(TGrantPrivilegeSet{gntUsageOn}.Mask(), std::uint64_t(1) << 43);
}
