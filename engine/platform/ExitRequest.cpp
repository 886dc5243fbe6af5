/*
 * Counts and logs a request to quit, then flushes the store before the observer runs, because a
 * host may end the process from there and nothing after that call is certain to happen.
 */
#include "engine/platform/ExitRequest.h"

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/storage/UserStore.h"

namespace engine {

ExitRequest* ExitRequest::getInstance() {
    Context* c = Context::current();
    return c ? &c->service<ExitRequest>() : nullptr;
}

void ExitRequest::requestExit() {
    ++count_;
    logLine(LogPriority::Info, "platform", "exit requested");
    if (Context* c = Context::current())
        if (UserStore* store = c->findService<UserStore>()) store->flush();
    if (observer_) observer_();
}

void requestExit() {
    if (ExitRequest* e = ExitRequest::getInstance()) e->requestExit();
}

}  // namespace engine
