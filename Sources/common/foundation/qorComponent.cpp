#include "qorComponent.h"

#include "qorEventRelay.h"

#include <algorithm>
#include <iostream>

namespace qor {

TComponent::~TComponent() {
    // Walk the live list: a notified component may destroy another one on it, which then
    // unregisters itself from this list before we reach it.
    while (!fFreeNotifies.empty()) {
        TComponent* c = fFreeNotifies.back();
        fFreeNotifies.pop_back();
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
    // On a worker thread the host's thread shows it.
    if (TEventRelay* relay = ThreadRelay()) {
        relay->Post([aText] { ShowMessage(aText); });
        return;
    }
    if (MessageHandler())
        MessageHandler()(aText);
    else
        std::cerr << aText << std::endl;
}

}  // namespace qor
