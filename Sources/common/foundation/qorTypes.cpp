/*
 * Compile-time checks pinning enumeration ordinals and a set mask, so renumbering breaks the
 * build.
 */
#include "qorTypes.h"

namespace qor {
static_assert(AllCmpObjTypes.Mask() == 8388607);
static_assert(TCmpObjSetType{coTable}.Mask() == 16);
static_assert(dboUseOfList == 70 && iftDomain == 97 && gntUsageOn == 43 && st_InterBase_2020 == 13);
}  // namespace qor
