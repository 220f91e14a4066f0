/*
 * Creates a TIbParser bound to aExtractor; the caller owns it.
 */
#include "qorIBScriptParser.h"

namespace qor {

std::unique_ptr<TIbParser> NewIBScriptParser(TCustomExtract* aExtractor) {
    return std::make_unique<TIbParser>(aExtractor);
}

}  // namespace qor
