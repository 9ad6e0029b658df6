#pragma once
// Fields: one column of a dataset's current row, with the type the
// connection's mapping rules give it, its provider flags and display hints.

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/driver.h"
#include "platform/data/variant.h"

namespace platform::data {

class DataSet;

// Raised for misuse of a dataset or field ("Field 'X' not found", editing a
// closed dataset, ...). Server refusals stay DatabaseError.
class DataSetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The field types the module sees. ShortInt is 8-bit, SmallInt 16-bit,
// Integer 32-bit, LargeInt 64-bit; Float is a 64-bit double; FMTBcd is a
// decimal kept as is (held internally as int64 when whole, else double, or
// as an exact decimal when a double would lose digits).
enum class FieldType { Unknown, String, WideString, Boolean, ShortInt, SmallInt, Integer, LargeInt, Float, FMTBcd, SQLTimeStamp };

const char* fieldTypeName(FieldType type);  // "String", "SmallInt", "FMTBcd", ...
bool isIntegerType(FieldType type);         // ShortInt, SmallInt, Integer, LargeInt
bool isNumericType(FieldType type);         // integers, Float, FMTBcd

// What a dataset knows of a column before any row is read.
struct FieldDef {
    std::string name;
    FieldType type = FieldType::Unknown;
    int size = 0;  // characters for text, 0 otherwise
    int precision = 0;
    int scale = 0;
};

// One data-type mapping rule: a source column whose precision and scale lie
// in the given (inclusive) ranges becomes `target`.
struct TypeMapRule {
    SourceType source;
    int precisionMin, precisionMax;
    int scaleMin, scaleMax;
    FieldType target;
};

// The rules the module's connections use: decimals with a fraction become
// Float; whole decimals of 1-2, 3-4, 5-8 digits become ShortInt, SmallInt,
// Integer; longer or undeclared whole numbers stay FMTBcd; dates SQLTimeStamp.
const std::vector<TypeMapRule>& moduleTypeRules();

// Applies the first matching rule; without one: Decimal -> FMTBcd,
// Text -> String (with the column's size), DateTime -> SQLTimeStamp.
FieldDef describeColumn(const ColumnDesc& column, const std::vector<TypeMapRule>& rules);

// Brings a driver value into the field type's own representation
// (Integer types -> Int32/Int64, Float -> Double, SQLTimeStamp -> Date, ...).
// Null stays Null. Throws ConversionError when the value cannot fit.
Variant toFieldValue(FieldType type, const Variant& value);

// Provider flags: how a provider that writes rows back would use a field.
enum class ProviderFlag : uint8_t { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };

class ProviderFlags {
public:
    constexpr ProviderFlags() = default;
    constexpr ProviderFlags(std::initializer_list<ProviderFlag> flags) {
        for (ProviderFlag f : flags) bits_ |= static_cast<uint8_t>(f);
    }
    constexpr bool has(ProviderFlag f) const { return bits_ & static_cast<uint8_t>(f); }
    constexpr ProviderFlags& add(ProviderFlag f) {
        bits_ |= static_cast<uint8_t>(f);
        return *this;
    }
    constexpr ProviderFlags& remove(ProviderFlag f) {
        bits_ &= static_cast<uint8_t>(~static_cast<uint8_t>(f));
        return *this;
    }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr uint8_t bits() const { return bits_; }
    constexpr bool operator==(const ProviderFlags&) const = default;

private:
    uint8_t bits_ = 0;
};

// A dataset owns its fields; a Field reference stays valid until the dataset
// is closed or reopened.
class Field {
public:
    Field(DataSet* owner, FieldDef def, int index);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const std::string& name() const { return def_.name; }
    FieldType type() const { return def_.type; }
    const FieldDef& def() const { return def_; }
    int size() const { return def_.size; }
    int index() const { return index_; }  // 0-based position in the dataset
    DataSet& dataSet() const { return *owner_; }

    // Reading the current row. value() keeps Null; the typed readers give
    // 0, "" or 0.0 for Null, as data-aware code expects.
    const Variant& value() const { return value_; }
    bool isNull() const { return value_.isNullOrEmpty(); }
    double asFloat() const;
    int32_t asInteger() const;
    int64_t asLargeInt() const;
    std::string asString() const;
    DateTime asDateTime() const;
    bool asBoolean() const;

    // Writing needs the dataset in edit state (DataSetError otherwise). The
    // value is converted to the field's type (ConversionError when it cannot).
    void setValue(const Variant& v);
    void setAsFloat(double v) { setValue(Variant(v)); }
    void setAsInteger(int32_t v) { setValue(Variant(v)); }
    void setAsString(const std::string& v) { setValue(Variant(v)); }
    void setAsDateTime(DateTime v) { setValue(Variant::date(v)); }
    void clear() { setValue(Variant::null()); }

    ProviderFlags providerFlags() const { return flags_; }
    void setProviderFlags(ProviderFlags flags) { flags_ = flags; }
    bool required() const { return required_; }
    void setRequired(bool required) { required_ = required; }  // stored as is, no validation

    // Display hints for grids and pickers; the label defaults to the name.
    const std::string& displayLabel() const { return label_.empty() ? def_.name : label_; }
    void setDisplayLabel(std::string label) { label_ = std::move(label); }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    int displayWidth() const { return displayWidth_; }  // characters; 0 = let the view decide
    void setDisplayWidth(int chars) { displayWidth_ = chars; }

private:
    friend class DataSet;
    DataSet* owner_;
    FieldDef def_;
    int index_;
    Variant value_ = Variant::null();
    ProviderFlags flags_{ProviderFlag::pfInUpdate, ProviderFlag::pfInWhere};
    bool required_ = false;
    std::string label_;
    bool visible_ = true;
    int displayWidth_ = 0;
};

}  // namespace platform::data
