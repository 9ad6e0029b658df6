// Shows the three search dialogs on a small generated product table and
// saves a picture of each into the folder given, for a look by eye.
//
//   search_dialogs_look OUTPUT_FOLDER
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "platform/config/settings.h"
#include "platform/ui/data_grid.h"
#include "server/embedded/database.h"
#include "server/embedded/driver.h"
#include "src/search/pesquisa_global.h"
#include "src/search/pesquisa_global_kv.h"
#include "src/session/global_library.h"

namespace {

namespace fs = std::filesystem;
using platform::data::Variant;

std::string randomText(size_t n) {
    static const char chars[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device device;
    std::string s;
    for (size_t i = 0; i < n; ++i) s += chars[device() % (sizeof chars - 1)];
    return s;
}

void snapshot(QDialog* dialog, const fs::path& file, std::function<void()> before) {
    QTimer::singleShot(0, dialog, [=] {
        QTimer::singleShot(0, dialog, [=] {
            if (!dialog->isVisible()) return;
            before();
            QCoreApplication::processEvents();
            dialog->grab().save(QString::fromStdString(file.string()));
            dialog->reject();
        });
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    QApplication app(argc, argv);
    const fs::path out = argv[1];
    fs::create_directories(out);
    std::string pattern = (fs::temp_directory_path() / "r213-look-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const fs::path dir = pattern;
    const std::string file = (dir / "look.db").string(), password = randomText(12), role = randomText(20);
    server::embedded::createDatabase(file, {role, {{"LOOK", password, {}}}});
    {
        server::embedded::DatabaseWriter writer(file);
        auto produto = writer.prepare("triva_ven.produto", {"sequencial_produto", "codigo_produto", "descricao", "unidade"});
        const char* cuts[] = {"CONTRA FILÉ", "ALCATRA", "PICANHA", "MAMINHA", "FRALDINHA", "COXÃO MOLE", "ACÉM", "CUPIM"};
        for (int i = 1; i <= 40; ++i)
            produto.row({Variant(int64_t{i}), Variant(int64_t{100 + i}),
                         Variant(std::string(cuts[i % 8]) + " " + std::to_string(i)), Variant(i % 3 ? "KG" : "CX")});
        writer.commit();
    }
    platform::config::Settings settings;
    settings.set("database.role", "TRIVA_USER");
    settings.set("database.role_password", role);
    settings.save((dir / "r213.ini").string());
    setenv("R213_SETTINGS", (dir / "r213.ini").c_str(), 1);
    server::embedded::registerEmbeddedDriver();
    {
        session::ScopedGlobalLibrary library;
        auto& p = library.DBXConnection.params();
        p.setValue("Database", file);
        p.setValue("User_Name", "LOOK");
        p.setValue("Password", password);

        search::TF_PesquisaGlobal_kv lookup(nullptr);
        lookup.qryPesquisa.setConnection(&library.DBXConnection);
        snapshot(&lookup, out / "lookup_all_rows.png", [&] {
            lookup.Word_Search->setText("MAMINHA");
            lookup.grid()->clickTitle(0);
            lookup.grid()->setCurrentRow(1);
        });
        lookup.Open("select p.codigo_produto \"Código\", p.descricao \"Descrição\", p.unidade \"Unidade\", "
                    "p.sequencial_produto \"Sequência\" from triva_ven.produto p",
                    1, 2, 3, search::pgStyle::pgWordSearch, -1, "");
        snapshot(&lookup, out / "lookup_paged.png", [&] {
            lookup.Word_Search->setText("a");
            lookup.Localizar1->trigger();
            lookup.grid()->clickTitle(1);
            lookup.grid()->clickTitle(0, Qt::ShiftModifier);
        });
        lookup.Open("select p.codigo_produto \"Código\", p.descricao \"Descrição\" from triva_ven.produto p", 1, 2, 3,
                    search::pgStyle::pgWordSearch, 10, "");

        search::TF_PesquisaGlobal7 single(nullptr);
        snapshot(&single, out / "single_choice.png", [&] {
            single.Word_Search->setText("CUPIM");
            single.DBGrid1TitleClick(2);
        });
        single.Open("select p.rowid \"ROWID\", p.codigo_produto \"Código\", p.descricao \"Descrição\" "
                    "from triva_ven.produto p",
                    2, 3, 3, search::pgStyle::pgWordSearch, "");

        search::TF_PesquisaGlobal7Report report(nullptr);
        report.parametrosPesquisa.Sql =
            "select 0 SEL, p.codigo_produto codigo, p.descricao, p.unidade, "
            "decode(p.unidade, 'KG', 1, 0) ativo from triva_ven.produto p order by 2";
        report.parametrosPesquisa.utilizaMultiplasSelecao = true;
        snapshot(&report, out / "report_multi.png", [&] {
            report.chkInativos->setChecked(true);
            auto* model = report.grid()->model();
            for (int row : {0, 2, 3}) model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
            report.grid()->setCurrentRow(4);
        });
        report.Open();
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}
