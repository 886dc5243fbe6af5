#pragma once
// The HTTP client (a Context service).
//
// send() never completes a request inside the call: the completion runs on the
// engine thread at the start of a later tick (Context::post, step 2 of
// Director::tick), with a response or with none. What the response is comes
// from the client's transport. The default, ScriptedHttpTransport, reaches no
// network (these machines have none): unless a test scripted an outcome, an
// empty or malformed URL completes as a failed response ("malformed URL") and
// any other URL as a failed response ("no network").
//
// No completion runs into an owner that has gone: a request may name an owner
// (setOwner); cancel(), cancelAllForOwner() and the destruction of an owner that
// is a Node drop its pending completions. A Node owner is recognised by
// address: pass the node itself (not a base sub-object at another address).
// Engine thread only.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Context;
class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    HttpRequest() = default;
    /// A new request in the auto-release pool; send() retains it until it
    /// completes or is cancelled.
    static HttpRequest* create();

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    /// Default GET.
    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    void setRequestData(const std::string& data) { data_ = data; }
    const std::string& getRequestData() const { return data_; }
    /// Called once on completion with the client and the response (null when
    /// no response came). Not called for a cancelled request.
    void setResponseCallback(Callback callback) { callback_ = std::move(callback); }
    const Callback& getCallback() const { return callback_; }
    /// The object the completion calls into (null: none).
    void setOwner(const void* owner) { owner_ = owner; }
    const void* getOwner() const { return owner_; }

private:
    std::string url_, tag_, data_;
    Type type_ = Type::GET;
    Callback callback_;
    const void* owner_ = nullptr;
};

class HttpResponse : public Ref {
public:
    HttpResponse() = default;
    HttpRequest* getHttpRequest() const { return request_.get(); }
    /// True for a transfer that completed (any status).
    bool isSucceed() const { return succeed_; }
    /// The HTTP status; -1 when no status came (a failed transfer).
    long getResponseCode() const { return code_; }
    const std::vector<char>* getResponseData() const { return &body_; }
    std::string getResponseDataString() const { return std::string(body_.begin(), body_.end()); }
    const std::string& getErrorBuffer() const { return error_; }

    void setHttpRequest(HttpRequest* r) { request_ = r; }
    void setSucceed(bool s) { succeed_ = s; }
    void setResponseCode(long c) { code_ = c; }
    void setResponseData(const std::string& body) { body_.assign(body.begin(), body.end()); }
    void setErrorBuffer(const std::string& e) { error_ = e; }

private:
    RefPtr<HttpRequest> request_;
    bool succeed_ = false;
    long code_ = -1;
    std::vector<char> body_;
    std::string error_;
};

/// What a transport says about one request: no response at all, or a response.
struct HttpOutcome {
    bool responded = true;
    bool succeed = false;
    long status = -1;
    std::string body;
    std::string error;
};

/// Decides the outcome of each request. Called on the engine thread when the
/// request completes (a tick after send).
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual HttpOutcome perform(const HttpRequest& request, int connectTimeoutSeconds) = 0;
};

/// The default transport: scripted outcomes for the next requests, in order
/// (whatever their URL), else a failure as described at the top.
class ScriptedHttpTransport : public HttpTransport {
public:
    HttpOutcome perform(const HttpRequest& request, int connectTimeoutSeconds) override;
    /// The next request gets a completed response with this status and body.
    void script(long status, const std::string& body = "");
    /// The next request gets no response (the completion receives null).
    void scriptNone();
    /// The next request gets a failed response with this error.
    void scriptFailure(const std::string& error);
    size_t scriptedLeft() const { return queue_.size(); }
    /// Whether `url` looks like http(s)://host[...].
    static bool isWellFormedUrl(const std::string& url);

private:
    std::deque<HttpOutcome> queue_;
};

/// What the client's observer hears.
struct HttpEvent {
    enum class Kind { Sent, Completed, Cancelled };
    Kind kind = Kind::Sent;
    std::string url{}, tag{};
    bool responded = false;  // Completed
    bool succeed = false;
    long status = -1;
};

class HttpClient {
public:
    /// Uses a new ScriptedHttpTransport; binds to the current context.
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// The client of the current context (created on first use).
    static HttpClient* getInstance();

    /// Retains `request` and completes it at a later tick. Null is ignored.
    void send(HttpRequest* request);
    /// Drops the pending completion of `request` (nothing if it has run).
    void cancel(HttpRequest* request);
    /// Drops every pending completion whose request has this owner.
    void cancelAllForOwner(const void* owner);
    /// Requests sent and not yet completed or cancelled.
    size_t pendingCount() const { return pending_.size(); }

    /// Seconds, handed to the transport. Default 30.
    void setTimeoutForConnect(int seconds) { connectTimeout_ = seconds; }
    int getTimeoutForConnect() const { return connectTimeout_; }
    void setTimeoutForRead(int seconds) { readTimeout_ = seconds; }
    int getTimeoutForRead() const { return readTimeout_; }

    void setTransport(std::unique_ptr<HttpTransport> transport);
    HttpTransport& transport() { return *transport_; }
    /// The transport as a ScriptedHttpTransport, or null for another kind.
    ScriptedHttpTransport* scripted();

    /// Told of every send, completion and cancel (engine thread); replaces
    /// the previous observer.
    void setObserver(std::function<void(const HttpEvent&)> observer) { observer_ = std::move(observer); }

private:
    struct Pending {
        unsigned long long serial;
        RefPtr<HttpRequest> request;
    };
    void complete(unsigned long long serial);
    void dropWhere(const std::function<bool(const Pending&)>& match);
    void notify(HttpEvent::Kind kind, const HttpRequest& r, const HttpOutcome* outcome);

    Context* context_;
    std::shared_ptr<HttpClient*> alive_;
    std::unique_ptr<HttpTransport> transport_;
    std::vector<Pending> pending_;
    unsigned long long nextSerial_ = 1;
    int connectTimeout_ = 30, readTimeout_ = 60;
    int nodeObserver_ = 0;
    std::function<void(const HttpEvent&)> observer_;
};

}  // namespace engine
