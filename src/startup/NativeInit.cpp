/*
 * Owns the application object through a file-local unique_ptr: init swaps in a replacement, the
 * getter lends a raw pointer without giving up ownership, and shutdown deletes what is held.
 */
#include "startup/NativeInit.h"

#include <memory>
#include <new>

#include "core/GameLog.h"
#include "startup/AppDelegate.h"

namespace {
std::unique_ptr<AppDelegate> gApplication;
}

void clinicNativeInit() {
    gameLog("native init: making the application object");
    // nothrow turns a failed allocation into the null tested below.
    std::unique_ptr<AppDelegate> fresh(new (std::nothrow) AppDelegate());
    if (!fresh) {
        gameLog("native init: out of memory, keeping the application object");
        return;
    }
    // Swap first, delete after: the holder is never empty in between.
    gApplication.swap(fresh);
}

AppDelegate* clinicApplication() { return gApplication.get(); }

void clinicNativeShutdown() { gApplication.reset(); }
