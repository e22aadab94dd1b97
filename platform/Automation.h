#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AutomationObject;

// A value passed to or answered by a late-bound automation member: nothing, an omitted optional
// argument, a boolean, a 32-bit integer, a string, or an object.
struct AutoValue {
    enum class Kind { Empty, Omitted, Boolean, Integer, String, Object };

    static AutoValue Omitted() { return AutoValue(Kind::Omitted); }
    AutoValue() = default;
    AutoValue(bool v) : kind(Kind::Boolean), boolean(v) {}
    AutoValue(std::int32_t v) : kind(Kind::Integer), integer(v) {}
    AutoValue(std::string v) : kind(Kind::String), text(std::move(v)) {}
    AutoValue(const char* v) : kind(Kind::String), text(v) {}
    AutoValue(std::shared_ptr<AutomationObject> v) : kind(Kind::Object), object(std::move(v)) {}

    Kind kind = Kind::Empty;
    bool boolean = false;
    std::int32_t integer = 0;
    std::string text;
    std::shared_ptr<AutomationObject> object;

private:
    explicit AutoValue(Kind k) : kind(k) {}
};

// An object driven by member name, as a desktop spreadsheet program is driven through its
// automation interface. Failures are AppErrors carrying the program's error text.
class AutomationObject {
public:
    virtual ~AutomationObject() = default;
    // Reads a property, with index arguments where the property takes them ("Cells", 4, 2).
    virtual AutoValue Get(const std::string& member, const std::vector<AutoValue>& args = {}) = 0;
    // Writes a property ("Visible", true).
    virtual void Set(const std::string& member, const AutoValue& value) = 0;
    // Calls a method with positional arguments.
    virtual AutoValue Call(const std::string& member, const std::vector<AutoValue>& args = {}) = 0;
};

// Creates the automation object registered under a program identifier ("Excel.Application").
using AutomationFactory =
    std::function<std::shared_ptr<AutomationObject>(const std::string& progId)>;

// Creates an object through the installed factory (the spreadsheet stand-in unless replaced).
std::shared_ptr<AutomationObject> CreateAutomationObject(const std::string& progId);
// Installs a factory (tests install a recording one); an empty one restores the default.
// Returns the previous factory.
AutomationFactory SetAutomationFactory(AutomationFactory factory);
