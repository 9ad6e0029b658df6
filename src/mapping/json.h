#pragma once
// The JSON values that live from load to unload: the abstract value, the
// Boolean with its two shared instances and the null value with its own.
//
// `NULL` is a macro in C and C++, so the null value's class is spelled NULL_.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace mapping {

// Raised by the operations a value class does not provide.
class NotImplmentedFeature : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TZAbstractObject {
public:
    TZAbstractObject() = default;
    TZAbstractObject(const TZAbstractObject&) = delete;
    TZAbstractObject& operator=(const TZAbstractObject&) = delete;
    virtual ~TZAbstractObject() = default;

    // Identity: true only for this very object.
    virtual bool equals(const TZAbstractObject* Value) const;
    // Throws NotImplmentedFeature unless a value class provides a copy.
    virtual std::unique_ptr<TZAbstractObject> Clone() const;
    // "<class name> <address>"
    virtual std::string toString() const;

    std::intptr_t hash() const;
    // True for any value, false for no value.
    bool instanceOf(const TZAbstractObject* Value) const;

    virtual const char* className() const { return "TZAbstractObject"; }
};

class _Boolean : public TZAbstractObject {
public:
    explicit _Boolean(bool b) : fvalue(b) {}

    // The shared instances; null before the values are created and after they are freed.
    static _Boolean* _TRUE();
    static _Boolean* _FALSE();
    static _Boolean* valueOf(bool b);

    std::unique_ptr<TZAbstractObject> Clone() const override;
    std::string toString() const override;
    const char* className() const override { return "_Boolean"; }

    bool value() const { return fvalue; }

private:
    bool fvalue;
};

class NULL_ : public TZAbstractObject {
public:
    // The shared null value; null before the values are created and after they are freed.
    static NULL_* instance();

    // True for no value and for any null value.
    bool equals(const TZAbstractObject* Value) const override;
    std::string toString() const override;
    const char* className() const override { return "NULL"; }
};

// Created at load (false, true, null) and freed at unload. Creating twice is a no-op.
void createJsonSingletons();
void freeJsonSingletons();

}  // namespace mapping
