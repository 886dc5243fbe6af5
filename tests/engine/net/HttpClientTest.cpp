/*
 * Checks when and with what an HTTP request completes, without using a network. Sending only
 * queues a request; a director tick delivers its completion, which the callback copies into a Seen
 * record. Scripts placed on the client's transport before the send choose the answer. Cancelling,
 * losing the owner or replacing the client before that tick means the callback is not called.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/base/Context.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

using namespace engine;

namespace {

// The defaults are what a test reads when no response object arrived, for example status 0 in the
// "scripted no response" row.
struct Seen {
    bool called = false;
    bool responded = false;
    bool succeed = false;
    long status = 0;
    std::string body, error;
};

class HttpTest : public ::testing::Test {
protected:
    HttpRequest* request(const std::string& url, Seen& seen) {
        HttpRequest* r = HttpRequest::create();
        r->setUrl(url);
        r->setTag("Get Response");
        // Holds a reference to the caller's record, so that record must live until the request has
        // completed or been dropped.
        r->setResponseCallback([&seen](HttpClient*, HttpResponse* response) {
            seen.called = true;
            seen.responded = response != nullptr;
            // A completion without a response still counts as called; the other fields keep their
            // defaults.
            if (!response) return;
            seen.succeed = response->isSucceed();
            seen.status = response->getResponseCode();
            seen.body = response->getResponseDataString();
            seen.error = response->getErrorBuffer();
            EXPECT_EQ(response->getHttpRequest()->getTag(), "Get Response");
        });
        return r;
    }
    void tick() { ctx.director().tick(1.0f / 30); }
    HttpClient& client() { return ctx.service<HttpClient>(); }

    Context ctx;
};

TEST_F(HttpTest, CompletionsComeOnALaterFrameWithWhatTheTransportSays) {
    struct Row {
        const char* what;
        std::string url;
        std::function<void(ScriptedHttpTransport&)> script;
        bool responded, succeed;
        long status;
        std::string error;
    };
    // Success means that an HTTP answer arrived, whatever its code, so 404 succeeds. Failures
    // produced by the client itself carry status -1 and an error text. A scripted answer is used
    // even for the empty URL that the first row reports as malformed.
    const Row rows[] = {
        {"empty URL", "", nullptr, true, false, -1, "malformed URL"},
        {"malformed URL", "htp:/x y", nullptr, true, false, -1, "malformed URL"},
        {"real URL, no network", "https://example.com/rules", nullptr, true, false, -1, "no network"},
        {"scripted 200", "", [](ScriptedHttpTransport& t) { t.script(200, "ok"); }, true, true, 200, ""},
        {"scripted 404", "", [](ScriptedHttpTransport& t) { t.script(404); }, true, true, 404, ""},
        {"scripted no response", "", [](ScriptedHttpTransport& t) { t.scriptNone(); }, false, false, 0, ""},
    };
    for (const Row& r : rows) {
        if (r.script) r.script(*client().scripted());
        Seen seen;
        client().send(request(r.url, seen));
        client().setTimeoutForConnect(4);
        EXPECT_FALSE(seen.called) << r.what << ": never inside send";
        tick();
        // Stops the test here, since the fields checked below mean nothing if the callback did not
        // run.
        ASSERT_TRUE(seen.called) << r.what;
        EXPECT_EQ(seen.responded, r.responded) << r.what;
        EXPECT_EQ(seen.succeed, r.succeed) << r.what;
        EXPECT_EQ(seen.status, r.status) << r.what;
        EXPECT_EQ(seen.error, r.error) << r.what;
    }
    EXPECT_EQ(client().pendingCount(), 0u);
}

TEST_F(HttpTest, ARequestSentFromACompletionCompletesAtTheNextFrame) {
    Seen first, second;
    HttpRequest* next = request("", second);
    // This request is sent only from inside the first tick, so the test holds its own reference
    // until then and gives it back at the end.
    next->retain();
    HttpRequest* r = request("", first);
    // Copied before the callback is replaced, so the wrapper can still fill in the first record
    // and then send the second request.
    auto inner = r->getCallback();
    r->setResponseCallback([&, inner](HttpClient* c, HttpResponse* resp) {
        inner(c, resp);
        c->send(next);
    });
    client().send(r);
    tick();
    EXPECT_TRUE(first.called);
    EXPECT_FALSE(second.called);
    tick();
    EXPECT_TRUE(second.called);
    next->release();
}

TEST_F(HttpTest, CancelledAndOrphanedRequestsNeverComplete) {
    Seen cancelled, byOwner, byNode, kept;
    int ownerToken = 0;
    Node* owner = Node::create();
    owner->retain();
    // Drained before the requests are made, so it affects only the node; the release further down
    // then destroys it at once.
    AutoreleasePool::current().drain();  // our reference is now the only one

    HttpRequest* a = request("", cancelled);
    client().send(a);
    HttpRequest* b = request("", byOwner);
    // A plain address can only be matched by cancelAllForOwner, whereas a node given as owner
    // drops its requests by being destroyed.
    b->setOwner(&ownerToken);
    client().send(b);
    HttpRequest* c = request("", byNode);
    c->setOwner(owner);
    client().send(c);
    client().send(request("", kept));

    client().cancel(a);
    client().cancelAllForOwner(&ownerToken);
    owner->release();  // the layer that sent it is gone before the completion
    // One tick is enough for a completion, so the extra ones would expose a late callback. The
    // kept request proves that the ticks do deliver.
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_FALSE(cancelled.called);
    EXPECT_FALSE(byOwner.called);
    EXPECT_FALSE(byNode.called);
    EXPECT_TRUE(kept.called);
}

TEST_F(HttpTest, AReplacedClientDropsItsPendingCompletions) {
    Seen seen;
    client().send(request("", seen));
    // The pending request goes with the old client; the tick then drives a new one that has
    // nothing queued.
    ctx.setService(std::make_unique<HttpClient>());
    tick();
    EXPECT_FALSE(seen.called);
}

TEST_F(HttpTest, TheObserverHearsSendsCompletionsAndCancels) {
    std::vector<std::string> heard;
    client().setObserver([&](const HttpEvent& e) {
        // Indexed by the numeric value of the event kind, so the order of these names must match
        // the enumerators.
        const char* kinds[] = {"sent", "completed", "cancelled"};
        heard.push_back(std::string(kinds[static_cast<int>(e.kind)]) + " " + e.tag + " " + std::to_string(e.status));
    });
    Seen s1, s2;
    client().scripted()->script(200);
    client().send(request("", s1));
    HttpRequest* dropped = request("", s2);
    client().send(dropped);
    // The cancel is reported at once and the completion only at the tick, so "cancelled" comes
    // before "completed". The status stays -1 until an answer exists.
    client().cancel(dropped);
    tick();
    EXPECT_EQ(heard, (std::vector<std::string>{"sent Get Response -1", "sent Get Response -1",
                                                 "cancelled Get Response -1", "completed Get Response 200"}));
}

}  // namespace
