/*
 * Reads the part of JNI signatures the game uses and checks arguments against it.
 * parseJavaSignature reduces the parameters to one letter each, javaArgsMatch compares those
 * letters with the types the variants hold, and describeJavaArgs writes the arguments out for
 * logs.
 */
#include "engine/platform/JavaSide.h"

#include "engine/base/Context.h"

namespace engine {

JavaSide* JavaSide::get() {
    Context* c = Context::current();
    return c ? c->findService<JavaSide>() : nullptr;
}

bool parseJavaSignature(const std::string& sig, std::string& params, char& result) {
    static const std::string kString = "Ljava/lang/String;";
    params.clear();
    // The shortest accepted form is "()V", three characters.
    if (sig.size() < 3 || sig[0] != '(') return false;
    size_t i = 1;
    while (i < sig.size() && sig[i] != ')') {
        if (sig[i] == 'I' || sig[i] == 'Z') {
            params += sig[i++];
        } else if (sig.compare(i, kString.size(), kString) == 0) {
            params += 'L';
            i += kString.size();
        } else {
            return false;
        }
    }
    // "(ILjava/lang/String;)Z" gives params "IL" and result 'Z'. If the loop ran out without
    // finding a ')', i equals the size and this test fails, so sig[i + 1] below stays in range.
    if (i + 2 != sig.size()) return false;  // ')' and exactly one result letter
    result = sig[i + 1];
    return result == 'V' || result == 'I' || result == 'Z';
}

bool javaArgsMatch(const std::string& params, const JavaArgs& args) {
    if (params.size() != args.size()) return false;
    for (size_t i = 0; i < args.size(); ++i) {
        char want = params[i];
        // Types must match exactly: a bool does not pass for 'I', nor an int for 'Z'.
        bool ok = (want == 'I' && std::holds_alternative<int>(args[i])) ||
                  (want == 'Z' && std::holds_alternative<bool>(args[i])) ||
                  (want == 'L' && std::holds_alternative<std::string>(args[i]));
        if (!ok) return false;
    }
    return true;
}

std::string describeJavaArgs(const JavaArgs& args) {
    std::string out = "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        if (auto* n = std::get_if<int>(&args[i])) out += std::to_string(*n);
        else if (auto* b = std::get_if<bool>(&args[i])) out += *b ? "true" : "false";
        else out += "\"" + std::get<std::string>(args[i]) + "\"";
    }
    return out + ")";
}

}  // namespace engine
