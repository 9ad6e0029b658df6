#include "src/report/shipment_csv.h"

#include <QRegularExpression>
#include <QStringList>

#include "platform/reporting/format_settings.h"

namespace report {

namespace {

using platform::data::Query;
using platform::reporting::FormatSettings;

const QString kRegisterLine = QStringLiteral("Registro");
const QString kTotalLine = QStringLiteral("Total do produto");

// One cell: line breaks inside a caption read as spaces; quoted when it holds a separator or a quote.
QString cell(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"'))) {
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

// A field as the report shows it, with Brazil's separators whatever the machine's settings.
QString shown(const Query& q, const char* field, const QString& pattern = {}) {
    static const FormatSettings brazil;
    return platform::reporting::formatValue(q.fieldByName(field).value(), pattern, brazil);
}

// Production dates come from the server as text with a two-digit year
// (dd/mm/yy); a spreadsheet wants the whole year. Years 00-49 are taken as
// this century, 50-99 as the last.
QString withFullYear(const QString& date) {
    static const QRegularExpression shortDate(QStringLiteral("^(\\d\\d/\\d\\d/)(\\d\\d)$"));
    const QRegularExpressionMatch m = shortDate.match(date);
    if (!m.hasMatch()) return date;
    const int year = m.captured(2).toInt();
    return m.captured(1) + QString::number(year < 50 ? 2000 + year : 1900 + year);
}

void addLine(QString& out, const QStringList& cells) {
    QStringList escaped;
    for (const QString& c : cells) escaped << cell(c);
    out += escaped.join(QLatin1Char(';'));
    out += QLatin1String("\r\n");
}

// The product's columns at the front of every line.
QStringList productCells(const Query& product, const QString& kindOfLine) {
    return {kindOfLine, shown(product, "CODIGO_PRODUTO"), shown(product, "DESCRICAO_PRODUTO"),
            shown(product, "SEQUENCIAL_PEDIDO")};
}

void addRegisterLines(QString& out, const Query& product, Query& registers) {
    for (registers.first(); !registers.eof(); registers.next()) {
        QStringList cells = productCells(product, kRegisterLine);
        cells << shown(registers, "DESCRICAO_TIPO") << shown(registers, "REVISAO_REGISTRO", QStringLiteral("dd/mm/yyyy"))
              << shown(registers, "CODIGO_RASTREABILIDADE") << shown(registers, "NAO_HABILITADO")
              << shown(registers, "HABILITADO") << withFullYear(shown(registers, "DATA_PRODUCAO")) << shown(registers, "VOLUMES")
              << shown(registers, "PESO_LIQUIDO");
        addLine(out, cells);
    }
}

QStringList totalCells(const Query& product) {
    QStringList cells = productCells(product, kTotalLine);
    cells << QString() << QString() << QString() << QString() << QString() << QString()
          << shown(product, "QUANTIDADE_CAIXA_TOTAL", QStringLiteral("0"))
          << shown(product, "PESO_TOTAL", QStringLiteral("0.000"));
    return cells;
}

void openRegistersOf(Query& registers, const Query& product) {
    registers.close();
    registers.paramByName("SEQUENCIAL_PRODUTO").setAsFloat(product.fieldByName("sequencial_produto").asFloat());
    registers.open();
}

}  // namespace

QByteArray shipmentCsv(PreShipmentReport& report) {
    Query& products = report.Q_Relatorio;
    Query& registers = report.Q_Registros;
    QString out;
    addLine(out, {QStringLiteral("Linha"), QStringLiteral("Produto"), QStringLiteral("Descrição"),
                  QStringLiteral("Pedido"), QStringLiteral("Registros Analisados"), QStringLiteral("Revisão do Registro"),
                  QStringLiteral("No. Código de Rastreabilidade"),
                  QStringLiteral("Animais / Meias Carcaças Desclassificadas"),
                  QStringLiteral("Animais / Meias Carcaças Habilitadas"), QStringLiteral("Data de Produção"),
                  QStringLiteral("No. de Volumes"), QStringLiteral("Peso Líquido")});
    // As the report prints: the product's registers under each of its rows
    // (one per order); its totals, with the order its heading shows, close it.
    QStringList productTotal;
    double product = 0;
    for (products.first(); !products.eof(); products.next()) {
        const double agrupamento = products.fieldByName("AGRUPAMENTO").asFloat();
        if (productTotal.isEmpty() || agrupamento != product) {
            if (!productTotal.isEmpty()) addLine(out, productTotal);
            openRegistersOf(registers, products);
            productTotal = totalCells(products);
            product = agrupamento;
        }
        addRegisterLines(out, products, registers);
    }
    if (!productTotal.isEmpty()) addLine(out, productTotal);
    products.first();
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

}  // namespace report
