// Lays out a register-table report of 1,000 and 2,000 pages and prints pages
// per second for layout alone and for layout + PDF, and the peak memory.
//
//   bench_report_layout [pages...]      (default: 1000 2000)

#include "bench/platform/reporting/plain_pdf_reference.h"
#include "platform/reporting/page_painter.h"
#include "platform/reporting/pdf_device.h"
#include "platform/reporting/report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

using namespace platform::reporting;
using platform::data::encodeDateTime;
using platform::data::Variant;

namespace {

constexpr int kRowsPerProduct = 330;  // about nine pages per product

struct Bench {
    MemoryPipeline main{{"AGRUPAMENTO", "CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "QUANTIDADE_CAIXA_TOTAL", "PESO_TOTAL",
                         "SEQUENCIAL_PEDIDO", "ESTABELECIMENTO", "TITULO_RELATORIO", "USUARIO"}};
    MemoryPipeline registers{{"TIPO_RELATORIO", "DESCRICAO_TIPO", "REVISAO_REGISTRO", "CODIGO_RASTREABILIDADE", "DATA_PRODUCAO",
                              "VOLUMES", "PESO_LIQUIDO", "HABILITADO", "NAO_HABILITADO"}};
    std::vector<std::vector<Variant>> registerRows;
    Report report;
    Label* title = nullptr;
    DataText* kind = nullptr;
    Line* separator = nullptr;
    QString oldKind;

    explicit Bench(int products) {
        static const char* kinds[] = {"Escala de Abate",  "Sangria em Trilho",     "Resumo de Abate", "Verificação de\rPH",
                                      "Produção Desossa", "Conferência Expedição", "PSO/\rPHS"};
        for (int p = 0; p < products; ++p)
            main.appendRow({Variant(p + 1), Variant(int64_t(10000 + p)), Variant("CORTE BOVINO " + std::to_string(p)),
                            Variant(int64_t(1000 + 37 * p)), Variant(12345.678 + p), Variant(int64_t(900 + p)),
                            Variant("FRIGORIFICO DEMO - SIF 0000"), Variant("ARABIA SAUDITA"), Variant("EXPEDICAO")});
        for (int r = 0; r < kRowsPerProduct; ++r)
            registerRows.push_back({Variant(r / 48 + 1), Variant(kinds[(r / 48) % 7]),
                                    Variant::date(encodeDateTime(2024, 1 + r % 12, 1 + r % 28, 0, 0, 0)),
                                    Variant("BR" + std::to_string(4000000 + r * 7919)),
                                    Variant(std::to_string(20240100 + r % 28)), Variant(std::to_string(r * 3 % 997)),
                                    Variant(std::to_string(r * 17 % 9973) + ",250"), Variant(std::to_string(r % 50)),
                                    Variant(std::to_string(r % 7))});
        build();
    }

    void build() {
        report.setPipeline(&main);
        report.setUnits(Unit::Inch);
        report.setNow(encodeDateTime(2024, 3, 5, 14, 7, 0));
        report.setFormatSettings(FormatSettings{});  // the plant's "," decimal and "." grouping
        FontSpec bold;
        bold.bold = true;

        Band& ph = report.pageHeader();
        ph.setHeightMm(24.871);
        auto& est = ph.addDataText("est", "ESTABELECIMENTO", 0.508, 3.175, 282.957, 3.979);
        est.setAlignment(Align::Centre);
        est.font().sizePt = 12;
        est.font().bold = true;
        title = &ph.addLabel("title", "", 0.508, 18.528, 282.957, 3.969);
        title->setAlignment(Align::Centre);
        ph.beforePrint = [this](Band&) {
            title->setText("RELATÓRIO DE PRÉ-EMBARQUE " + QString::fromStdString(main.fieldValue("TITULO_RELATORIO").toString()));
        };

        Group& g = report.addGroup("group", "AGRUPAMENTO");
        g.setStartsNewPage(true);
        Band& gh = g.header();
        gh.setHeightMm(29.369);
        gh.addShape("s1", 0, 0.749, 283.03, 5.292).setFillColor(Qt::lightGray);
        gh.addShape("s2", 0, 5.776, 283.03, 5.292);
        gh.addShape("s3", 0, 10.561, 283.03, 5.533);
        const double cells[] = {0, 57.515, 75.89, 114.883, 148.21, 179.855, 197.34, 216.367, 238.782, 258.603, 283.254};
        for (int i = 0; i < 10; ++i) {
            gh.addShape("h" + QString::number(i), cells[i], 15.754, cells[i + 1] - cells[i], 13.881);
            gh.addLabel("l" + QString::number(i), "Cabeçalho " + QString::number(i), cells[i] + 1, 20,
                        cells[i + 1] - cells[i] - 2, 4)
                .setAlignment(Align::Centre);
        }
        gh.addLabel("produto", "Produto: ", 1.588, 1.323, 15.344, 4.233).setFont(bold);
        gh.addDataText("cod", "CODIGO_PRODUTO", 17.772, 1.263, 17.788, 3.727).setFont(bold);
        gh.addDataText("desc", "DESCRICAO_PRODUTO", 36.788, 1.255, 231.55, 3.727).setFont(bold);
        gh.addDataText("qtd", "QUANTIDADE_CAIXA_TOTAL", 17.84, 6.305, 17.788, 3.485).setDisplayFormat(",0");
        gh.addDataText("peso", "PESO_TOTAL", 87.357, 6.305, 22.49, 3.485).setDisplayFormat("#,##0.000");
        gh.addDataText("pedido", "SEQUENCIAL_PEDIDO", 17.78, 11.325, 17.788, 3.485);
        gh.beforePrint = [this](Band&) {
            registers.setRows(registerRows);  // reopen, as the band logic does for each product
            registers.first();
        };

        g.footer().setHeightMm(1.588);
        g.footer().addLine("close", Line::Position::Top, 0, 0, 283.03, 0);

        Band& d = report.detail();
        d.setHeightMm(5.292);
        d.setGrows(true);
        SubReport& sub = d.addSubReport("sub", 0, 0, 284.3, 5.027);
        sub.report().setPipeline(&registers);
        Band& row = sub.report().detail();
        row.setHeightMm(4.233);
        struct Cell {
            const char* field;
            double x, w;
            Align align;
            const char* format;
        };
        const Cell rowCells[] = {{"DESCRICAO_TIPO", 1.058, 52.917, Align::Left, ""},
                                 {"REVISAO_REGISTRO", 59.267, 15.301, Align::Centre, "dd/mm/yyyy"},
                                 {"CODIGO_RASTREABILIDADE", 76.729, 35.922, Align::Right, ""},
                                 {"NAO_HABILITADO", 116.152, 30.351, Align::Centre, ""},
                                 {"HABILITADO", 149.732, 29.154, Align::Centre, ""},
                                 {"DATA_PRODUCAO", 181.437, 14.575, Align::Centre, ""},
                                 {"VOLUMES", 198.173, 16.611, Align::Right, ""},
                                 {"PESO_LIQUIDO", 217.223, 19.724, Align::Right, ""},
                                 {"TIPO_RELATORIO", 240.5, 15, Align::Right, ",0"}};
        for (const Cell& c : rowCells) {
            auto& t = row.addDataText(c.field, c.field, c.x, 0.508, c.w, c.x < 2 ? 6.35 : 3.175);
            t.setAlignment(c.align);
            t.setDisplayFormat(c.format);
            t.font().sizePt = 8;
            if (c.x < 2) {
                t.setWordWrap(true);
                kind = &t;
            }
        }
        const double rules[] = {0, 57.679, 75.936, 114.829, 148.409, 180.401, 197.334, 216.12, 238.919, 258.498, 282.84};
        for (double x : rules) row.addLine("v", Line::Position::Left, x, 0, 0, 4.233);
        separator = &row.addLine("sep", Line::Position::Bottom, 58.08, 0, 224.526, 0.265);
        separator->setFollowsBandWidth(true);
        auto& cover = row.addShape("cover", 283.259, 0, 34.767, 1.855);
        cover.setOutlineColor(Qt::white);
        row.beforePrint = [this](Band&) {
            const QString newKind = kind->text();
            separator->setFollowsBandWidth(false);
            if (newKind != oldKind) {
                kind->setVisible(true);
                separator->setLeft(0);
                separator->setWidth(11.1429);
            } else {
                kind->setVisible(false);
                separator->setLeft(2.2866);
                separator->setWidth(8.8496);
            }
        };
        row.afterPrint = [this](Band&) { oldKind = kind->text(); };

        Band& pf = report.pageFooter();
        pf.setHeightMm(4.498);
        pf.addLine("rule", Line::Position::Top, 0, 0, 284.3, 0);
        pf.addLabel("brand", "VELMORIA Software", 0, 0.529, 26.374, 3.26).font().sizePt = 8;
        pf.addDataText("user", "USUARIO", 109.423, 0.287, 46.038, 3.175).font().sizePt = 8;
        auto& now = pf.addSystemVariable("now", SystemVariable::Variable::DateTime, 244.74, 0.529, 22.225, 3.704);
        now.setDisplayFormat("dd/mm/yyyy hh:mm");
        now.font().sizePt = 8;
        auto& page = pf.addSystemVariable("page", SystemVariable::Variable::PageNumber, 271.257, 0.529, 11.113, 3.175);
        page.setAlignment(Align::Right);
        page.font().sizePt = 8;
    }
};

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

size_t modelBytes(const Document& doc) {
    size_t bytes = 0;
    for (const auto& p : doc.pages) {
        bytes += sizeof(Page) + p.items.capacity() * sizeof(Primitive) + p.lines.capacity() * sizeof(TextLine);
        for (const auto& l : p.lines) bytes += size_t(l.text.capacity()) * 2;
    }
    return bytes;
}

using bench::cpuSeconds;
using bench::plainPdfPagesPerSecond;
using bench::Rate;

// One size per process, so the peak memory belongs to that size alone.
int runOne(int argc, char** argv, int target) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;

    // Measure pages per product once, then size the data for the target.
    int products = 1;
    {
        Bench probe(10);
        const int perProduct = std::max(1, probe.report.generate()->pageCount() / 10);
        products = std::max(1, (target + perProduct - 1) / perProduct);
    }
    Bench bench(products);

    double c0 = cpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    auto doc = bench.report.generate();
    const double layout = seconds(t0);
    const double layoutCpu = cpuSeconds() - c0;
    const int pages = doc->pageCount();
    const long rss = peakRssKb();
    const size_t model = modelBytes(*doc);
    doc.reset();

    bench.oldKind.clear();
    c0 = cpuSeconds();
    t0 = std::chrono::steady_clock::now();
    doc = bench.report.generate();
    const QString pdf = dir.filePath(QString("bench-%1.pdf").arg(target));
    writePdf(*doc, pdf);
    const double both = seconds(t0);
    const double bothCpu = cpuSeconds() - c0;
    // R213_BENCH_KEEP=DIR keeps the PDF for a look (pdftoppm).
    if (!qEnvironmentVariableIsEmpty("R213_BENCH_KEEP"))
        QFile::copy(pdf, QDir(qEnvironmentVariable("R213_BENCH_KEEP")).filePath(QFileInfo(pdf).fileName()));
    const Rate plain = plainPdfPagesPerSecond(dir.filePath("plain.pdf"), std::min(pages, 500));

    std::printf("%8d %8d %12.0f %12.0f %12.0f %12.0f %12.0f %12.0f %16.1f %10.1f %8.1f\n", target, pages, pages / layout,
                pages / layoutCpu, pages / both, pages / bothCpu, plain.wall, plain.cpu, rss / 1024.0, model / 1048576.0,
                QFileInfo(pdf).size() / 1048576.0);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> targets;
    for (int i = 1; i < argc; ++i) targets.push_back(std::stoi(argv[i]));
    if (targets.empty()) targets = {1000, 2000};
    std::printf("%8s %8s %12s %12s %12s %12s %12s %12s %16s %10s %8s\n", "target", "pages", "layout p/s", "(cpu p/s)",
                "layout+PDF", "(cpu p/s)", "plain PDF", "(cpu p/s)", "peak RSS MB*", "model MB", "PDF MB");
    std::fflush(stdout);
    int status = 0;
    for (int target : targets) {
        const pid_t child = fork();
        if (child == 0) _exit(runOne(argc, argv, target));
        int childStatus = 0;
        waitpid(child, &childStatus, 0);
        if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0) status = 1;
    }
    std::printf(
        "p/s: pages per second of wall time; (cpu p/s) of the process's CPU time, which other load on\n"
        "the machine disturbs less. layout+PDF: a fresh layout plus writing the file. plain PDF: the\n"
        "reference drawing of a comparable page with QPainter alone. * peak RSS after layout, before PDF.\n");
    return status;
}
