#include "qorComponent.h"

#include <algorithm>
#include <iostream>

namespace qor {

TComponent::~TComponent() {
    // Copy first: a notified component may unregister itself while we walk the list.
    const std::vector<TComponent*> notifies = std::move(fFreeNotifies);
    fFreeNotifies.clear();
    for (TComponent* c : notifies) {
        c->RemoveFreeNotification(this);
        c->Notification(this, opRemove);
    }
}

void TComponent::FreeNotification(TComponent* aComponent) {
    if (!aComponent || aComponent == this) return;
    if (std::find(fFreeNotifies.begin(), fFreeNotifies.end(), aComponent) == fFreeNotifies.end()) {
        fFreeNotifies.push_back(aComponent);
        // Both ends learn of each other, so neither is left holding a dangling pointer.
        aComponent->FreeNotification(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* aComponent) {
    fFreeNotifies.erase(std::remove(fFreeNotifies.begin(), fFreeNotifies.end(), aComponent), fFreeNotifies.end());
}

void TComponent::Notification(TComponent*, TOperation) {}

namespace {
TShowMessageHandler& MessageHandler() {
    static TShowMessageHandler handler;
    return handler;
}
}  // namespace

void SetShowMessageHandler(TShowMessageHandler aHandler) { MessageHandler() = std::move(aHandler); }

void ShowMessage(const std::string& aText) {
    if (MessageHandler())
        MessageHandler()(aText);
    else
        std::cerr << aText << std::endl;
}

}  // namespace qor
