// Writes the plant's real server refuses are refused here too, with its code
// and words; the writes it takes are stored as it stores them.
#include <gtest/gtest.h>

#include <string>

#include "platform/data/driver.h"
#include "tests/support/plant_suite.h"

using namespace testsupport;
using platform::data::DatabaseError;
using platform::data::ParamValues;
using platform::data::Variant;

namespace {

// One statement and its expected outcome. The refusal decides which: with text, the write must
// fail with a message that starts so; empty, it must succeed, and readBack can then check the
// stored value.
struct Write {
    const char* what;
    std::string sql;
    ParamValues params;
    // The start of the refusal; empty when the server takes the write.
    std::string refusal;
    // For a write taken: a query of what was stored, and its one value.
    std::string readBack = {};
    // The defaults let a refused case end after its refusal text.
    Variant stored = {};
};

// The two accented letters take two bytes each in UTF-8, so a check that counted bytes would
// wrongly refuse this text in a column of 60 characters.
const std::string k60 = std::string(58, 'a') + "çã";  // 60 characters, 62 bytes

// The value goes into the statement as SQL, so text must bring its own quotes. Inserts that are
// taken stay in the table, so each case needs a company code of its own.
std::string empresa(const std::string& column, const std::string& value, int code = 7) {
    return "insert into triva_fis.empresa (codigo_empresa, " + column + ") values (" + std::to_string(code) + ", " + value + ")";
}
// Takes any SQL expression: a number, quoted text or a bind such as :peso. Each case writes to the
// same row, so a taken one replaces the value of the one before.
std::string peso(const std::string& value) {
    return "update triva_pcp.lote_entrada set peso = " + value + " where id_lote_entrada = 501";
}
const std::string kPeso = "select peso from triva_pcp.lote_entrada where id_lote_entrada = 501";
std::string sif(const std::string& value) { return "update triva_fis.empresa set sif = " + value + " where codigo_empresa = 12"; }
const std::string kSif = "select sif from triva_fis.empresa where codigo_empresa = 12";
// The expression may name the column itself, as the date arithmetic cases do; their result then
// depends on what the earlier cases stored.
std::string faturamento(const std::string& value) {
    return "update triva_ven.pedido set data_faturamento = " + value + " where sequencial_pedido = 10";
}
const std::string kFaturamento = "select data_faturamento from triva_ven.pedido where sequencial_pedido = 10";

}  // namespace

TEST(ColumnRules, WritesAreHeldToTheColumnsAsTheRealServerHoldsThem) {
    // The full text goes on with the column and both lengths, counted in characters: "mato grosso"
    // is 11 with its blank, against a maximum of 2. A number is measured by its text, so 100
    // counts as 3.
    const std::string tooLarge = "ORA-12899: value too large for column ";
    // Rounding comes before the range check. In NUMBER(12,3), 999999999.9994 rounds down to
    // 999999999.999 and fits, while 999999999.9995 rounds up to 1000000000, ten integer digits,
    // and is refused.
    const std::string tooManyDigits = "ORA-01438: value larger than specified precision allowed for this column";
    // The order of the cases matters, since they share one session and its data. Moving the keys
    // up by one is undone by the next case. Adding a day passes the end of the range only because
    // 31/12/9999 was stored just before, and the refused write leaves that date in place.
    // Subtracting 6000000 days falls outside from any start, as the whole range spans about 5.37
    // million.
    const Write writes[] = {
        // VARCHAR2(n CHAR): characters, accents included.
        {"VARCHAR2 at its size",
         empresa("cnpj", "'11222333000181'"),
         {},
         "",
         "select cnpj from triva_fis.empresa where codigo_empresa = 7",
         Variant("11222333000181")},
        {"VARCHAR2 one past its size",
         empresa("cnpj", "'11.222.333/0001-81'"),
         {},
         tooLarge + "\"TRIVA_FIS\".\"EMPRESA\".\"CNPJ\" (actual: 18, maximum: 14)"},
        {"VARCHAR2 counts characters, not bytes",
         empresa("razao_social", "'" + k60 + "'", 8),
         {},
         "",
         "select length(razao_social) from triva_fis.empresa where codigo_empresa = 8",
         Variant(int64_t(60))},
        {"VARCHAR2 one character past",
         empresa("razao_social", "'" + k60 + "x'", 9),
         {},
         tooLarge + "\"TRIVA_FIS\".\"EMPRESA\".\"RAZAO_SOCIAL\" (actual: 61, maximum: 60)"},
        {"VARCHAR2 bound",
         "update triva_fis.empresa set uf = :uf where codigo_empresa = 5",
         {{"UF", Variant("mato grosso")}},
         tooLarge + "\"TRIVA_FIS\".\"EMPRESA\".\"UF\" (actual: 11, maximum: 2)"},
        {"a number written to VARCHAR2 as its text",
         "update triva_fis.empresa set uf = 100 where codigo_empresa = 5",
         {},
         tooLarge + "\"TRIVA_FIS\".\"EMPRESA\".\"UF\" (actual: 3, maximum: 2)"},
        {"VARCHAR2 from a query",
         "insert into triva_fis.empresa (codigo_empresa, uf) select codigo_empresa + 100, cidade from triva_fis.empresa",
         {},
         tooLarge + "\"TRIVA_FIS\".\"EMPRESA\".\"UF\" (actual: 7, maximum: 2)"},

        // NUMBER(12,3): three decimals, nine integer digits.
        {"NUMBER(p,s) at its largest", peso("999999999.999"), {}, "", kPeso, Variant(999999999.999)},
        {"NUMBER(p,s) rounded down to its largest", peso("999999999.9994"), {}, "", kPeso, Variant(999999999.999)},
        {"NUMBER(p,s) rounded up past its largest", peso("999999999.9995"), {}, tooManyDigits},
        {"NUMBER(p,s) one integer digit too many", peso("1000000000"), {}, tooManyDigits},
        {"NUMBER(p,s) at its smallest", peso("-999999999.999"), {}, "", kPeso, Variant(-999999999.999)},
        {"NUMBER(p,s) below its smallest", peso("-1000000000"), {}, tooManyDigits},
        {"NUMBER(p,s) rounds half away from zero on the decimal value", peso("1.0005"), {}, "", kPeso, Variant(1.001)},
        {"NUMBER(p,s) rounds a negative half away from zero", peso("-2.0005"), {}, "", kPeso, Variant(-2.001)},
        {"NUMBER(p,s) bound", peso(":peso"), {{"PESO", Variant(1e9)}}, tooManyDigits},
        {"NUMBER(p,s) from text that is no number", peso("'1x'"), {}, "ORA-01722"},

        // NUMBER(6): whole numbers of six digits.
        {"NUMBER(p) at its largest", sif("999999"), {}, "", kSif, Variant(int64_t(999999))},
        {"NUMBER(p) rounded to its largest", sif("999999.4"), {}, "", kSif, Variant(int64_t(999999))},
        {"NUMBER(p) rounded past its largest", sif("999999.5"), {}, tooManyDigits},
        {"NUMBER(p) one digit too many", sif("1000000"), {}, tooManyDigits},
        {"NUMBER(p) bound", sif(":c"), {{"C", Variant(int64_t(-1000000))}}, tooManyDigits},
        {"NUMBER(p) rounds half away from zero", sif("-12.5"), {}, "", kSif, Variant(int64_t(-13))},

        // Primary keys: NOT NULL and unique, the constraint named.
        {"a key left out",
         "insert into triva_fis.empresa (razao_social) values ('Gama')",
         {},
         "ORA-01400: cannot insert NULL into (\"TRIVA_FIS\".\"EMPRESA\".\"CODIGO_EMPRESA\")"},
        {"a null key",
         "insert into triva_pec.destino_abate (id_destino_abate, sigla) values (:id, 'X')",
         {{"ID", Variant::null()}},
         "ORA-01400: cannot insert NULL into (\"TRIVA_PEC\".\"DESTINO_ABATE\".\"ID_DESTINO_ABATE\")"},
        {"a key updated to null",
         "update triva_pec.destino_abate set id_destino_abate = null where id_destino_abate = 3",
         {},
         "ORA-01407: cannot update (\"TRIVA_PEC\".\"DESTINO_ABATE\".\"ID_DESTINO_ABATE\") to NULL"},
        {"a duplicate key",
         "insert into triva_pec.destino_abate (id_destino_abate, sigla) values (3, 'X')",
         {},
         "ORA-00001: unique constraint (TRIVA_PEC.PK_DESTINO_ABATE) violated"},
        {"a key updated to another row's",
         "update triva_ven.pedido set sequencial_pedido = 11 where sequencial_pedido = 10",
         {},
         "ORA-00001: unique constraint (TRIVA_VEN.PK_PEDIDO) violated"},
        // Keys are checked once the statement has written every row, not row by row.
        {"keys moved up by one over consecutive keys",
         "update triva_pec.destino_abate set id_destino_abate = id_destino_abate + 1",
         {},
         "",
         "select sigla from triva_pec.destino_abate where id_destino_abate = 4",
         Variant("CN")},
        {"and down again",
         "update triva_pec.destino_abate set id_destino_abate = id_destino_abate - 1",
         {},
         "",
         "select sigla from triva_pec.destino_abate where id_destino_abate = 3",
         Variant("CN")},
        {"keys that still collide once every row is written",
         "update triva_pec.destino_abate set id_destino_abate = 3 where id_destino_abate < 3",
         {},
         "ORA-00001: unique constraint (TRIVA_PEC.PK_DESTINO_ABATE) violated"},

        // DATE: text converts in the session's format, or is refused as the conversion refuses it.
        {"DATE from text in the session's format", faturamento("'29/02/24'"), {}, "", kFaturamento, day(2024, 2, 29)},
        {"DATE one day past its month", faturamento("'30/02/24'"), {}, "ORA-01839: date not valid for month specified"},
        {"DATE from words",
         faturamento("'amanhã'"),
         {},
         "ORA-01858: a non-numeric character was found where a numeric was expected"},
        {"DATE with a thirteenth month", faturamento(":d"), {{"D", Variant("05/13/24")}}, "ORA-01843: not a valid month"},
        {"DATE with text left over", faturamento("'05/03/24 9'"), {}, "ORA-01830"},
        {"DATE from a number", faturamento("5"), {}, "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
        // Oracle's dates run from 4712 BC to AD 9999, whatever computed them.
        {"DATE at the last day Oracle has",
         faturamento("to_date('31/12/9999', 'DD/MM/YYYY')"),
         {},
         "",
         kFaturamento,
         day(9999, 12, 31)},
        {"DATE one day past it by arithmetic", faturamento("data_faturamento + 1"), {}, "ORA-01841"},
        {"DATE before 4712 BC by arithmetic", faturamento("data_faturamento - 6000000"), {}, "ORA-01841"},
        {"DATE of the year 1 written with YYYY",
         faturamento("to_date('01/01/0001', 'DD/MM/YYYY')"),
         {},
         "",
         kFaturamento,
         day(1, 1, 1)},
    };
    Plant plant(makeServerPlant);  // a file of its own: this test writes
    auto s = plant.db.session();
    // Must run before the writes: the DATE cases give text in the session's format, where
    // '29/02/24' is 29 February 2024 and "05/13/24" has a thirteenth month.
    s->execute("BEGIN TRIVA.SET_NLS_PARAMETERS; END;", {});
    for (const Write& w : writes) {
        // Adds the case's name to each failure below, since the checks themselves are the same for
        // every case.
        SCOPED_TRACE(w.what);
        try {
            s->execute(w.sql, w.params);
            // When a write that should fail is taken, this fails and prints the refusal that was
            // expected.
            EXPECT_EQ(w.refusal, "") << "taken: " << w.sql;
            if (!w.readBack.empty()) {
                // Both sides are turned into text by show, so a mismatch prints readably. The
                // query must return exactly one row with one value. If it throws a DatabaseError,
                // the handler below reports it as a refusal.
                EXPECT_EQ(show(fetch(*s, w.readBack)), show(Rows{{w.stored}})) << w.sql;
            }
        } catch (const DatabaseError& e) {
            const std::string msg = e.what();
            // Needed beside the next check, which compares an empty start with an empty refusal
            // and so would pass on an unexpected error.
            EXPECT_FALSE(w.refusal.empty()) << "refused: " << msg;
            // Only the start is compared. A case that gives just "ORA-01722" checks the code and
            // leaves the wording open, while a longer text checks the words too.
            EXPECT_EQ(msg.substr(0, w.refusal.size()), w.refusal);
        }
    }
    // Nothing refused was stored, in part or whole.
    EXPECT_EQ(show(fetch(*s, "select count(*) from triva_fis.empresa")), show(Rows{{i64(4)}}));
    // Key 3 was moved up and back, and was the target of a null, a duplicate and a collision that
    // were refused. Its row must still be the same one.
    EXPECT_EQ(show(fetch(*s, "select sigla from triva_pec.destino_abate where id_destino_abate = 3")),
              show(Rows{{Variant("CN")}}));
}
