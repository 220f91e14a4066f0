// Base classes of the engine's object model: a polymorphic root, and components that refer to
// each other without owning one another and forget a referenced component when it is destroyed.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qor {

// Root of everything that can be the sender of an event or the object of a message.
class TObject {
public:
    virtual ~TObject() = default;
    // The class name, for texts such as "CREATE DATABASE not implemented (TQORConnectionIBX).".
    virtual std::string ClassName() const { return "TObject"; }
};

enum TOperation { opInsert, opRemove };

// A component: named, and able to tell the components that refer to it when it goes away.
// A component that stores a plain pointer to another calls FreeNotification on it and clears
// the pointer in its Notification override when the other reports opRemove.
class TComponent : public TObject {
public:
    TComponent() = default;
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    std::string ClassName() const override { return "TComponent"; }

    std::string Name;

    // aComponent will be told (Notification opRemove) when this component is destroyed.
    void FreeNotification(TComponent* aComponent);
    void RemoveFreeNotification(TComponent* aComponent);

protected:
    virtual void Notification(TComponent* aComponent, TOperation Operation);

private:
    std::vector<TComponent*> fFreeNotifies;
};

// A modal message box for error texts that reach a component with no OnErrorMessage handler.
// The engine knows no window: the host installs the box; without one the text goes to stderr.
// On a thread bound to an event relay (qorEventRelay.h) the text is queued for the host's thread.
using TShowMessageHandler = std::function<void(const std::string& aText)>;
void SetShowMessageHandler(TShowMessageHandler aHandler);
void ShowMessage(const std::string& aText);

}  // namespace qor
