#include "pre_shipment_report.h"

#include "src/report/report_statements.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace report {

using namespace platform::reporting;
using platform::data::Query;

std::string codeText(double value) {
    if (std::trunc(value) == value && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

std::string shipmentFileName(const Shipment& shipment, const char* extension) {
    const double destination = shipment.destination.toDouble();
    const std::string shown = destination < 0 ? "(" + codeText(destination) + ")" : codeText(destination);
    const platform::data::DateParts day = platform::data::decodeDateTime(shipment.date);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", day.year, day.month, day.day);
    return "R213-" + codeText(shipment.company.toDouble()) + "-" + date + "-" + shown + "." + extension;
}

void prepare(Query& query, platform::data::Connection& connection, const char* name, const char* text) {
    query.setName(name);
    query.setConnection(&connection);
    query.setSql(text);
}

const QString PreShipmentReport::kTitle = QStringLiteral("RELATÓRIO DE PRÉ-EMBARQUE DE CARNE FRESCA EXPORTADAS PARA ");

namespace {

FontSpec arial(float size, bool bold = false) {
    FontSpec f;
    f.family = QStringLiteral("Arial");
    f.sizePt = size;
    f.bold = bold;
    return f;
}

template <class T>
T& styled(T& e, FontSpec font, Align align) {
    e.setFont(font);
    e.setAlignment(align);
    e.setTransparent(true);
    return e;
}

// The column headings' labels are narrower than the cells behind them and
// than some of their own words: a heading reads whole as long as it fits its cell.
void spreadHeadingsOverTheirCells(Band& groupHeader) {
    constexpr double kHeadingRowTop = 15.7;
    std::vector<const Shape*> cells;
    for (const auto& e : groupHeader.elements())
        if (e->kind() == Element::Kind::Shape && e->topMm() > kHeadingRowTop) cells.push_back(static_cast<Shape*>(e.get()));
    for (const auto& e : groupHeader.elements()) {
        if (e->kind() != Element::Kind::Label || e->topMm() < kHeadingRowTop) continue;
        const double centre = e->leftMm() + e->widthMm() / 2;
        for (const Shape* cell : cells)
            if (cell->leftMm() <= centre && centre < cell->leftMm() + cell->widthMm()) {
                static_cast<Label&>(*e).setOverflowBoundsMm(cell->leftMm(), cell->widthMm());
                break;
            }
    }
}

}  // namespace

PreShipmentReport::PreShipmentReport(platform::data::Connection& connection) {
    prepare(Q_InsereOP, connection, "Q_InsereOP", statements::Q_InsereOP);
    prepare(Q_InsereRegistroAbate, connection, "Q_InsereRegistroAbate", statements::Q_InsereRegistroAbate);
    prepare(Q_Relatorio, connection, "Q_Relatorio", statements::Q_Relatorio);
    prepare(Q_Registros, connection, "Q_Registros", statements::Q_Registros);
    buildLayout();
}

void PreShipmentReport::bind(Query& query, const Shipment& s) {
    // In this order, so that a missing company or destination fails here.
    query.paramByName("codigo_empresa").setAsFloat(s.company.toDouble());
    query.paramByName("data").setAsDate(s.date);
    query.paramByName("id_destino_abate").setAsFloat(s.destination.toDouble());
    query.paramByName("sequencial_pedido").setAsFloat(s.order);
}

void PreShipmentReport::run(const Shipment& shipment) {
    oldTipo.clear();
    bind(Q_InsereOP, shipment);
    Q_InsereOP.execSQL();
    Q_InsereRegistroAbate.execSQL();
    Q_Relatorio.close();
    bind(Q_Relatorio, shipment);
    Q_Relatorio.open();
    useSessionNumberCharacters();
    ppRelatorio.pageSetup().fileName = QString::fromStdString(shipmentFileName(shipment, "pdf"));
}

void PreShipmentReport::useSessionNumberCharacters() {
    // The register rows come formatted by the server; the totals and counts
    // the report formats itself must read the same way on the same page.
    Query q(Q_Relatorio.connection());
    q.setSql("SELECT TO_CHAR(1234.5, 'FM999G990D990') FROM DUAL");
    q.open();
    const QString sample = QString::fromStdString(q.field(0).asString());  // "1.234,500" under ",."
    if (sample.size() != 9) throw std::runtime_error("Formato de número inesperado do servidor: " + sample.toStdString());
    FormatSettings settings = ppRelatorio.formatSettings();
    settings.thousandSeparator = sample.at(1);
    settings.decimalSeparator = sample.at(5);
    ppRelatorio.setFormatSettings(settings);
}

void PreShipmentReport::ppHeaderBand1BeforePrint(Band&) {
    const QString destination =
        BDE_Relatorio.eof() ? QString() : QString::fromStdString(BDE_Relatorio.fieldValue("TITULO_RELATORIO").toString());
    ppLabel7->setText(kTitle + destination);
}

void PreShipmentReport::ppGroupHeaderBand1BeforePrint(Band&) {
    if (registersServeReprint()) return;
    Q_Registros.close();
    Q_Registros.paramByName("SEQUENCIAL_PRODUTO").setAsFloat(Q_Relatorio.fieldByName("sequencial_produto").asFloat());
    Q_Registros.open();
}

bool PreShipmentReport::registersServeReprint() {
    // On a further page of the same product the rows already read serve: the
    // register pipeline keeps them, and reopening would only fetch them again.
    return ppRelatorio.reprintingHeaders() && Q_Registros.active() &&
           Q_Registros.paramByName("SEQUENCIAL_PRODUTO").asFloat() == Q_Relatorio.fieldByName("sequencial_produto").asFloat();
}

void PreShipmentReport::ppDetailBand2BeforePrint(Band&) {
    newTipo = ppDBText14->text();
    if (newTipo != oldTipo) {
        // A new kind: its caption shows and the separator crosses the whole row.
        ppDBText14->setVisible(true);
        ppLine2->setLeft(0);
        ppLine2->setFollowsBandWidth(false);
        ppLine2->setWidth(11.1429);
    } else {
        // The kind goes on: one cell over its rows, the separator starts right of it.
        ppDBText14->setVisible(false);
        ppLine2->setFollowsBandWidth(false);
        ppLine2->setLeft(2.2866);
        ppLine2->setWidth(8.8496);
    }
}

void PreShipmentReport::ppDetailBand2AfterPrint(Band&) { oldTipo = ppDBText14->text(); }

void PreShipmentReport::buildLayout() {
    Report& r = ppRelatorio;
    r.setPipeline(&BDE_Relatorio);
    r.setUnits(Unit::Inch);
    r.setDeviceType(QStringLiteral("Screen"));
    PageSetup& page = r.pageSetup();
    page.paperWidthMm = 297;
    page.paperHeightMm = 210;
    page.marginLeftMm = page.marginTopMm = page.marginRightMm = page.marginBottomMm = 6.35;
    page.documentName = QStringLiteral("Report");

    // Page header.
    Band& header = r.pageHeader();
    header.setHeightMm(24.871);
    styled(header.addDataText("ppDBText1", "ESTABELECIMENTO", 0.508, 3.175, 282.957, 3.979), arial(12, true), Align::Centre);
    styled(header.addDataText("ppDBText2", "LOCALIZACAO", 0.508, 7.960, 282.957, 3.969), arial(10), Align::Centre);
    styled(header.addDataText("ppDBText3", "SIF", 0.508, 12.481, 282.957, 3.969), arial(10), Align::Centre);
    ppLabel7 = &styled(header.addLabel("ppLabel7", kTitle, 0.508, 18.528, 282.957, 3.969), arial(10), Align::Centre);
    header.beforePrint = [this](Band& b) { ppHeaderBand1BeforePrint(b); };

    // Group header: one product.
    Group& group = r.addGroup("ppGroup1", "AGRUPAMENTO");
    group.setStartsNewPage(true);
    group.setReprintsHeader(true);
    Band& gh = group.header();
    gh.setHeightMm(29.369);
    struct Box {
        const char* name;
        double x, y, w, h;
    };
    for (const Box& b : {Box{"ppShape26", 0, 0.749, 283.030, 5.292}, Box{"ppShape1", 0, 5.776, 283.030, 5.292},
                         Box{"ppShape2", 0, 10.561, 283.030, 5.533}, Box{"ppShape4", 0, 15.754, 58.012, 13.881},
                         Box{"ppShape11", 57.515, 15.777, 18.718, 13.881}, Box{"ppShape5", 75.890, 15.754, 39.158, 13.881},
                         Box{"ppShape3", 114.883, 15.830, 33.834, 13.881}, Box{"ppShape12", 148.210, 15.807, 32.382, 13.881},
                         Box{"ppShape6", 179.855, 15.754, 17.992, 13.881}, Box{"ppShape7", 197.340, 15.754, 19.292, 13.881},
                         Box{"ppShape8", 216.367, 15.754, 22.871, 13.881}, Box{"ppShape9", 238.782, 15.754, 20.086, 13.881},
                         Box{"ppShape10", 258.603, 15.754, 24.651, 13.881}}) {
        Shape& s = gh.addShape(b.name, b.x, b.y, b.w, b.h);
        s.setOutlineColor(Qt::black);
        s.setFillColor(QLatin1String(b.name) == QLatin1String("ppShape26") ? QColor(192, 192, 192) : QColor(Qt::white));
    }
    struct Text {
        const char* name;
        const char* content;  // label text, or field name for data texts
        bool field;
        double x, y, w, h;
        bool bold;
        Align align;
        const char* format;
    };
    for (const Text& t : {
             Text{"ppLabel1", "Produto: ", false, 1.588, 1.323, 15.344, 4.233, true, Align::Right, nullptr},
             Text{"ppDBText5", "CODIGO_PRODUTO", true, 17.772, 1.263, 17.788, 3.727, true, Align::Left, nullptr},
             Text{"ppDBText6", "DESCRICAO_PRODUTO", true, 36.788, 1.255, 231.550, 3.727, true, Align::Left, nullptr},
             Text{"ppLabel3", "Volume: ", false, 1.323, 6.305, 15.344, 3.485, false, Align::Right, nullptr},
             Text{"ppDBText7", "QUANTIDADE_CAIXA_TOTAL", true, 17.840, 6.305, 17.788, 3.485, false, Align::Left, ",0"},
             Text{"ppLabel8", "Peso:", false, 77.334, 6.305, 8.995, 3.485, false, Align::Left, nullptr},
             Text{"ppDBText10", "PESO_TOTAL", true, 87.357, 6.305, 22.490, 3.485, false, Align::Left, "#,##0.000"},
             Text{"ppLabel5", "Pedido:", false, 1.323, 11.309, 15.344, 3.485, false, Align::Right, nullptr},
             Text{"ppDBText8", "SEQUENCIAL_PEDIDO", true, 17.780, 11.325, 17.788, 3.485, false, Align::Left, nullptr},
             Text{"ppLabel9", "Registros Analisados", false, 13.169, 20.728, 32.978, 4.022, false, Align::Centre, nullptr},
             Text{"ppLabel17", "Revisão do", false, 58.770, 18.265, 16.669, 3.969, false, Align::Centre, nullptr},
             Text{"ppLabel24", "Registro", false, 58.770, 22.498, 16.669, 4.022, false, Align::Centre, nullptr},
             Text{"ppLabel10", "No. Código de", false, 79.330, 18.484, 31.221, 3.969, false, Align::Centre, nullptr},
             Text{"ppLabel11", "Rastreabilidade", false, 79.330, 22.717, 31.221, 3.969, false, Align::Centre, nullptr},
             Text{"ppLabel6", "Animais / Meias", false, 118.322, 16.624, 25.897, 3.969, false, Align::Centre, nullptr},
             Text{"ppLabel23", "Carcaças", false, 118.322, 21.099, 25.897, 3.969, false, Align::Centre, nullptr},
             Text{"ppLabel27", "Desclassificadas", false, 118.451, 25.129, 25.897, 3.969, false, Align::Centre, nullptr},
             Text{"ppLabel25", "Animais / Meias", false, 151.107, 16.783, 25.897, 3.969, false, Align::Centre, nullptr},
             Text{"ppLabel26", "Carcaças", false, 151.107, 21.016, 25.897, 3.969, false, Align::Centre, nullptr},
             Text{"ppLabel28", "Habilitadas", false, 151.371, 25.272, 25.897, 3.969, false, Align::Centre, nullptr},
             Text{"ppLabel12", "Data de", false, 181.110, 18.484, 15.459, 3.969, false, Align::Centre, nullptr},
             Text{"ppLabel13", "Produção", false, 181.110, 22.959, 15.459, 4.022, false, Align::Centre, nullptr},
             Text{"ppLabel14", "No. de", false, 198.111, 18.726, 17.727, 3.969, false, Align::Centre, nullptr},
             Text{"ppLabel15", "Volumes", false, 198.111, 22.959, 17.727, 4.022, false, Align::Centre, nullptr},
             Text{"ppLabel16", "Peso Líquido", false, 217.864, 20.660, 20.147, 3.969, false, Align::Centre, nullptr},
             Text{"ppLabel18", "Resultado", false, 240.037, 18.484, 17.795, 3.969, false, Align::Centre, nullptr},
             Text{"ppLabel19", "Conferência", false, 240.037, 22.959, 17.795, 4.022, false, Align::Centre, nullptr},
             Text{"ppLabel20", "Rubrica Resp.", false, 259.132, 18.726, 24.342, 3.969, false, Align::Centre, nullptr},
             Text{"ppLabel21", "Revisão", false, 259.132, 22.959, 24.342, 4.022, false, Align::Centre, nullptr},
         }) {
        const QString content = QString::fromUtf8(t.content);
        if (t.field) {
            DataText& d = styled(gh.addDataText(t.name, content, t.x, t.y, t.w, t.h), arial(10, t.bold), t.align);
            if (t.format) d.setDisplayFormat(QString::fromLatin1(t.format));
        } else {
            styled(gh.addLabel(t.name, content, t.x, t.y, t.w, t.h), arial(10, t.bold), t.align);
        }
    }
    spreadHeadingsOverTheirCells(gh);
    gh.beforePrint = [this](Band& b) { ppGroupHeaderBand1BeforePrint(b); };

    // Detail: the product's register table, once per row of the main query.
    Band& detail = r.detail();
    detail.setHeightMm(5.292);
    detail.setGrows(true);
    SubReport& sub = detail.addSubReport("ppSubReport1", 0, 0, 284.3, 5.027);
    ChildReport& child = sub.report();
    child.setPipeline(&BDE_Registros);
    Band& row = child.detail();
    row.setHeightMm(4.233);
    row.setGrows(false);
    struct Cell {
        const char* name;
        const char* field;
        double x, y, w, h;
        Align align;
        const char* format;
    };
    for (const Cell& c : {
             Cell{"ppDBText14", "DESCRICAO_TIPO", 1.058, 0.507, 52.917, 6.350, Align::Left, nullptr},
             Cell{"ppDBText15", "REVISAO_REGISTRO", 59.267, 0.508, 15.301, 3.175, Align::Centre, "dd/mm/yyyy"},
             Cell{"ppDBText9", "CODIGO_RASTREABILIDADE", 76.729, 0.508, 35.922, 3.440, Align::Right, nullptr},
             Cell{"ppDBText16", "NAO_HABILITADO", 116.152, 0.508, 30.351, 3.175, Align::Centre, nullptr},
             Cell{"ppDBText17", "HABILITADO", 149.732, 0.508, 29.154, 3.175, Align::Centre, nullptr},
             Cell{"ppDBText11", "DATA_PRODUCAO", 181.437, 0.508, 14.575, 3.175, Align::Centre, nullptr},
             Cell{"ppDBText12", "VOLUMES", 198.173, 0.508, 16.611, 3.175, Align::Right, nullptr},
             Cell{"ppDBText13", "PESO_LIQUIDO", 217.223, 0.508, 19.724, 3.175, Align::Right, nullptr},
         }) {
        DataText& d = styled(row.addDataText(c.name, c.field, c.x, c.y, c.w, c.h), arial(8), c.align);
        d.setPipeline(&BDE_Registros);
        if (c.format) d.setDisplayFormat(QString::fromLatin1(c.format));
    }
    ppDBText14 = static_cast<DataText*>(row.find("ppDBText14"));
    ppDBText14->setWordWrap(true);
    // A two-line caption's second line stands in the next row's type cell
    // only where that row hides its caption (the kind goes on); above a row
    // that prints its own, the two overprinted and neither could be read.
    ppDBText14->setRunsIntoNextRow(true);
    struct Rule {
        const char* name;
        double x;
    };
    for (const Rule& v : {Rule{"ppLine4", 0}, Rule{"ppLine12", 57.679}, Rule{"ppLine3", 75.936}, Rule{"ppLine11", 114.829},
                          Rule{"ppLine13", 148.409}, Rule{"ppLine5", 180.401}, Rule{"ppLine6", 197.334}, Rule{"ppLine7", 216.120},
                          Rule{"ppLine8", 238.919}, Rule{"ppLine9", 258.498}, Rule{"ppLine10", 282.840}}) {
        row.addLine(v.name, Line::Position::Left, v.x, 0, 0.265, 4.233).setWeightPt(0.75);
    }
    ppLine2 = &row.addLine("ppLine2", Line::Position::Bottom, 58.080, 0, 224.526, 0.265);
    ppLine2->setWeightPt(0.75);
    ppLine2->setFollowsBandWidth(true);
    Shape& cover = row.addShape("ppShape13", 283.259, 0, 34.767, 1.855);
    cover.setOutlineColor(Qt::white);
    cover.setFillColor(Qt::white);
    row.beforePrint = [this](Band& b) { ppDetailBand2BeforePrint(b); };
    row.afterPrint = [this](Band& b) { ppDetailBand2AfterPrint(b); };

    // Group footer: closes the product's table.
    Band& gf = group.footer();
    gf.setHeightMm(1.588);
    gf.addLine("ppLine14", Line::Position::Top, 0, 0, 283.030, 0.265).setWeightPt(0.75);

    // Page footer.
    Band& footer = r.pageFooter();
    footer.setHeightMm(4.498);
    Line& rule = footer.addLine("ppLine1", Line::Position::Top, 0, 0, 284.300, 0.265);
    rule.setWeightPt(0.75);
    styled(footer.addLabel("ppLabel2", QStringLiteral("VELMORIA Software"), 0, 0.529, 26.374, 3.260), arial(8), Align::Left);
    styled(footer.addLabel("ppLabel4", QStringLiteral("Usuário:"), 98.046, 0.529, 10.583, 3.175), arial(8), Align::Right);
    styled(footer.addDataText("ppDBText4", "USUARIO", 109.423, 0.287, 46.038, 3.175), arial(8), Align::Left);
    styled(footer.addLabel("ppLabel22", QStringLiteral("Emissão:"), 231.781, 0.287, 11.642, 3.175), arial(8), Align::Left);
    auto& when =
        styled(footer.addSystemVariable("ppSystemVariable2", SystemVariable::Variable::DateTime, 244.740, 0.529, 22.225, 3.704),
               arial(8), Align::Left);
    when.setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:mm"));
    // From page 100 on, "Page N" is wider than its box; it must still read whole.
    styled(footer.addSystemVariable("ppSystemVariable3", SystemVariable::Variable::PageNumber, 271.257, 0.529, 11.113, 3.175),
           arial(8), Align::Right)
        .setClipsToBox(false);

    // A cut number reads as another number: the fields that hold one (or a
    // text the server formatted from numbers) print whole or not at all.
    for (const char* name :
         {"ppDBText5", "ppDBText7", "ppDBText10", "ppDBText8", "ppDBText16", "ppDBText17", "ppDBText12", "ppDBText13"})
        static_cast<TextElement*>(r.findElement(QLatin1String(name)))->setHoldsFigure(true);
    // The inspector reads the traceability code against the carcass label: up
    // to its column's 40 characters it prints whole, in a smaller size if it must.
    static_cast<TextElement*>(r.findElement(QStringLiteral("ppDBText9")))->setPrintsWhole(true);
}

}  // namespace report
