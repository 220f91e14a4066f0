// Firebird's own extractor as the witness that an updated target matches its master: the shared
// normalised text of `isql-fb -x` (tests/support/IsqlWitness.h).
#pragma once

#include "IsqlWitness.h"

#include <string>

namespace qor::testkit {

inline std::string IsqlExtract(const velmora::test::ScratchDatabase& aDb) { return velmora::test::ExtractedMetadata(aDb); }

}  // namespace qor::testkit
