// Firebird's own extractor as the witness that a target matches its master: `isql-fb -x` of both,
// normalised only where the server orders or names things by creation.
#pragma once

#include <string>

namespace velmora::test {

// ISC_USER / ISC_PASSWORD set from the test credentials, so that programs started by a test
// (the tools, isql-fb) find them.
void ExportCredentials();

// `isql-fb -x` of the database; throws std::runtime_error when isql fails.
std::string IsqlExtract(const std::string& aConnectionString);

// The extract normalised: the database file name in the CREATE DATABASE comment, unnamed key
// clauses inside CREATE TABLE, runs of foreign-key, check and view statements sorted; blank lines
// dropped.
std::string NormalisedExtract(const std::string& aExtract);

// NormalisedExtract of IsqlExtract.
std::string WitnessOf(const std::string& aConnectionString);

}  // namespace velmora::test
