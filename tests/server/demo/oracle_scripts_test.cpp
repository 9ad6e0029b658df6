// The Oracle install scripts cannot run here; these checks keep them in step
// with the embedded server's schema and free of secrets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
// R213_SOURCE_DIR must be defined by the build; the scripts are read from the source tree while
// the test runs.
const fs::path kRoot = R213_SOURCE_DIR;
const fs::path kOracle = kRoot / "server/oracle";

// A file that cannot be opened fails the test but still yields an empty string, so callers carry
// on with no text. Binary mode keeps the line endings as they are stored.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    EXPECT_TRUE(in) << p;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Statements of a plain DDL file: comments dropped, blanks collapsed, upper case.
std::multiset<std::string> ddlStatements(const std::string& text) {
    // A multiset, so a statement written twice in one file and once in the other still shows up as
    // a difference.
    std::multiset<std::string> out;
    std::string current;
    bool blank = false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Quotes are not tracked, so the DDL must hold no "--" or ";" inside a literal.
        if (text.compare(i, 2, "--") == 0) {
            // Leaves i on the newline, which the loop's ++i then steps over. The whole comment
            // counts as one blank.
            i = text.find('\n', i);
            if (i == std::string::npos) break;
            blank = true;
            continue;
        }
        const char c = text[i];
        if (c == ';') {
            if (!current.empty()) out.insert(current);
            current.clear();
            blank = false;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
        } else {
            // Layout around brackets and before commas is ignored: "id  number( 6 ) ," becomes "ID
            // NUMBER(6),". A blank before "(" or after a comma still counts.
            if (blank && !current.empty() && current.back() != '(' && c != ')' && c != ',') current += ' ';
            current += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            blank = false;
        }
    }
    // Text after the last semicolon is not returned, so each statement needs its own.
    return out;
}

TEST(OracleScripts, TablesMatchTheEmbeddedSchema) {
    const auto embedded = ddlStatements(readFile(kRoot / "server/embedded/schema.sql"));
    const auto oracle = ddlStatements(readFile(kOracle / "02_tables.sql"));
    // Two empty sets would compare equal and pass.
    ASSERT_FALSE(embedded.empty());
    std::vector<std::string> onlyEmbedded, onlyOracle;
    // set_difference needs sorted ranges, which a multiset gives. Both directions are taken so
    // that each side's extra statements are named.
    std::set_difference(embedded.begin(), embedded.end(), oracle.begin(), oracle.end(), std::back_inserter(onlyEmbedded));
    std::set_difference(oracle.begin(), oracle.end(), embedded.begin(), embedded.end(), std::back_inserter(onlyOracle));
    for (const auto& s : onlyEmbedded) ADD_FAILURE() << "missing from 02_tables.sql: " << s;
    for (const auto& s : onlyOracle) ADD_FAILURE() << "not in the embedded schema: " << s;
}

TEST(OracleScripts, EveryPlantTableIsGrantedToTheRole) {
    const std::string grants = readFile(kOracle / "04_role.sql");
    // Matches without icase because ddlStatements has already upper-cased the text and reduced
    // blanks to one. Group 2 is the owner and table name.
    const std::regex create(R"(CREATE (GLOBAL TEMPORARY )?TABLE ([A-Z_.$]+))");
    int tables = 0;
    for (const auto& stmt : ddlStatements(readFile(kOracle / "02_tables.sql"))) {
        std::smatch m;
        if (!std::regex_search(stmt, m, create)) continue;
        ++tables;
        std::string name = m[2];
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        // The dot is escaped so that it matches only a dot. SELECT may stand anywhere in the
        // privilege list, as in "GRANT INSERT, SELECT ON".
        const std::regex grant(
            "GRANT [A-Z, ]*SELECT[A-Z, ]* ON " + std::regex_replace(name, std::regex(R"(\.)"), R"(\.)") + R"(\s+TO triva_user;)",
            std::regex::icase);
        EXPECT_TRUE(std::regex_search(grants, grant)) << name;
    }
    // Fails if the pattern stops matching, when the loop above would check nothing.
    EXPECT_GT(tables, 0);
}

TEST(OracleScripts, PasswordsOnlyComeFromSubstitutionVariables) {
    // The captured word runs to the next blank and can take the closing semicolon with it, hence
    // the optional one in the variable pattern.
    const std::regex identified(R"(IDENTIFIED\s+BY\s+(\S+))", std::regex::icase);
    const std::regex variable(R"("&&[a-z_]+";?)");
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(kOracle)) {
        if (entry.path().extension() != ".sql") continue;
        const std::string text = readFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), identified), end; it != end; ++it, ++seen)
            EXPECT_TRUE(std::regex_match((*it)[1].str(), variable)) << entry.path().filename() << ": " << (*it)[0];
    }
    EXPECT_GE(seen, 2);  // the role and the point-of-sale user at least
    // The scripts a DBA runs ask for secrets hidden and never echo the substituted text.
    for (const char* entry : {"install.sql", "add_user.sql"}) {
        const std::string text = readFile(kOracle / entry);
        EXPECT_NE(text.find("SET VERIFY OFF"), std::string::npos) << entry;
        // The match runs to the end of the line, so HIDE must be its last word, in upper case,
        // with nothing after it.
        const std::regex accept(R"(ACCEPT\s+(\w*password\w*)[^\n]*)", std::regex::icase);
        int asked = 0;
        for (std::sregex_iterator it(text.begin(), text.end(), accept), end; it != end; ++it, ++asked)
            EXPECT_TRUE((*it)[0].str().ends_with(" HIDE")) << entry << ": " << (*it)[0];
        EXPECT_GT(asked, 0) << entry;
    }
}

TEST(OracleScripts, InstallRunsEveryScriptThatExists) {
    std::set<std::string> called;
    // With multiline, ^ matches at each line start, so a call that is indented or commented out
    // does not count.
    const std::regex include(R"(^@@(\S+))", std::regex::multiline);
    for (const char* file : {"install.sql", "03_objects.sql"}) {
        const std::string text = readFile(kOracle / file);
        for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it) {
            called.insert((*it)[1]);
            EXPECT_TRUE(fs::exists(kOracle / (*it)[1].str())) << file << " calls a missing " << (*it)[1];
        }
    }
    // Looks only at the folder itself; a script in a subfolder is checked for existence when
    // called, not for being called.
    for (const auto& entry : fs::directory_iterator(kOracle)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".sql" && name != "install.sql" && name != "add_user.sql") {
            EXPECT_TRUE(called.count(name)) << name << " is never run";
        }
    }
}

}  // namespace
