/*
 * Checks how a column reported by a driver becomes a field, with no connection involved.
 * describeColumn() picks type and size from the declared column and a set of rules, and
 * toFieldValue() then brings driver values to the representation that type uses. The last test
 * covers the flag set kept for fields.
 */
#include <gtest/gtest.h>

#include "platform/data/field.h"

using namespace platform::data;

namespace {

// expected and size are what describeColumn() must return for column.
struct MapCase {
    ColumnDesc column;
    FieldType expected;
    int size;
};

// With scale 0, precisions 1 and 2 give ShortInt, 3 and 4 SmallInt, 5 and 8 Integer, and 9 and 18
// FMTBcd. A positive scale gives Float whatever the precision, even an undeclared 0.
TEST(FieldMapping, ModuleRulesDecideTheFieldType) {
    const MapCase cases[] = {
        {{"PESO", SourceType::Decimal, 12, 3, 0}, FieldType::Float, 0},
        {{"FRACAO", SourceType::Decimal, 38, 38, 0}, FieldType::Float, 0},
        {{"SEM_PRECISAO", SourceType::Decimal, 0, 2, 0}, FieldType::Float, 0},
        {{"TIPO", SourceType::Decimal, 1, 0, 0}, FieldType::ShortInt, 0},
        {{"ATIVO", SourceType::Decimal, 2, 0, 0}, FieldType::ShortInt, 0},
        {{"UF_COD", SourceType::Decimal, 3, 0, 0}, FieldType::SmallInt, 0},
        {{"ANO", SourceType::Decimal, 4, 0, 0}, FieldType::SmallInt, 0},
        {{"LOTE", SourceType::Decimal, 5, 0, 0}, FieldType::Integer, 0},
        {{"CODIGO", SourceType::Decimal, 8, 0, 0}, FieldType::Integer, 0},
        {{"PEDIDO", SourceType::Decimal, 9, 0, 0}, FieldType::FMTBcd, 0},
        {{"SEQUENCIAL", SourceType::Decimal, 18, 0, 0}, FieldType::FMTBcd, 0},
        // count(*) and sums come undeclared: they may be any size.
        {{"QTD", SourceType::Decimal, 0, 0, 0}, FieldType::FMTBcd, 0},
        {{"DATA", SourceType::DateTime, 0, 0, 0}, FieldType::SQLTimeStamp, 0},
        {{"DESCRICAO", SourceType::Text, 0, 0, 60}, FieldType::String, 60},
        {{"EXPR", SourceType::Unknown, 0, 0, 0}, FieldType::Unknown, 0},
    };
    for (const auto& c : cases) {
        const FieldDef def = describeColumn(c.column, moduleTypeRules());
        EXPECT_EQ(def.type, c.expected) << c.column.name << " got " << fieldTypeName(def.type);
        // Only text carries a size over; for numbers and dates it stays 0.
        EXPECT_EQ(def.size, c.size) << c.column.name;
        EXPECT_EQ(def.name, c.column.name);
    }
}

TEST(FieldMapping, WithoutRulesDecimalsStayDecimal) {
    // The same shapes, precision 2 and 12 with 3 decimals, become ShortInt and Float under the
    // module rules, so the narrowing comes from the rules alone.
    EXPECT_EQ(describeColumn({"X", SourceType::Decimal, 2, 0, 0}, {}).type, FieldType::FMTBcd);
    EXPECT_EQ(describeColumn({"X", SourceType::Decimal, 12, 3, 0}, {}).type, FieldType::FMTBcd);
}

TEST(FieldMapping, DriverValuesTakeTheFieldRepresentation) {
    EXPECT_EQ(toFieldValue(FieldType::Integer, Variant(42.0)).type(), VarType::Int32);
    EXPECT_EQ(toFieldValue(FieldType::Float, Variant(int64_t{7})).type(), VarType::Double);
    EXPECT_EQ(toFieldValue(FieldType::SQLTimeStamp, Variant(45000.5)).type(), VarType::Date);
    // An FMTBcd field keeps a whole number as Int64 and one with a fraction as Double, so
    // 1234567890123.0 changes type while 2.5 does not.
    EXPECT_EQ(toFieldValue(FieldType::FMTBcd, Variant(1234567890123.0)).type(), VarType::Int64);
    EXPECT_EQ(toFieldValue(FieldType::FMTBcd, Variant(2.5)).type(), VarType::Double);
    EXPECT_EQ(toFieldValue(FieldType::String, Variant(int32_t{5})), Variant("5"));
    EXPECT_TRUE(toFieldValue(FieldType::Float, Variant::null()).isNull());
    // An unassigned Variant counts as null too; it does not become an empty text.
    EXPECT_TRUE(toFieldValue(FieldType::String, Variant()).isNull());
    // A value that does not fit its narrow field is refused, not wrapped.
    EXPECT_THROW(toFieldValue(FieldType::ShortInt, Variant(128)), ConversionError);
    // -32769 is one below the lowest 16-bit value, just as 128 above is one over the highest 8-bit
    // value. The next line shows that the limit -128 itself is accepted.
    EXPECT_THROW(toFieldValue(FieldType::SmallInt, Variant(-32769)), ConversionError);
    EXPECT_EQ(toFieldValue(FieldType::ShortInt, Variant(-128)).toInt32(), -128);
}

TEST(ProviderFlags, SetOperations) {
    ProviderFlags f{ProviderFlag::pfInUpdate, ProviderFlag::pfInWhere};
    // remove() returns the set it changed, so calls can be chained.
    f.remove(ProviderFlag::pfInWhere).add(ProviderFlag::pfInKey);
    EXPECT_TRUE(f.has(ProviderFlag::pfInUpdate));
    EXPECT_FALSE(f.has(ProviderFlag::pfInWhere));
    EXPECT_TRUE(f.has(ProviderFlag::pfInKey));
    EXPECT_FALSE(f.has(ProviderFlag::pfHidden));
    // Equality looks at membership, not at the order in which the flags were listed.
    EXPECT_EQ(f, (ProviderFlags{ProviderFlag::pfInKey, ProviderFlag::pfInUpdate}));
    EXPECT_TRUE(ProviderFlags{}.empty());
}

}  // namespace
