/*
 * Stands in for a Java runtime with scripted answers. A lookup fills a MethodInfo or records a
 * failure; the three typed calls then share call(), which checks the signature again, records the
 * call, tells the observer and returns the scripted value. Answers are keyed by method name alone,
 * so overloads and same-named methods of different classes share one.
 */
#include "engine/platform/InProcessJavaSide.h"

#include "engine/base/Log.h"

namespace engine {

bool InProcessJavaSide::getStaticMethodInfo(MethodInfo& info, const char* classPath, const char* method,
                                            const char* signature) {
    // Cleared first, so a failed lookup leaves `info` invalid even if an earlier lookup had filled
    // it.
    info = MethodInfo{};
    std::string cls = classPath ? classPath : "", name = method ? method : "", sig = signature ? signature : "";
    std::string params;
    char result;
    if (cls.empty() || name.empty() || !parseJavaSignature(sig, params, result) || missing_.count(name) ||
        missingClasses_.count(cls)) {
        failed_.push_back(cls + "." + name + " " + sig);
        return false;
    }
    info.classPath = cls;
    info.method = name;
    info.signature = sig;
    info.valid = true;
    return true;
}

void InProcessJavaSide::setMissing(const std::string& method, bool missing) {
    if (missing) missing_.insert(method);
    else missing_.erase(method);
}

void InProcessJavaSide::setClassMissing(const std::string& classPath, bool missing) {
    if (missing) missingClasses_.insert(classPath);
    else missingClasses_.erase(classPath);
}

int InProcessJavaSide::call(const MethodInfo& info, const JavaArgs& args, char expected) {
    std::string params;
    char result = 0;
    // The return type must fit too: callStaticInt on a "()Z" method is skipped and gives 0.
    // Skipped calls reach neither calls_ nor the observer.
    if (!info.valid || !parseJavaSignature(info.signature, params, result) || result != expected ||
        !javaArgsMatch(params, args)) {
        logf(LogPriority::Error, "java", "call of %s.%s %s with %s does not fit; skipped", info.classPath.c_str(),
             info.method.c_str(), info.signature.c_str(), describeJavaArgs(args).c_str());
        return 0;
    }
    calls_.push_back(Call{info.classPath, info.method, info.signature, args});
    if (observer_) {
        Call copy = calls_.back();  // the observer may make calls of its own
        observer_(copy);
    }
    // Looked up after the observer has run, so a value it sets with setReturn applies to this very
    // call.
    auto it = returns_.find(info.method);
    return it == returns_.end() ? 0 : it->second;
}

void InProcessJavaSide::callStaticVoid(const MethodInfo& info, const JavaArgs& args) { call(info, args, 'V'); }
int InProcessJavaSide::callStaticInt(const MethodInfo& info, const JavaArgs& args) { return call(info, args, 'I'); }
bool InProcessJavaSide::callStaticBool(const MethodInfo& info, const JavaArgs& args) {
    return call(info, args, 'Z') != 0;
}

int InProcessJavaSide::callCount(const std::string& method) const {
    int n = 0;
    for (auto& c : calls_) n += c.method == method;
    return n;
}

}  // namespace engine
