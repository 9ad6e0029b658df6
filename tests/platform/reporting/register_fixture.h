#pragma once
// A small report shaped like a register table: page header with a title set
// before print, one group per product that starts a new page, a detail band
// holding an inline sub-report of register rows, group footer and page footer.

#include "platform/reporting/report.h"

#include <map>
#include <string>
#include <vector>

namespace fixture {

using platform::data::Variant;
using namespace platform::reporting;

struct Product {
    int key;
    std::string name;
    int orders;     // detail rows of the product
    int registers;  // register rows listed under each detail row
};

struct RegisterReport {
    MemoryPipeline main{{"AGRUPAMENTO", "PRODUTO", "PEDIDO", "TITULO", "USUARIO"}};
    MemoryPipeline registers{{"TIPO", "CODIGO"}};
    std::map<int, std::vector<std::vector<Variant>>> registersOf;
    Report report;
    Label* title = nullptr;
    DataText* code = nullptr;
    int headerPrints = 0;
    int footerPrints = 0;

    static constexpr double kPageHeader = 20;
    static constexpr double kGroupHeader = 15;
    static constexpr double kRow = 4.233;
    static constexpr double kPageFooter = 5;

    // reopen: the group header's before-print reloads the register rows of the
    // current product and positions them on the first row, as the band logic does.
    explicit RegisterReport(const std::vector<Product>& products, bool reopen = true) {
        for (const auto& p : products) {
            for (int o = 1; o <= p.orders; ++o)
                main.appendRow({Variant(p.key), Variant(p.name), Variant(o), Variant("MARKET"), Variant("ANA")});
            auto& regs = registersOf[p.key];
            for (int r = 1; r <= p.registers; ++r)
                regs.push_back({Variant(r % 3 == 0 ? "PSO/PHS" : "Abate"), Variant(p.name + "-" + std::to_string(r))});
        }
        report.setPipeline(&main);
        FormatSettings plant;
        report.setFormatSettings(plant);

        Band& ph = report.pageHeader();
        ph.setHeightMm(kPageHeader);
        title = &ph.addLabel("title", "TITLE FOR ", 0, 5, 284.3, 4);
        title->setAlignment(Align::Centre);
        ph.beforePrint = [this](Band&) {
            title->setText(QStringLiteral("TITLE FOR ") + QString::fromStdString(main.fieldValue("titulo").toString()));
        };

        Group& g = report.addGroup("group", "AGRUPAMENTO");
        g.setStartsNewPage(true);
        g.header().setHeightMm(kGroupHeader);
        g.header().addLabel("productLabel", "Produto: ", 0, 1, 15, 4);
        g.header().addDataText("product", "PRODUTO", 16, 1, 60, 4);
        g.header().beforePrint = [this, reopen](Band&) {
            ++headerPrints;
            if (reopen) {
                registers.setRows(registersOf[int(main.fieldValue("agrupamento").toInt32())]);
                registers.first();
            }
        };
        g.footer().setHeightMm(2);
        g.footer().addLine("closing", Line::Position::Top, 0, 0, 283, 0);
        g.footer().addDataText("footerProduct", "PRODUTO", 200, 0, 60, 2);
        g.footer().afterPrint = [this](Band&) { ++footerPrints; };

        Band& detail = report.detail();
        detail.setHeightMm(5.292);
        detail.setGrows(true);
        SubReport& sub = detail.addSubReport("sub", 0, 0, 284.3, 5.027);
        sub.report().setPipeline(&registers);
        Band& row = sub.report().detail();
        row.setHeightMm(kRow);
        row.addLine("left", Line::Position::Left, 0, 0, 0, kRow);
        auto& kind = row.addDataText("kind", "TIPO", 1, 0.5, 50, 6.35);
        kind.setWordWrap(true);
        code = &row.addDataText("code", "codigo", 60, 0.5, 40, 3.2);
        code->font().sizePt = 8;
        row.addLine("separator", Line::Position::Bottom, 58.08, 0, 224.526, 0.265).setFollowsBandWidth(true);

        Band& pf = report.pageFooter();
        pf.setHeightMm(kPageFooter);
        pf.addLine("rule", Line::Position::Top, 0, 0, 284.3, 0);
        pf.addSystemVariable("page", SystemVariable::Variable::PageNumber, 271, 0.5, 11, 3.2).setAlignment(Align::Right);
        pf.addDataText("user", "USUARIO", 100, 0.5, 40, 3.2);
        if (!reopen) {
            // Without a reopen every product lists the same rows: load them once.
            std::vector<std::vector<Variant>> all;
            for (auto& [k, rows] : registersOf) all.insert(all.end(), rows.begin(), rows.end());
            registers.setRows(all);
        }
    }

    // Printable body of a page between the headers and the footer, in rows.
    static int rowsPerPage(const PageSetup& s) {
        const double body = s.paperHeightMm - s.marginTopMm - s.marginBottomMm - kPageHeader - kGroupHeader - kPageFooter;
        return int(body / kRow);
    }
};

}  // namespace fixture
