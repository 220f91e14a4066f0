/*
 * Ties the structure component to its metadata collection and its extractor. TDBStructure creates
 * the collection and gives it a back pointer, which the destructor clears. The option setters copy
 * values into the collection and do nothing without one.
 */
#include "qorDBStructure.h"

namespace qor {

TCustomDBStructure::TCustomDBStructure() = default;

TCustomDBStructure::~TCustomDBStructure() {
    // This runs before fObjs is destroyed, so the collection no longer points back to the
    // structure while it is torn down.
    if (fObjs) fObjs->SetDBStructure(nullptr);
}

void TCustomDBStructure::Clear() {
    if (fObjs) fObjs->Clear();
    fdb_prefix.clear();
}

// With free notification registered, Notification clears fExtractor when the extractor is
// destroyed. The old extractor is unregistered first, and setting the same one again does nothing.
void TCustomDBStructure::SetExtractor(TStructureExtractor* aExtractor) {
    if (fExtractor == aExtractor) return;
    if (fExtractor) fExtractor->RemoveFreeNotification(this);
    fExtractor = aExtractor;
    if (fExtractor) fExtractor->FreeNotification(this);
}

void TCustomDBStructure::Notification(TComponent* aComponent, TOperation Operation) {
    TComponent::Notification(aComponent, Operation);
    if (Operation == opRemove && aComponent == fExtractor) fExtractor = nullptr;
}

void TCustomDBStructure::SetConnectionOptions(const TConnectionOptions& aValue) {
    if (fObjs) fObjs->ConnectionOptions.Assign(aValue);
}

void TCustomDBStructure::SetIBServerOptions(const TIBServerOptions& aValue) {
    if (fObjs) fObjs->IBServerOptions.Assign(aValue);
}

TDBStructure::TDBStructure() {
    fObjs = std::make_unique<TObjs>();
    fObjs->SetDBStructure(this);
}

void TDBStructure::SetScriptOptions(const TScriptOptions& aValue) {
    // Script options exist only on TObjs, reached through the Metadata cast.
    if (fObjs) Metadata()->ScriptOptions.Assign(aValue);
}

}  // namespace qor
