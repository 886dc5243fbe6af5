/*
 * Resolves static Java methods through JNI and calls them with arguments checked against the
 * method's signature. getStaticMethodInfo fills a MethodInfo from a class that findClass supplies
 * and a method id; the typed callers hand that MethodInfo to call with the return type letter they
 * expect. classes_ owns the class references and a MethodInfo only borrows one, so it must not be
 * used once this object is gone. setClassLoader has to come before the lookups it should affect,
 * since cached classes are returned first. Without ENGINE_HAVE_JNI the same members are stubs that
 * fail or yield zero.
 */
#include "engine/platform/JniJavaSide.h"

#include "engine/base/Log.h"

#ifdef ENGINE_HAVE_JNI
#include <jni.h>
#endif

namespace engine {
namespace {
constexpr const char* kTag = "java";
}

#ifdef ENGINE_HAVE_JNI

namespace {
/// Describes and clears a pending Java exception; true when there was one.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    // Few JNI functions may be called while an exception is pending, so it has to go before this
    // thread uses env again.
    env->ExceptionClear();
    return true;
}
}  // namespace

JniJavaSide::JniJavaSide(JavaVM_* vm) : vm_(vm) {}

// The references are released through the env of whichever thread destroys the object, attached
// first if need be. Without an env they stay in the VM.
JniJavaSide::~JniJavaSide() {
    JNIEnv* e = env();
    if (!e) return;
    for (auto& [path, cls] : classes_) e->DeleteGlobalRef(cls);
    if (loader_) e->DeleteGlobalRef(loader_);
}

bool JniJavaSide::isAvailable() { return true; }

JavaVM_* JniJavaSide::createJavaVm(const std::string& classPath, const std::vector<std::string>& options) {
    JavaVM* vm = nullptr;
    jsize count = 0;
    // The query can succeed with a count of 0, so both are tested before vm is used.
    if (JNI_GetCreatedJavaVMs(&vm, 1, &count) == JNI_OK && count > 0) return vm;

    // opts will point into these strings, so texts gets its final size before the loop and must
    // not change until JNI_CreateJavaVM has returned.
    std::vector<std::string> texts{"-Djava.class.path=" + classPath};
    texts.insert(texts.end(), options.begin(), options.end());
    std::vector<JavaVMOption> opts(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        opts[i].optionString = texts[i].data();
        opts[i].extraInfo = nullptr;
    }
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_6;
    args.nOptions = static_cast<jint>(opts.size());
    args.options = opts.data();
    // An option the VM does not know makes the creation fail instead of being passed over.
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* env = nullptr;
    jint rc = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK) {
        logf(LogPriority::Error, kTag, "the Java VM could not be created (error %d, class path '%s')", rc,
             classPath.c_str());
        return nullptr;
    }
    return vm;
}

JNIEnv_* JniJavaSide::env() {
    if (!vm_) return nullptr;
    JNIEnv* e = nullptr;
    // A JNIEnv belongs to one thread, so it is asked for on each use and never stored. Attaching
    // overwrites rc, which lets the one check below cover both steps.
    jint rc = vm_->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    if (rc == JNI_EDETACHED) rc = vm_->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&e), nullptr);
    if (rc != JNI_OK) {
        logf(LogPriority::Error, kTag, "this thread cannot reach the Java VM (error %d)", rc);
        return nullptr;
    }
    return e;
}

void JniJavaSide::setClassLoader(_jobject* loader) {
    JNIEnv* e = env();
    if (!e) return;
    if (loader_) e->DeleteGlobalRef(loader_);
    // The global reference stays valid after the caller's own reference is gone; null returns
    // later lookups to FindClass.
    loader_ = loader ? e->NewGlobalRef(loader) : nullptr;
}

// The result belongs to classes_ and callers must not delete it. Only hits are cached, so a class
// that was missing is looked for again next time.
_jobject* JniJavaSide::findClass(JNIEnv_* e, const std::string& classPath) {
    auto it = classes_.find(classPath);
    if (it != classes_.end()) return it->second;
    jobject local = nullptr;
    if (loader_) {
        // loadClass wants dots where FindClass wants slashes: "org/game/Main" becomes
        // "org.game.Main".
        std::string dotted = classPath;
        for (char& c : dotted)
            if (c == '/') c = '.';
        jclass loaderClass = e->GetObjectClass(loader_);
        jmethodID load = e->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        if (load) {
            jstring name = e->NewStringUTF(dotted.c_str());
            local = e->CallObjectMethod(loader_, load, name);
            // DeleteLocalRef is one of the functions allowed with an exception pending, so it can
            // run before the check below.
            e->DeleteLocalRef(name);
        }
        e->DeleteLocalRef(loaderClass);
    } else {
        local = e->FindClass(classPath.c_str());
    }
    if (e->ExceptionCheck()) {
        e->ExceptionClear();  // a missing class is an answer, not an error
        if (local) e->DeleteLocalRef(local);
        return nullptr;
    }
    if (!local) return nullptr;
    // A local reference is good only in this thread, whereas the cached one serves calls from
    // others too.
    jobject global = e->NewGlobalRef(local);
    e->DeleteLocalRef(local);
    classes_[classPath] = global;
    return global;
}

bool JniJavaSide::getStaticMethodInfo(MethodInfo& info, const char* classPath, const char* method,
                                      const char* signature) {
    // Reset first, so an early return never leaves the details of an earlier lookup in info.
    info = MethodInfo{};
    if (!classPath || !method || !signature) return false;
    JNIEnv* e = env();
    if (!e) return false;
    jobject cls = findClass(e, classPath);
    if (!cls) {
        reportMissing(std::string("class ") + classPath);
        return false;
    }
    jmethodID id = e->GetStaticMethodID(static_cast<jclass>(cls), method, signature);
    // A method that does not exist raises NoSuchMethodError, which would otherwise still be
    // pending at the next JNI call.
    if (e->ExceptionCheck()) {
        e->ExceptionClear();
        id = nullptr;
    }
    if (!id) {
        reportMissing(std::string("method ") + classPath + "." + method + " " + signature);
        return false;
    }
    info.classPath = classPath;
    info.method = method;
    info.signature = signature;
    info.classRef = cls;
    info.methodId = id;
    info.valid = true;
    return true;
}

long long JniJavaSide::call(const MethodInfo& info, const JavaArgs& args, char expected) {
    std::string params;
    char result = 0;
    // JNI does not check raw jvalues against the method, so a mismatch has to be stopped here.
    // parseJavaSignature comes before the last two tests because it fills params and result. For
    // example, "(I)Z" asked for through callStaticInt compares 'Z' with 'I' and is skipped.
    if (!info.valid || !info.classRef || !info.methodId || !parseJavaSignature(info.signature, params, result) ||
        result != expected || !javaArgsMatch(params, args)) {
        logf(LogPriority::Error, kTag, "call of %s.%s %s with %s does not fit; skipped", info.classPath.c_str(),
             info.method.c_str(), info.signature.c_str(), describeJavaArgs(args).c_str());
        return 0;
    }
    JNIEnv* e = env();
    if (!e) return 0;
    std::vector<jvalue> values(args.size());
    std::vector<jobject> locals;
    for (size_t i = 0; i < args.size(); ++i) {
        if (auto* n = std::get_if<int>(&args[i])) values[i].i = *n;
        else if (auto* b = std::get_if<bool>(&args[i])) values[i].z = *b ? JNI_TRUE : JNI_FALSE;
        else {
            // Strings are the only arguments that create Java objects, so they alone are collected
            // for release.
            jstring s = e->NewStringUTF(std::get<std::string>(args[i]).c_str());
            values[i].l = s;
            locals.push_back(s);
        }
    }
    auto cls = static_cast<jclass>(info.classRef);
    auto id = static_cast<jmethodID>(info.methodId);
    long long out = 0;
    // A void call leaves out at 0.
    switch (expected) {
        case 'V': e->CallStaticVoidMethodA(cls, id, values.data()); break;
        case 'I': out = e->CallStaticIntMethodA(cls, id, values.data()); break;
        case 'Z': out = e->CallStaticBooleanMethodA(cls, id, values.data()) ? 1 : 0; break;
    }
    // A thread attached from native code has no return to Java that would free these, so they
    // would pile up call after call.
    for (jobject l : locals) e->DeleteLocalRef(l);
    // After a throw the value in out means nothing, hence the fixed 0.
    if (clearException(e)) {
        logf(LogPriority::Error, kTag, "Java method %s.%s threw; the call yields 0", info.classPath.c_str(),
             info.method.c_str());
        return 0;
    }
    return out;
}

#else  // no JNI in this build

JniJavaSide::JniJavaSide(JavaVM_* vm) : vm_(vm) {}
JniJavaSide::~JniJavaSide() = default;
bool JniJavaSide::isAvailable() { return false; }
JavaVM_* JniJavaSide::createJavaVm(const std::string&, const std::vector<std::string>&) {
    logLine(LogPriority::Error, kTag, "this build has no Java VM support");
    return nullptr;
}
JNIEnv_* JniJavaSide::env() { return nullptr; }
void JniJavaSide::setClassLoader(_jobject*) {}
_jobject* JniJavaSide::findClass(JNIEnv_*, const std::string&) { return nullptr; }
bool JniJavaSide::getStaticMethodInfo(MethodInfo& info, const char*, const char*, const char*) {
    info = MethodInfo{};
    return false;
}
long long JniJavaSide::call(const MethodInfo&, const JavaArgs&, char) { return 0; }

#endif

void JniJavaSide::reportMissing(const std::string& what) {
    // insert reports true only for a new text. Method texts include the signature, so two missing
    // overloads get a line each.
    if (reported_.insert(what).second) logf(LogPriority::Warn, kTag, "Java %s not found", what.c_str());
}

void JniJavaSide::callStaticVoid(const MethodInfo& info, const JavaArgs& args) { call(info, args, 'V'); }
int JniJavaSide::callStaticInt(const MethodInfo& info, const JavaArgs& args) {
    return static_cast<int>(call(info, args, 'I'));
}
bool JniJavaSide::callStaticBool(const MethodInfo& info, const JavaArgs& args) { return call(info, args, 'Z') != 0; }

}  // namespace engine
