#include "UpdateEngine.h"

#include "DataModule.h"

#include <stdexcept>

namespace velmora {

namespace {

// Stands in until the extractor, comparer, executor and data comparer are part of the engine.
class TMissingEngine : public TUpdateEngine {
public:
    void ExtractAndCompareDatabases() override { Missing(); }
    std::vector<std::string> GetScript() override { return {}; }
    bool ExecuteScript() override { Missing(); }
    void ClearStatements() override {}
    bool CompareData(const std::string&) override { Missing(); }

private:
    [[noreturn]] static void Missing() { throw std::runtime_error("The comparison engine is not part of this build."); }
};

}  // namespace

std::unique_ptr<TUpdateEngine> NewUpdateEngine(TDM&, const TUpdateEngineEvents&) {
    return std::make_unique<TMissingEngine>();
}

}  // namespace velmora
