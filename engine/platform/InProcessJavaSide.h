#pragma once
// A Java side without a JVM, for tests and hosts: every method exists unless
// marked missing, calls return scripted values (default 0 / false) and are all
// logged. Engine thread only.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/JavaSide.h"

namespace engine {

class InProcessJavaSide : public JavaSide {
public:
    /// One call as it was made (failed lookups are not calls).
    struct Call {
        std::string classPath, method, signature;
        JavaArgs args;
    };

    bool getStaticMethodInfo(MethodInfo& info, const char* classPath, const char* method,
                             const char* signature) override;
    void callStaticVoid(const MethodInfo& info, const JavaArgs& args = {}) override;
    int callStaticInt(const MethodInfo& info, const JavaArgs& args = {}) override;
    bool callStaticBool(const MethodInfo& info, const JavaArgs& args = {}) override;

    /// What calls of `method` (any class) return from now on; an int query
    /// gets the value, a bool query value != 0. Default 0.
    void setReturn(const std::string& method, int value) { returns_[method] = value; }
    void setReturn(const std::string& method, bool value) { returns_[method] = value ? 1 : 0; }
    /// Makes lookups of `method` (any class) fail, or succeed again.
    void setMissing(const std::string& method, bool missing = true);
    /// Makes every lookup in `classPath` fail (a class that is not there).
    void setClassMissing(const std::string& classPath, bool missing = true);

    const std::vector<Call>& calls() const { return calls_; }
    /// How many calls of `method` were made.
    int callCount(const std::string& method) const;
    /// Lookups that failed, as "classPath.method signature".
    const std::vector<std::string>& failedLookups() const { return failed_; }
    void clearLog() { calls_.clear(); failed_.clear(); }

    /// Called for every call made (after it is logged); replaces the previous one.
    void setObserver(std::function<void(const Call&)> observer) { observer_ = std::move(observer); }

private:
    int call(const MethodInfo& info, const JavaArgs& args, char expected);

    std::map<std::string, int> returns_;
    std::set<std::string> missing_;
    std::set<std::string> missingClasses_;
    std::vector<Call> calls_;
    std::vector<std::string> failed_;
    std::function<void(const Call&)> observer_;
};

}  // namespace engine
