// The host's turn between units of work: the engine runs on the thread of the host's
// user-interface loop, so its long loops (script statements, extraction phases) call
// qorProcessMessages between units so that progress bars and log panes move. The window or the
// console runner installs the handler once at start-up; without one the call does nothing.
#pragma once

#include <functional>

namespace qor {

using TProcessMessagesHandler = std::function<void()>;

// Installs (or, with an empty handler, removes) the process-wide handler.
void qorSetProcessMessagesHandler(TProcessMessagesHandler aHandler);
// Lets the host process its pending events. The handler may run arbitrary host code, such as
// setting the stop request or destroying components: callers re-check their state afterwards.
void qorProcessMessages();

}  // namespace qor
