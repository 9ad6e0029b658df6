#pragma once
// The base of option objects that layouts store as sub-properties of their
// control: copying one from another goes through Assign, and a source of a
// class the target does not know is refused with the assignment error.

#include <stdexcept>
#include <string>

namespace platform::ui {

// "Cannot assign a TFoo to a TBar"
class AssignError : public std::runtime_error {
public:
    AssignError(const std::string& sourceClass, const std::string& targetClass);
};

class Persistent {
public:
    virtual ~Persistent() = default;
    virtual std::string className() const = 0;

    // The standard assignment: the source may know how to copy itself into
    // this object (AssignTo); otherwise AssignError. A null source is refused too.
    virtual void Assign(const Persistent* source);

protected:
    virtual void AssignTo(Persistent* target) const;
};

}  // namespace platform::ui
