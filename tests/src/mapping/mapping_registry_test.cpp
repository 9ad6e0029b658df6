#include "src/mapping/mapping_registry.h"

#include "src/mapping/json.h"

#include <gtest/gtest.h>

#include "tests/support/golden_texts.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define HAVE_LEAK_CHECK 1
#endif

#include <array>
#include <map>
#include <string>
#include <vector>

using namespace mapping;

namespace {

class MappingRegistry : public ::testing::Test {
protected:
    void SetUp() override { buildMappingRegistry(); }
    void TearDown() override { freeMappingRegistry(); }
};

std::array<MappingList**, 8> allLists() {
    return {&ListaCamposLoteAbate, &ListaCamposNotaProdutor, &ListaCamposCarcaca,        &ListaCamposPesagemLote,
            &ListaCamposPesagem,   &ListaCamposCarcacaLote,  &ListaCamposFornecedorLote, &ListaCamposLadoCarcaca};
}

TEST_F(MappingRegistry, ListSizesAndKeysEqualTheirColumns) {
    const std::array<int, 8> sizes = {36, 3, 23, 5, 4, 4, 8, 4};
    const auto lists = allLists();
    for (std::size_t l = 0; l < lists.size(); ++l) {
        const MappingList* list = *lists[l];
        ASSERT_NE(list, nullptr) << "list " << l + 1;
        EXPECT_EQ(list->count(), sizes[l]) << "list " << l + 1;
        for (int i = 0; i < list->count(); ++i) {
            ASSERT_NE(list->entry(i), nullptr);
            EXPECT_EQ(list->key(i), list->entry(i)->NomeColunaDataSet()) << "list " << l + 1 << " #" << i + 1;
        }
    }
}

TEST_F(MappingRegistry, EntriesAtTheirPlaces) {
    struct Case {
        MappingList** list;
        int number;  // 1-based, as tabled
        const char* column;
        const char* api;
        TJSONTipoCampo type;
    };
    const Case cases[] = {
        {&ListaCamposLoteAbate, 1, "NUMERO_ORDEM_PRODUCAO", "nr_op", tpString},
        {&ListaCamposLoteAbate, 2, "DATA_ABATE", "dt_abate", tpDate},
        {&ListaCamposLoteAbate, 17, "SEQUENCIA", "nr_escala_abate", tpString},
        {&ListaCamposLoteAbate, 21, "QUANTIDADE", "qtde", tpInteger},
        {&ListaCamposLoteAbate, 29, "DATA_NASCIMENTO_FORNECEDOR", "prod_dt_nascimento", tpDate},
        {&ListaCamposLoteAbate, 35, " ", "dt_alteracao_escala", tpDate},
        {&ListaCamposLoteAbate, 36, "NUMERO_MONITORAMENTO_TAC", "id_monitoramento", tpString},
        {&ListaCamposNotaProdutor, 3, "SERIE", "serie", tpString},
        {&ListaCamposCarcaca, 3, "id_contusao", "in_flag_contusao", tpInteger},
        {&ListaCamposCarcaca, 6, "id_destino_mercado", "in_id_destino_mercado", tpNumeric},
        {&ListaCamposCarcaca, 10, "id_empresa_abate", "in_id_empresa_abate", tpString},
        {&ListaCamposCarcaca, 23, "cod_barra_ind", "in_cod_barra_ind", tpString},
        {&ListaCamposPesagemLote, 4, "PESO", "in_peso", tpNumeric},
        {&ListaCamposPesagemLote, 5, "ID_LOTE_ECOTRACE", "in_nr_lote_abate", tpString},
        {&ListaCamposCarcacaLote, 4, "ID_LOTE_ECOTRACE", "in_nr_lote_abate", tpString},
        {&ListaCamposFornecedorLote, 4, "forn_nfs", "v_forn_nfes", tpString},
        {&ListaCamposFornecedorLote, 8, "id_escala_abate", "v_nr_escala_abate", tpInteger},
        {&ListaCamposLadoCarcaca, 1, "dt_abate", "in_dt_abate", tpDate},
        {&ListaCamposLadoCarcaca, 4, "nr_lado", "in_nr_lado", tpInteger},
    };
    for (const Case& c : cases) {
        const TDeDadosParaJSON* e = (*c.list)->entry(c.number - 1);
        EXPECT_EQ(e->NomeColunaDataSet(), c.column) << c.api;
        EXPECT_EQ(e->NomeColunaAPI(), c.api) << c.column;
        EXPECT_EQ(e->TipoDoCampoJSON(), c.type) << c.api;
    }
}

// Every row of every list, against the lists as the system tables them
// (kept beside this test): its place, dataset column, API field and type.
TEST_F(MappingRegistry, EveryRowAsTheTablesGiveIt) {
    struct Row {
        std::string column, api;
        TJSONTipoCampo type;
    };
    const std::map<QString, TJSONTipoCampo> types = {
        {"tpString", tpString}, {"tpNumeric", tpNumeric},   {"tpInteger", tpInteger}, {"tpBoolean", tpBoolean},
        {"tpDate", tpDate},     {"tpDateTime", tpDateTime}, {"tpMoney", tpMoney}};
    // A cell is a quoted name, or "single space" for the column no named column feeds.
    auto cell = [](const QString& text) {
        if (text == QLatin1String("single space")) return std::string(" ");
        EXPECT_TRUE(text.size() >= 2 && text.startsWith('"') && text.endsWith('"')) << text.toStdString();
        return text.mid(1, text.size() - 2).toStdString();
    };
    std::map<QString, std::vector<Row>> tabled;
    int rows = 0;
    for (const QStringList& r : testsupport::goldenTable(QStringLiteral(R213_TEST_TEXTS "/mapping_rows.tsv"))) {
        ASSERT_EQ(r.size(), 5) << r.join('|').toStdString();
        std::vector<Row>& list = tabled[r[0]];
        EXPECT_EQ(r[1].toInt(), int(list.size()) + 1) << "rows in table order";
        ASSERT_EQ(types.count(r[4]), 1u) << r[4].toStdString();
        list.push_back({cell(r[2]), cell(r[3]), types.at(r[4])});
        ++rows;
    }
    EXPECT_EQ(rows, 83);
    auto& weighing = tabled["ListaCamposPesagemLote"];
    tabled["ListaCamposPesagem"].assign(weighing.begin(), weighing.begin() + 4);
    const std::pair<const char*, MappingList*> lists[] = {
        {"ListaCamposLoteAbate", ListaCamposLoteAbate},
        {"ListaCamposNotaProdutor", ListaCamposNotaProdutor},
        {"ListaCamposCarcaca", ListaCamposCarcaca},
        {"ListaCamposPesagemLote", ListaCamposPesagemLote},
        {"ListaCamposPesagem", ListaCamposPesagem},
        {"ListaCamposCarcacaLote", ListaCamposCarcacaLote},
        {"ListaCamposFornecedorLote", ListaCamposFornecedorLote},
        {"ListaCamposLadoCarcaca", ListaCamposLadoCarcaca},
    };
    for (const auto& [name, list] : lists) {
        SCOPED_TRACE(name);
        const std::vector<Row>& expected = tabled[QString::fromLatin1(name)];
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), int(expected.size()));
        for (int i = 0; i < list->count(); ++i) {
            const TDeDadosParaJSON* e = list->entry(i);
            EXPECT_EQ(e->NomeColunaDataSet(), expected[i].column) << "#" << i + 1;
            EXPECT_EQ(e->NomeColunaAPI(), expected[i].api) << "#" << i + 1;
            EXPECT_EQ(e->TipoDoCampoJSON(), expected[i].type) << "#" << i + 1;
            EXPECT_EQ(list->key(i), expected[i].column) << "#" << i + 1;
        }
    }
}

TEST_F(MappingRegistry, SingleSpaceColumnsOfTheLotList) {
    const MappingList& list = *ListaCamposLoteAbate;
    std::vector<int> spaces;
    for (int i = 0; i < list.count(); ++i)
        if (list.key(i) == " ") spaces.push_back(i + 1);
    EXPECT_EQ(spaces, (std::vector<int>{7, 8, 9, 11, 35}));

    // The first of the five wins.
    EXPECT_EQ(list.indexOf(" "), 6);
    ASSERT_NE(list.find(" "), nullptr);
    EXPECT_EQ(list.find(" ")->NomeColunaAPI(), "faz_num_lar_lau");
}

TEST_F(MappingRegistry, SearchIgnoresCaseAndMissesCleanly) {
    struct Case {
        MappingList** list;
        const char* key;
        const char* api;  // nullptr: not found
    };
    const Case cases[] = {
        {&ListaCamposPesagemLote, "carcaca", "in_nr_banda"},
        {&ListaCamposPesagemLote, "CaRcAcA", "in_nr_banda"},
        {&ListaCamposCarcaca, "NR_BANDA", "in_nr_banda"},
        {&ListaCamposLadoCarcaca, "DT_ABATE", "in_dt_abate"},
        {&ListaCamposLoteAbate, "e_mail", "prod_email"},
        {&ListaCamposPesagem, "ID_LOTE_ECOTRACE", nullptr},  // only in the list with the lot
        {&ListaCamposLoteAbate, "", nullptr},
        {&ListaCamposLoteAbate, "  ", nullptr},
        {&ListaCamposNotaProdutor, "SERIE ", nullptr},
    };
    for (const Case& c : cases) {
        const TDeDadosParaJSON* e = (*c.list)->find(c.key);
        if (c.api) {
            ASSERT_NE(e, nullptr) << '"' << c.key << '"';
            EXPECT_EQ(e->NomeColunaAPI(), c.api) << '"' << c.key << '"';
        } else {
            EXPECT_EQ(e, nullptr) << '"' << c.key << '"';
            EXPECT_EQ((*c.list)->indexOf(c.key), -1) << '"' << c.key << '"';
        }
    }
}

TEST(MappingList, SearchReturnsTheFirstOfRepeatedKeys) {
    MappingList list;
    TDeDadosParaJSON first("SEQUENCIA", "first", tpString);
    TDeDadosParaJSON second("sequencia", "second", tpInteger);
    list.add("SEQUENCIA", &first);
    list.add("sequencia", &second);
    EXPECT_EQ(list.find("Sequencia"), &first);
    EXPECT_EQ(list.count(), 2);
}

TEST_F(MappingRegistry, WeighingListIsTheHeadOfTheWeighingWithLot) {
    const MappingList& head = *ListaCamposPesagem;
    const MappingList& full = *ListaCamposPesagemLote;
    ASSERT_EQ(head.count(), 4);
    for (int i = 0; i < head.count(); ++i) {
        EXPECT_EQ(head.key(i), full.key(i));
        EXPECT_EQ(head.entry(i)->NomeColunaDataSet(), full.entry(i)->NomeColunaDataSet());
        EXPECT_EQ(head.entry(i)->NomeColunaAPI(), full.entry(i)->NomeColunaAPI());
        EXPECT_EQ(head.entry(i)->TipoDoCampoJSON(), full.entry(i)->TipoDoCampoJSON());
        // Each list frees its own entries, so they must not be shared.
        EXPECT_NE(head.entry(i), full.entry(i));
    }
}

TEST_F(MappingRegistry, SharedJsonValuesExistWhileBuilt) {
    EXPECT_NE(_Boolean::_TRUE(), nullptr);
    EXPECT_NE(_Boolean::_FALSE(), nullptr);
    EXPECT_NE(NULL_::instance(), nullptr);
}

TEST(MappingRegistryLifecycle, BuildTwiceKeepsTheListsAndFreeClearsEverything) {
    buildMappingRegistry();
    MappingList* lot = ListaCamposLoteAbate;
    _Boolean* trueValue = _Boolean::_TRUE();
    buildMappingRegistry();
    EXPECT_EQ(ListaCamposLoteAbate, lot);
    EXPECT_EQ(_Boolean::_TRUE(), trueValue);

    freeMappingRegistry();
    for (MappingList** list : allLists()) EXPECT_EQ(*list, nullptr);
    EXPECT_EQ(_Boolean::_TRUE(), nullptr);
    EXPECT_EQ(_Boolean::_FALSE(), nullptr);
    EXPECT_EQ(NULL_::instance(), nullptr);
    freeMappingRegistry();  // nothing built: nothing to do
}

#ifdef HAVE_LEAK_CHECK
TEST(MappingRegistryLifecycle, NothingStaysAllocatedAfterFree) {
    ASSERT_EQ(__lsan_do_recoverable_leak_check(), 0) << "leaks before the registry was built";
    for (int round = 0; round < 2; ++round) {
        buildMappingRegistry();
        freeMappingRegistry();
    }
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
}
#endif

}  // namespace
