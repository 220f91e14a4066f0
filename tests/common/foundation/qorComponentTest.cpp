// Components refer to each other without owning one another and forget a destroyed one.
#include "qorComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qor;

namespace {

// Holds a plain reference to another component, as the engine's components do.
class TReferrer : public TComponent {
public:
    TComponent* Ref = nullptr;
    std::function<void()> OnRefRemoved;  // runs when Ref goes away

    void SetRef(TComponent* c) {
        Ref = c;
        if (c) c->FreeNotification(this);
    }

protected:
    void Notification(TComponent* aComponent, TOperation Operation) override {
        if (Operation == opRemove && aComponent == Ref) {
            Ref = nullptr;
            if (OnRefRemoved) OnRefRemoved();
        }
    }
};

}  // namespace

TEST(ComponentTest, ReferenceIsForgottenWhenTheReferredComponentIsDestroyed) {
    TReferrer a;
    auto b = std::make_unique<TComponent>();
    a.SetRef(b.get());
    b.reset();
    EXPECT_EQ(a.Ref, nullptr);
}

// A destroyed referrer is no longer told (the sanitizer build catches a call into it); the
// referrers still alive are told once each.
TEST(ComponentTest, DestroyingTheReferrerFirstLeavesNoDanglingNotification) {
    int told = 0;
    auto b = std::make_unique<TComponent>();
    auto gone = std::make_unique<TReferrer>();
    TReferrer stays;
    gone->SetRef(b.get());
    stays.SetRef(b.get());
    gone->OnRefRemoved = [&told] { told += 100; };
    stays.OnRefRemoved = [&told] { ++told; };
    gone.reset();
    b.reset();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(stays.Ref, nullptr);
}

TEST(ComponentTest, NotificationThatDestroysAnotherListenerIsSafe) {
    // b is referred to by first and second; first's notification destroys second.
    auto b = std::make_unique<TComponent>();
    auto second = std::make_unique<TReferrer>();
    TReferrer first;
    second->SetRef(b.get());
    first.SetRef(b.get());
    first.OnRefRemoved = [&second] { second.reset(); };
    b.reset();
    EXPECT_EQ(first.Ref, nullptr);
    EXPECT_EQ(second, nullptr);
}
