// The Firebird script parser that reads scripts as input, the body parser (bodies are parsed and
// what they use is linked): the executor's script loading and the structures read from script
// files both take it from here, so that one line chooses it.
#pragma once

#include "qorIbParser.h"

#include <memory>

namespace qor {

class TCustomExtract;

// A new Firebird script parser; aExtractor applies its name rules to the objects it files.
std::unique_ptr<TIbParser> NewIBScriptParser(TCustomExtract* aExtractor = nullptr);

}  // namespace qor
