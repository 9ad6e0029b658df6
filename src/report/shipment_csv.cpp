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

// A number as the report writes it (Brazil's separators), or its "-" for none.
bool isNumberOrNone(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^-?(\\d{1,3}(\\.\\d{3})+|\\d+)(,\\d+)?$|^-$"));
    return number.match(text).hasMatch();
}

// What a spreadsheet would take for the start of a formula; a spreadsheet
// skips a leading tab or line break, so those count too.
bool startsAFormula(const QString& text) {
    if (text.isEmpty()) return false;
    const QChar first = text.front();
    const bool formulaMark = first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
                             first == QLatin1Char('@') || first.category() == QChar::Other_Control;
    return formulaMark && !isNumberOrNone(text);
}

// One cell. A text a spreadsheet would run as a formula gets a leading
// apostrophe and shows as the text it is; numbers, negative ones too, stay
// numbers. Line breaks, tabs and other control characters read as spaces.
// Quoted when it holds a separator or a quote.
QString cell(QString text) {
    if (startsAFormula(text)) text.prepend(QLatin1Char('\''));
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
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
              << shown(registers, "HABILITADO") << shown(registers, "DATA_PRODUCAO") << shown(registers, "VOLUMES")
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
    addLine(out, {QStringLiteral("Linha"), QStringLiteral("Produto"), QStringLiteral("Descrição"), QStringLiteral("Pedido"),
                  QStringLiteral("Registros Analisados"), QStringLiteral("Revisão do Registro"),
                  QStringLiteral("No. Código de Rastreabilidade"), QStringLiteral("Animais / Meias Carcaças Desclassificadas"),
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
