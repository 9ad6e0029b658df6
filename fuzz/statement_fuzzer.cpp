// Any text as a statement: the server either runs it or refuses it with a
// DatabaseError. Any other exception, a crash or a sanitizer report is a
// finding. Set R213_FUZZ_SEEDS to a folder to have the module's own
// statements written there as the first corpus.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "platform/data/driver.h"
#include "server/embedded/database.h"
#include "server/embedded/driver.h"
#include "src/report/report_statements.h"

namespace {

using platform::data::DatabaseError;

const char* const kSeeds[] = {
    report::statements::Q_Empresa,
    report::statements::Q_Destino,
    report::statements::Q_InsereOP,
    report::statements::Q_InsereRegistroAbate,
    report::statements::Q_Relatorio,
    report::statements::Q_Registros,
    "select decode(null, null, 'igual', 'diferente') r from dual",
    "select sequencial_pedido from triva_ven.pedido where sequencial_pedido = decode(:p, 0, sequencial_pedido, :p) order by 1",
    "select 'x' || (peso * 2) || '|' || (peso / 4) t from triva_ven.item_pedido_lote where id_item_pedido_lote = 1",
    "select to_char(sum(peso),'FM999G999G999G990D990') p, to_char(data_faturamento, 'DD/MM/YYYY HH24:MI') d "
    "from triva_ven.item_pedido_lote, triva_ven.pedido group by data_faturamento",
    "select sigla s from triva_pec.destino_abate where id_destino_abate < 3 union select 'MI' x from dual order by 1",
    "select sequencial_item_pedido, count(1) n, sum(count(1)) over(partition by sequencial_produto) t "
    "from triva_ven.item_pedido_lote group by sequencial_produto, sequencial_item_pedido order by 1",
    "SELECT * FROM (\nselect sigla \"Sigla\", descricao \"Descrição\" from triva_pec.destino_abate\n)\n/* Clausula WHERE */\n"
    "WHERE Upper(\"Descrição\") LIKE '%UNIÃO%' \n/* Clausula ORDER BY */\nORDER BY \"Sigla\" ASC NULLS FIRST",
    "select d.sigla, count(ov.id_ordem_venda) n from triva_pec.destino_abate d left join triva_ven.ordem_venda ov "
    "on ov.id_destino_abate = d.id_destino_abate group by d.sigla having count(*) > 0 order by 1",
    "select substr('Frigorífico', 5, 3) a, length('ção') c, trim('  x ') d, round(1.2345, 2) b, trunc(sysdate) e, "
    "to_date('05/03/24', 'DD/MM/RR') f, chr(65) g, nvl(null, 1) h, coalesce(null, 2) i from dual",
    "select d.sigla from triva_pec.destino_abate d where exists (select 1 from triva_ven.ordem_venda ov "
    "where ov.id_destino_abate = d.id_destino_abate) and d.id_destino_abate not in (4, 5) "
    "and d.sigla between 'A' and 'Z' and not d.descricao is null order by 1",
    "select case when procedencia_final is null then 'sem' else 'com' end c, rank() over (order by id_lote_abate desc) r "
    "from triva_pec.registro_abate minus select 'x', 1 from dual",
    "BEGIN TRIVA.SET_NLS_PARAMETERS; TRIVA.PKG_TRIVA.SET_EMPRESA(5); DELETE FROM TRIVA.CLAUSULA_IN; COMMIT; END;",
    "update triva.clausula_in set numero = numero + 1 where chave = :k",
    "insert into triva.clausula_in (chave, numero) select 1, id_destino_abate from triva_pec.destino_abate",
};

std::unique_ptr<platform::data::DriverSession> gSession;
std::filesystem::path gFolder;

void writeSeeds(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    int n = 0;
    for (const char* seed : kSeeds) std::ofstream(folder / ("seed-" + std::to_string(++n) + ".sql"), std::ios::binary) << seed;
}

std::string randomPassword() {
    std::random_device device;
    std::string s;
    for (int i = 0; i < 16; ++i) s += char('a' + device() % 26);
    return s;
}

void removeFolder() {
    gSession.reset();
    std::error_code ignored;
    std::filesystem::remove_all(gFolder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* seeds = std::getenv("R213_FUZZ_SEEDS")) writeSeeds(seeds);
    std::string pattern = (std::filesystem::temp_directory_path() / "r213-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    gFolder = pattern;
    std::atexit(removeFolder);
    const std::string path = (gFolder / "plant.db").string();
    const std::string role = randomPassword(), user = randomPassword();
    server::embedded::createDatabase(path, {role, {{"FUZZ", user, {}}}});
    server::embedded::registerEmbeddedDriver();
    gSession = platform::data::findDriver("Ora")->connect({{"DATABASE", path}, {"USER_NAME", "FUZZ"}, {"PASSWORD", user}});
    gSession->execute("SET ROLE TRIVA_USER IDENTIFIED BY " + role, {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view sql(reinterpret_cast<const char*>(data), size);
    const platform::data::ParamValues params = {{"P", platform::data::Variant(1.0)}, {"K", platform::data::Variant("2")}};
    try {
        auto cursor = gSession->open(sql, params);
        std::vector<platform::data::Variant> row;
        for (int i = 0; i < 100 && cursor->next(row); ++i) {
        }
    } catch (const DatabaseError&) {
    }
    try {
        gSession->execute(sql, params);
    } catch (const DatabaseError&) {
    }
    return 0;
}
