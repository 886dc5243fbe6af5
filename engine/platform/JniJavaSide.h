#pragma once
// The Java side through JNI, on a JavaVM: the Android entry hands over the
// app's VM; tests and desktop hosts create one in the process.
//
// Each class path is found once (FindClass, or the class loader given with
// setClassLoader) and kept as a global reference until the JavaSide goes; every
// local reference a lookup or call makes is released before it returns. After
// each call a pending Java exception is described in the log and cleared, and
// the call yields 0 / false. A missing class or method is logged once. Threads that are not attached to the VM are
// attached (as daemons) on their first call.
//
// Built without JNI (ENGINE_HAVE_JNI unset), every lookup fails and
// createJavaVm returns null.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/JavaSide.h"

struct JavaVM_;
struct JNIEnv_;
class _jobject;

namespace engine {

class JniJavaSide : public JavaSide {
public:
    /// Uses `vm` (not owned; it must outlive this object).
    explicit JniJavaSide(JavaVM_* vm);
    ~JniJavaSide() override;
    JniJavaSide(const JniJavaSide&) = delete;
    JniJavaSide& operator=(const JniJavaSide&) = delete;

    /// True when the engine was built with JNI.
    static bool isAvailable();
    /// The process's JVM: the one already created, else a new one with
    /// `classPath` (entries separated by ':') and extra `options` such as
    /// "-Xmx64m". A JVM cannot be destroyed and created again in one process,
    /// so it lives until the process ends; a second call returns the first VM
    /// (its class path stays). Null when no JVM can be made (logged).
    static JavaVM_* createJavaVm(const std::string& classPath, const std::vector<std::string>& options = {});

    /// Finds classes through this java.lang.ClassLoader object (a JNI
    /// reference; a global reference is taken) instead of FindClass. Needed on
    /// Android, where native threads see only the system classes.
    void setClassLoader(_jobject* loader);

    bool getStaticMethodInfo(MethodInfo& info, const char* classPath, const char* method,
                             const char* signature) override;
    void callStaticVoid(const MethodInfo& info, const JavaArgs& args = {}) override;
    int callStaticInt(const MethodInfo& info, const JavaArgs& args = {}) override;
    bool callStaticBool(const MethodInfo& info, const JavaArgs& args = {}) override;

    JavaVM_* vm() const { return vm_; }

private:
    JNIEnv_* env();
    _jobject* findClass(JNIEnv_* env, const std::string& classPath);
    long long call(const MethodInfo& info, const JavaArgs& args, char expected);

    JavaVM_* vm_;
    _jobject* loader_ = nullptr;
    void reportMissing(const std::string& what);

    std::map<std::string, _jobject*> classes_;  // global references
    std::set<std::string> reported_;            // missing classes and methods, logged once
};

}  // namespace engine
