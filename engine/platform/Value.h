#pragma once
// A small dictionary of plain values, as the game hands parameters to the Java
// side; serialised to JSON text.
#include <map>
#include <string>
#include <utility>
#include <variant>

namespace engine {

/// One value: text, int, double or bool (default: the empty text).
class Value {
public:
    Value() : v_(std::string()) {}
    Value(const char* s) : v_(std::string(s ? s : "")) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(int i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(bool b) : v_(b) {}

    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isInt() const { return std::holds_alternative<int>(v_); }
    bool isDouble() const { return std::holds_alternative<double>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }

    /// The text; a number or bool is written out ("12", "0.5", "true").
    std::string asString() const;
    /// The number; a text is read as a decimal number (0 when it is not one), a
    /// bool is 0 or 1. A double is truncated toward 0 (0 when out of range).
    int asInt() const;
    double asDouble() const;
    /// A number is true when not 0; a text when it is "true" or a non-zero number.
    bool asBool() const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::string, int, double, bool> v_;
    friend std::string toJson(const std::map<std::string, Value>&);
};

using ValueMap = std::map<std::string, Value>;

/// The map as one compact JSON object, keys sorted: {"bundleid":"loadADMob"}.
/// Texts become JSON strings, ints and doubles numbers (a double that is not
/// finite becomes null), bools true / false.
std::string toJson(const ValueMap& map);

}  // namespace engine
