#pragma once
// Messages between the game and the Java half.
//
// Java to native: the Java side calls the message entry with one JSON text,
// {"calling_method_name": "...", "calling_method_params": {...}}. It may do so
// from any thread; the entry only queues the text, and the message is parsed
// and handled on the engine thread at the start of the next frame
// (Director::tick, posted tasks), so no setting is written behind the back of
// a running scene.
//
// Native to Java: SendMessageWithParams sends nothing (the Java side of this
// build listens to no native message); callers rely on no effect.
#include <string>

#include <jansson.h>

#include "engine/platform/Value.h"

namespace engine {
class Context;
}

class NDKHelper {
public:
    /// Handles one message (engine thread). `name` is the JSON value of
    /// "calling_method_name", `params` that of "calling_method_params"; either
    /// may be null. Names handled:
    ///  - "returnFromUnity": "bundleid" is an ad code; 0 and 5 set
    ///    "unityAdLoaded" true / false, 10..13, 20..23, 30..33 set the matching
    ///    "videoNNViewed" true, other codes change nothing.
    ///  - "returnFromBanner": "bundleid" is the banner height in screen pixels;
    ///    written as "adData", with "scaleY" = true. No layer changes; the next
    ///    loadBanner::setSceneScale applies it.
    /// A "bundleid" that is missing, not a JSON text, or not a whole decimal
    /// number within the int range ("12", "-3"; not "", "12px", " 12", "1e3")
    /// changes nothing and is logged. Other names change nothing.
    static void HandleMessage(json_t* name, json_t* params);
};

/// The native-to-Java message call. Does nothing; `params` may be null and is
/// neither read nor kept.
void SendMessageWithParams(const std::string& name, engine::ValueMap* params);

/// The message entry (what the Java side's CPPNativeCallHandler reaches). Safe
/// from any thread: queues `json` for the engine thread of the context that
/// started the game (see MessageInbox). Before the game has started, or after
/// its context is gone, the message is dropped with a log line.
void CPPNativeCallHandler(const std::string& json);

/// Parses and handles one message now (engine thread). Text that is not JSON
/// writes "error: on line <n>: <reason>" to the standard error stream and
/// changes nothing; otherwise the two members go to NDKHelper::HandleMessage.
void handleNativeCall(const std::string& json);

/// Where the message entry delivers (a Context service). Made on the engine
/// thread (the application object makes it at start); from then until it is
/// destroyed with its context, CPPNativeCallHandler posts to that context.
/// While several exist (nested contexts), the newest is the target.
class MessageInbox {
public:
    MessageInbox();
    ~MessageInbox();
    MessageInbox(const MessageInbox&) = delete;
    MessageInbox& operator=(const MessageInbox&) = delete;

    /// Makes sure the current context has an inbox (engine thread).
    static void attach();

private:
    friend void CPPNativeCallHandler(const std::string& json);
    engine::Context* context_;
};
