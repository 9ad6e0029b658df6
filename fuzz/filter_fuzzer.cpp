// Any text as a local filter over the search dialogs' kinds of field: the
// reader either gives an expression or refuses the text with FilterError,
// and an expression it gives is tested against rows of every kind of value
// (nulls, accented and empty texts, numbers, dates) without an error. Any
// other exception, a crash, a hang or a sanitizer report is a finding. Set
// R213_FUZZ_SEEDS to a folder to have the tests' cases written there first.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/filter.h"

namespace {

using namespace platform::data;

const std::vector<FieldDef> kFields = {
    {"ID", FieldType::Integer},    {"NOME", FieldType::String, 40},   {"PESO", FieldType::Float},
    {"CODIGO", FieldType::FMTBcd}, {"DATA", FieldType::SQLTimeStamp}, {"Descrição", FieldType::WideString, 60},
};

const char* const kSeeds[] = {
    "NOME LIKE 'ABC%' ",
    "NOME LIKE '%\\_%' ESCAPE '\\' ",
    "\"Descrição\" LIKE '%ção%' AND NOT PESO IS NULL",
    "CODIGO = '12' OR CODIGO <= 12.5e1 OR [PESO] > -3",
    "DATA >= '05/03/2024' AND DATA < '05/03/2024 14:00' ",
    "Upper(NOME) LIKE '%RIÇ%' OR lower(nome) = 'o''brien'",
    "(ID = 2 OR ID = 3) AND NOME NOT LIKE 'A_%' ",
    "NOT (ID = 1 OR ID = 2) AND (ID) <> 4 AND ((PESO)) IS NOT NULL",
    "ID = 1 ID = 2",
    "CODIGO = abc",
};

std::vector<std::vector<Variant>> rows() {
    const Variant null = Variant::null();
    return {
        {Variant(1), Variant("ABC"), Variant(12.5), Variant(int64_t{12}), Variant::date(encodeDate(2024, 3, 5)),
         Variant("Descrição")},
        {Variant(2), Variant(""), null, Variant(int64_t{-120}), null, Variant("50%_\\")},
        {null, null, Variant(-0.0), Variant::decimal("123456789012345678.25"),
         Variant::date(encodeDateTime(2024, 3, 5, 14, 0, 0)), Variant("a\xE9z")},
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* seeds = std::getenv("R213_FUZZ_SEEDS")) {
        std::filesystem::create_directories(seeds);
        int n = 0;
        for (const char* seed : kSeeds)
            std::ofstream(std::filesystem::path(seeds) / ("seed-" + std::to_string(++n) + ".txt"), std::ios::binary) << seed;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto kRows = rows();
    std::optional<FilterExpression> filter;
    try {
        filter.emplace(FilterExpression::parse(std::string_view(reinterpret_cast<const char*>(data), size), kFields));
    } catch (const FilterError&) {
        return 0;
    }
    for (const auto& row : kRows) (void)filter->matches(row);
    return 0;
}
