#pragma once
// The Java side of the application, as the native game calls it: static Java
// methods looked up by class path, name and JNI signature. An abstract Context
// service that hosts install: JniJavaSide (a real JVM) or InProcessJavaSide
// (scripted, for tests and hosts without a JVM).
//
// Usage, as every caller does it:
//     MethodInfo info;
//     if (java.getStaticMethodInfo(info, classPath, "GetBannerHeight", "()I"))
//         height = java.callStaticInt(info);
// A failed lookup returns false and the caller skips the call; a query that
// cannot be made yields 0 or false. Calls run synchronously on the calling
// thread (the engine thread in the game).
//
// Messages from Java to native arrive on a Java thread. Whoever receives them
// hands work to the engine thread with Context::post, through a Context pointer
// taken on the engine thread (Context::current() is null on other threads).
// UserStore may be written from that thread directly.
#include <string>
#include <variant>
#include <vector>

namespace engine {

/// One argument of a static call: int ("I"), bool ("Z") or text
/// ("Ljava/lang/String;").
using JavaArg = std::variant<int, bool, std::string>;
using JavaArgs = std::vector<JavaArg>;

/// A looked-up static method. Filled by getStaticMethodInfo; valid while the
/// JavaSide that filled it lives.
struct MethodInfo {
    std::string classPath;  // "co/example/app/AppActivity"
    std::string method;
    std::string signature;  // "()V", "(I)Z", ...
    void* classRef = nullptr;  // implementation data
    void* methodId = nullptr;
    bool valid = false;
};

class JavaSide {
public:
    virtual ~JavaSide() = default;

    /// The Java side installed in the current context, or null when none was.
    static JavaSide* get();

    /// Looks up the static method `method` with JNI signature `signature` of
    /// the class at `classPath` (slashes between package parts). True and
    /// `info` filled when it exists; false (and `info.valid` false) when the
    /// class or method is missing.
    virtual bool getStaticMethodInfo(MethodInfo& info, const char* classPath, const char* method,
                                     const char* signature) = 0;
    /// Calls a static method returning void / int / boolean. `args` must match
    /// the signature's parameters; a mismatch, an invalid `info` or a Java
    /// exception is logged in one line and the call yields 0 / false.
    virtual void callStaticVoid(const MethodInfo& info, const JavaArgs& args = {}) = 0;
    virtual int callStaticInt(const MethodInfo& info, const JavaArgs& args = {}) = 0;
    virtual bool callStaticBool(const MethodInfo& info, const JavaArgs& args = {}) = 0;
};

/// The parameter types of a JNI method signature, one letter each ("I", "Z",
/// "L" for java.lang.String), and its return type letter ("V", "I", "Z").
/// False when the signature is malformed or uses other types.
bool parseJavaSignature(const std::string& signature, std::string& params, char& result);
/// Whether `args` fit the parameter letters from parseJavaSignature.
bool javaArgsMatch(const std::string& params, const JavaArgs& args);
/// An argument list written out for logs: (1, true, "text").
std::string describeJavaArgs(const JavaArgs& args);

}  // namespace engine
