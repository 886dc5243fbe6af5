/*
 * Turns a sent request into one later callback. send() files the request in `pending_` under a new
 * serial and posts a task holding that serial; complete() looks it up, takes it out, asks the
 * transport for an outcome and runs the callback. Cancelling removes the entry, so the posted task
 * still runs but finds nothing. The observer hears of each of these steps, and of a completion
 * before the callback runs.
 */
#include "engine/net/HttpClient.h"

#include <algorithm>
#include <cctype>

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

HttpRequest* HttpRequest::create() {
    auto* r = new HttpRequest();
    r->autorelease();
    return r;
}

// ---- scripted transport ----

bool ScriptedHttpTransport::isWellFormedUrl(const std::string& url) {
    size_t hostStart;
    if (url.rfind("http://", 0) == 0) hostStart = 7;
    else if (url.rfind("https://", 0) == 0) hostStart = 8;
    else return false;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    if (hostEnd == std::string::npos) hostEnd = url.size();
    if (hostEnd == hostStart) return false;
    // The casts matter: passing a negative char to these functions is undefined behaviour.
    return std::none_of(url.begin(), url.end(),
                        [](char c) { return std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c)); });
}

HttpOutcome ScriptedHttpTransport::perform(const HttpRequest& request, int) {
    if (!queue_.empty()) {
        HttpOutcome o = std::move(queue_.front());
        queue_.pop_front();
        return o;
    }
    HttpOutcome o;
    o.error = isWellFormedUrl(request.getUrl()) ? "no network" : "malformed URL";
    return o;
}

void ScriptedHttpTransport::script(long status, const std::string& body) {
    HttpOutcome o;
    o.succeed = true;
    o.status = status;
    o.body = body;
    queue_.push_back(std::move(o));
}

void ScriptedHttpTransport::scriptNone() {
    HttpOutcome o;
    o.responded = false;
    queue_.push_back(std::move(o));
}

void ScriptedHttpTransport::scriptFailure(const std::string& error) {
    HttpOutcome o;
    o.error = error;
    queue_.push_back(std::move(o));
}

// ---- client ----

HttpClient::HttpClient()
    : context_(Context::current()),
      alive_(std::make_shared<HttpClient*>(this)),
      transport_(std::make_unique<ScriptedHttpTransport>()) {
    if (context_)
        nodeObserver_ = context_->addNodeDestroyedObserver([this](Node* node) { cancelAllForOwner(node); });
}

HttpClient::~HttpClient() {
    // The observer captures `this`, so it must go before the client does; the context has to
    // outlive the client.
    if (context_ && nodeObserver_) context_->removeNodeDestroyedObserver(nodeObserver_);
}

HttpClient* HttpClient::getInstance() {
    Context* c = Context::current();
    return c ? &c->service<HttpClient>() : nullptr;
}

void HttpClient::setTransport(std::unique_ptr<HttpTransport> transport) {
    // Null brings back the scripted transport, since complete() relies on `transport_` being set.
    transport_ = transport ? std::move(transport) : std::make_unique<ScriptedHttpTransport>();
}

ScriptedHttpTransport* HttpClient::scripted() { return dynamic_cast<ScriptedHttpTransport*>(transport_.get()); }

void HttpClient::notify(HttpEvent::Kind kind, const HttpRequest& r, const HttpOutcome* o) {
    if (!observer_) return;
    HttpEvent e{kind, r.getUrl(), r.getTag()};
    if (o) {
        e.responded = o->responded;
        e.succeed = o->succeed;
        e.status = o->status;
    }
    observer_(e);
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    unsigned long long serial = nextSerial_++;
    // Filed before the observer is told, so an observer may cancel the request at once. A request
    // sent twice gets two entries and two completions.
    pending_.push_back({serial, request});
    notify(HttpEvent::Kind::Sent, *request, nullptr);
    if (!context_) {
        logLine(LogPriority::Error, "net", "HTTP request sent without an engine context; it never completes");
        return;
    }
    // Completes at the next tick at the earliest, never inside send.
    std::weak_ptr<HttpClient*> alive = alive_;
    // The weak pointer expires with the client, so a task that outlives it does nothing.
    context_->post([alive, serial] {
        if (auto self = alive.lock()) (*self)->complete(serial);
    });
}

void HttpClient::complete(unsigned long long serial) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [serial](const Pending& p) { return p.serial == serial; });
    if (it == pending_.end()) return;  // cancelled
    // Held here because the erase drops the client's reference. The entry goes before any outside
    // code runs, so the callback may send or cancel without upsetting this call.
    RefPtr<HttpRequest> request = it->request;
    pending_.erase(it);
    HttpOutcome outcome = transport_->perform(*request, connectTimeout_);
    notify(HttpEvent::Kind::Completed, *request, &outcome);
    if (!request->getCallback()) return;
    // A copy, so the callback may replace the request's callback while it is running.
    HttpRequest::Callback callback = request->getCallback();
    if (!outcome.responded) {
        callback(this, nullptr);
        return;
    }
    RefPtr<HttpResponse> response(new HttpResponse());
    response->release();  // the RefPtr holds the only reference
    response->setHttpRequest(request.get());
    response->setSucceed(outcome.succeed);
    response->setResponseCode(outcome.status);
    response->setResponseData(outcome.body);
    response->setErrorBuffer(outcome.error);
    callback(this, response.get());
}

void HttpClient::dropWhere(const std::function<bool(const Pending&)>& match) {
    // Collected first and reported after the loop, as an observer that sends or cancels would
    // change `pending_` mid-scan.
    std::vector<Pending> dropped;
    for (size_t i = 0; i < pending_.size();) {
        if (match(pending_[i])) {
            dropped.push_back(std::move(pending_[i]));
            pending_.erase(pending_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    for (auto& p : dropped) notify(HttpEvent::Kind::Cancelled, *p.request, nullptr);
}

void HttpClient::cancel(HttpRequest* request) {
    if (request) dropWhere([request](const Pending& p) { return p.request.get() == request; });
}

void HttpClient::cancelAllForOwner(const void* owner) {
    // A null owner is ignored; it would otherwise match every request that names none.
    if (owner) dropWhere([owner](const Pending& p) { return p.request->getOwner() == owner; });
}

}  // namespace engine
