#include "qorProcessMessages.h"

namespace qor {

namespace {
TProcessMessagesHandler& Handler() {
    static TProcessMessagesHandler handler;
    return handler;
}
}  // namespace

void qorSetProcessMessagesHandler(TProcessMessagesHandler aHandler) { Handler() = std::move(aHandler); }

void qorProcessMessages() {
    // A copy: the handler may replace itself while it runs.
    if (TProcessMessagesHandler handler = Handler()) handler();
}

}  // namespace qor
