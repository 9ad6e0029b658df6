#include "platform/ui/persistent.h"

namespace platform::ui {

AssignError::AssignError(const std::string& sourceClass, const std::string& targetClass)
    : std::runtime_error("Cannot assign a " + sourceClass + " to a " + targetClass) {}

void Persistent::Assign(const Persistent* source) {
    if (!source) throw AssignError("nil", className());
    source->AssignTo(this);
}

void Persistent::AssignTo(Persistent* target) const { throw AssignError(className(), target->className()); }

}  // namespace platform::ui
