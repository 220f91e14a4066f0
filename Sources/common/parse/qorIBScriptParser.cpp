/*
 * Builds the Firebird script parser as a TIbExParser, so each body is parsed as well.
 */
#include "qorIBScriptParser.h"

#include "qorIbExParser.h"

namespace qor {

std::unique_ptr<TIbParser> NewIBScriptParser(TCustomExtract* aExtractor) {
    return std::make_unique<TIbExParser>(aExtractor);
}

}  // namespace qor
