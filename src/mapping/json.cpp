#include "src/mapping/json.h"

#include <cstdio>

namespace mapping {

namespace {
_Boolean* sharedFalse = nullptr;
_Boolean* sharedTrue = nullptr;
NULL_* sharedNull = nullptr;
}  // namespace

bool TZAbstractObject::equals(const TZAbstractObject* Value) const { return Value == this; }

std::unique_ptr<TZAbstractObject> TZAbstractObject::Clone() const { throw NotImplmentedFeature("Rotina Não Implementada"); }

std::string TZAbstractObject::toString() const {
    // Address as bare upper-case hex digits, full pointer width.
    char address[2 * sizeof(void*) + 1];
    std::snprintf(address, sizeof address, "%0*llX", static_cast<int>(2 * sizeof(void*)),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)));
    return std::string(className()) + " <" + address + ">";
}

std::intptr_t TZAbstractObject::hash() const { return reinterpret_cast<std::intptr_t>(this); }

bool TZAbstractObject::instanceOf(const TZAbstractObject* Value) const { return Value != nullptr; }

_Boolean* _Boolean::_TRUE() { return sharedTrue; }

_Boolean* _Boolean::_FALSE() { return sharedFalse; }

_Boolean* _Boolean::valueOf(bool b) { return b ? _TRUE() : _FALSE(); }

std::unique_ptr<TZAbstractObject> _Boolean::Clone() const { return std::make_unique<_Boolean>(fvalue); }

std::string _Boolean::toString() const { return fvalue ? "true" : "false"; }

NULL_* NULL_::instance() { return sharedNull; }

bool NULL_::equals(const TZAbstractObject* Value) const {
    return Value == nullptr || dynamic_cast<const NULL_*>(Value) != nullptr;
}

std::string NULL_::toString() const { return "null"; }

void createJsonSingletons() {
    if (sharedFalse) return;
    sharedFalse = new _Boolean(false);
    sharedTrue = new _Boolean(true);
    sharedNull = new NULL_;
}

void freeJsonSingletons() {
    delete sharedFalse;
    sharedFalse = nullptr;
    delete sharedTrue;
    sharedTrue = nullptr;
    delete sharedNull;
    sharedNull = nullptr;
}

}  // namespace mapping
