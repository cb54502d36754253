// SPDX-License-Identifier: GPL-3.0-or-later
// The database layer against real SQLite files, and the generated template databases.
#include <gtest/gtest.h>

#include <quarvex/quarvex.h>
#include <atomic>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#ifndef KAMBRIX_TEST_TMP
#error "KAMBRIX_TEST_TMP must name a scratch folder"
#endif
#ifndef KAMBRIX_DB_TEMPLATE_DIR
#error "KAMBRIX_DB_TEMPLATE_DIR must name the generated template databases"
#endif

namespace fs = std::filesystem;
using namespace quarvex;

namespace {

// Runs `f` and returns the number of the quarvex::Error it raised (0 when none), keeping
// the message for checks on the detail.
template <class F>
std::int32_t errorNumberOf(F&& f, std::string* message = nullptr) {
    try {
        f();
    } catch (const Error& e) {
        if (message) {
            *message = e.what();
        }
        return e.number();
    }
    return 0;
}

class DatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(KAMBRIX_TEST_TMP) /
               (std::string("db-") + info->name() + "-" + std::to_string(::getpid()) + "-" +
                std::to_string(counter++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // An empty file is a valid, empty SQLite database; the layer never creates files.
    std::string emptyDatabase(const std::string& name) const {
        const fs::path p = dir_ / name;
        std::ofstream(p).flush();
        return p.string();
    }

    static long count(Connection& con, const std::string& table) {
        RecordSet rs = con.Execute("SELECT count(*) AS n FROM " + table);
        return static_cast<long>(rs["n"].AsLong());
    }

    fs::path dir_;
};

TEST(ConnectionString, ParsesKeysCaseInsensitivelyAndTrimsBlanks) {
    EXPECT_EQ(parseConnectionString("Provider=SQLite;Data Source=/data/asper.mdb"),
              std::make_pair(std::string("SQLite"), std::string("/data/asper.mdb")));
    // Keys in any case, blanks around keys and values, a trailing ";", a blank inside the path.
    EXPECT_EQ(parseConnectionString("  provider = sqlite ;  DATA SOURCE =  /my data/p.mdb  ; "),
              std::make_pair(std::string("sqlite"), std::string("/my data/p.mdb")));
    EXPECT_EQ(errorNumberOf([] { parseConnectionString("Provider=SQLite"); }),
              errc::InvalidArgument);
    EXPECT_EQ(errorNumberOf([] { parseConnectionString("Provider=SQLite;Data Source= ;"); }),
              errc::InvalidArgument);
    // A path holding ";" survives the round trip through a quoted value.
    const std::string odd = "/tmp/a;b/\"x\".mdb";
    EXPECT_EQ(parseConnectionString(makeConnectionString(odd)).second, odd);
    EXPECT_EQ(makeConnectionString("/d/t.mdb"), "Provider=SQLite;Data Source=/d/t.mdb");
}

TEST(ConnectionString, ServerUrisKeepTheirOptionsAndNeverShowAPassword) {
    EXPECT_TRUE(isServerUri("postgresql://u@h/db"));
    EXPECT_TRUE(isServerUri("  PostgreSQL://h"));
    EXPECT_TRUE(isServerUri("postgres://h:5433/db"));
    EXPECT_FALSE(isServerUri("/home/u/postgresql://x"));
    EXPECT_FALSE(isServerUri("data/postgresql"));

    // A URI with ";" and "=" in its options reads back whole, with its schema.
    const std::string uri = "postgresql://u@h:5432/db?sslmode=require&application_name=a;b";
    const std::string cs = makeServerConnectionString(uri, "proyectos");
    EXPECT_EQ(parseConnectionString(cs), std::make_pair(std::string("PostgreSQL"), uri));
    EXPECT_EQ(connectionStringPart(cs, "schema"), "proyectos");
    EXPECT_EQ(connectionStringPart(makeConnectionString("/x/a.mdb"), "Schema"), "");

    EXPECT_EQ(withoutPassword("postgresql://u:s3cret@h:5432/db"), "postgresql://u@h:5432/db");
    EXPECT_EQ(withoutPassword("at postgres://u:p%40ss@h/db?sslmode=require&password=x2&port=1 ok"),
              "at postgres://u@h/db?sslmode=require&port=1 ok");
    EXPECT_EQ(withoutPassword("postgresql://h/db?password=only"), "postgresql://h/db");
    EXPECT_EQ(withoutPassword("postgresql://u@h/db"), "postgresql://u@h/db");
    EXPECT_EQ(withoutPassword("no uri: user:pw@host"), "no uri: user:pw@host");
    // A malformed connection string is refused without repeating the password.
    try {
        parseConnectionString("Provider=PostgreSQL;postgresql://u:s3cret@h/db");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
    }
}

TEST(ServerConnection, AServerThatCannotBeReachedFailsToOpenWithoutThePassword) {
    // Port 1 of the loopback: nothing listens there.
    Connection con(makeServerConnectionString(
        "postgresql://u:s3cret@127.0.0.1:1/db?connect_timeout=2", "asper"));
    try {
        con.Open();
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), errc::DatabaseOpenFailed);
        EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("127.0.0.1"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(con.IsOpen());
    EXPECT_FALSE(con.isServer());
    EXPECT_EQ(errorNumberOf([&] { con.Execute("SELECT 1"); }), errc::DatabaseNotOpen);
}

TEST_F(DatabaseTest, OpenRefusesUnknownProviderMissingFileAndNonDatabase) {
    const std::string path = emptyDatabase("p.mdb");
    Connection con;
    EXPECT_EQ(
        errorNumberOf([&] { con.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path); }),
        errc::DatabaseUnknownProvider);
    EXPECT_FALSE(con.IsOpen());

    const fs::path missing = dir_ / "missing.mdb";
    EXPECT_EQ(errorNumberOf([&] { con.Open(makeConnectionString(missing.string())); }),
              errc::DatabaseFileMissing);
    EXPECT_FALSE(fs::exists(missing)) << "opening must never create the file";

    const fs::path junk = dir_ / "junk.mdb";
    std::ofstream(junk) << "this is not a database file, just some text of enough length......"
                           "..............................................................";
    EXPECT_EQ(errorNumberOf([&] { con.Open(makeConnectionString(junk.string())); }),
              errc::DatabaseOpenFailed);
    EXPECT_FALSE(con.IsOpen());

    EXPECT_EQ(errorNumberOf([&] { con.Execute("SELECT 1"); }), errc::DatabaseNotOpen);
    EXPECT_EQ(errorNumberOf([&] { con.BeginTrans(); }), errc::DatabaseNotOpen);

    // A provider in another case is accepted; the kept string and its path are reported.
    con.Open("Provider=sqlite;Data Source=" + path);
    EXPECT_TRUE(con.IsOpen());
    EXPECT_EQ(con.dataSource(), path);
    con.Close();
    EXPECT_FALSE(con.IsOpen());
}

TEST_F(DatabaseTest, IdentityReadsBackTheKeyOfTheLastInsert) {
    Connection con(makeConnectionString(emptyDatabase("p.mdb")));
    con.Open();
    con.Execute("CREATE TABLE marca (id_marca INTEGER PRIMARY KEY AUTOINCREMENT, nome TEXT)");
    con.Execute("INSERT INTO marca (nome) VALUES ('A');");
    EXPECT_EQ(con.Execute("Select @@IDENTITY as id;")["id"].AsLong(), 1);
    con.Execute("INSERT INTO marca (nome) VALUES ('B');");
    EXPECT_EQ(con.Execute("  select   @@identity AS ID  ").Field("id").AsLong(), 2);
    EXPECT_EQ(lastIdentity(con), 2);
    // The token inside a quoted text is data, not the identity.
    con.Execute("INSERT INTO marca (nome) VALUES ('x@@IDENTITY');");
    RecordSet rs = con.Execute("SELECT nome FROM marca WHERE id_marca = @@IDENTITY");
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs["nome"].AsString(), "x@@IDENTITY");
}

TEST_F(DatabaseTest, SeveralStatementsReturnTheRowsOfTheLastSelect) {
    Connection con(makeConnectionString(emptyDatabase("p.mdb")));
    con.Open();
    RecordSet rs = con.Execute(
        "CREATE TABLE t (id INTEGER PRIMARY KEY, v REAL);\n"
        "INSERT INTO t (v) VALUES (1.5); INSERT INTO t (v) VALUES (2.5);\n"
        "SELECT v FROM t ORDER BY id; -- a comment\n"
        "UPDATE t SET v = v * 2 ;  ; ");
    ASSERT_EQ(rs.RowCount(), 2u);
    EXPECT_EQ(rs["v"].AsDouble(), 1.5);
    rs.MoveNext();
    EXPECT_EQ(rs["v"].AsDouble(), 2.5);
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(count(con, "t"), 2);
    EXPECT_EQ(con.Execute("SELECT sum(v) AS s FROM t")["s"].AsDouble(), 8.0);  // UPDATE ran

    // A select without rows still answers its columns, and is an empty set.
    RecordSet none = con.Execute("SELECT v FROM t WHERE id = 99;");
    EXPECT_TRUE(none.IsEOF());
    EXPECT_EQ(none.FieldCount(), 1);
    EXPECT_EQ(errorNumberOf([&] { none["v"]; }), errc::DatabaseNoCurrentRow);
    // Statements without rows return an empty set without columns.
    EXPECT_EQ(con.Execute("DELETE FROM t WHERE id = 1").FieldCount(), 0);
}

TEST_F(DatabaseTest, FieldsByNameNullAndConversions) {
    Connection con(makeConnectionString(emptyDatabase("p.mdb")));
    con.Open();
    con.Execute(
        "CREATE TABLE t (id INTEGER PRIMARY KEY, Nome TEXT, x REAL, flag BOOLEAN, n TEXT);"
        "INSERT INTO t (Nome, x, flag, n) VALUES ('uno', NULL, true, '12.5');"
        "INSERT INTO t (Nome, x, flag, n) VALUES (NULL, 0, false, 'True');");
    RecordSet rs = con.Execute("SELECT t.Nome, x, flag, n, 2.5 AS half FROM t ORDER BY id");
    // Names in any case reach the same column; "t.Nome" is named "Nome".
    EXPECT_EQ(rs["NOME"].AsString(), "uno");
    EXPECT_EQ(rs.Field("nome").AsString(), "uno");
    EXPECT_TRUE(rs["x"].IsNull());
    EXPECT_EQ(errorNumberOf([&] { rs["x"].AsDouble(); }), errc::TypeMismatch);
    EXPECT_EQ(errorNumberOf([&] { rs["x"].AsString(); }), errc::TypeMismatch);
    EXPECT_TRUE(rs["flag"].AsBool());
    EXPECT_EQ(rs["n"].AsDouble(), 12.5);  // a text that reads as a number converts
    EXPECT_EQ(rs["half"].AsString(), "2.5");
    EXPECT_EQ(rs["half"].AsLong(), 2);  // halves round to even
    EXPECT_EQ(errorNumberOf([&] { rs["nome"].AsDouble(); }), errc::TypeMismatch);
    EXPECT_EQ(errorNumberOf([&] { rs["missing"]; }), errc::DatabaseUnknownField);

    rs.MoveNext();
    EXPECT_TRUE(rs["Nome"].IsNull());
    EXPECT_FALSE(rs["x"].IsNull());  // 0 is a value, not NULL
    EXPECT_EQ(rs["x"].AsDouble(), 0.0);
    EXPECT_FALSE(rs["flag"].AsBool());
    EXPECT_TRUE(rs["n"].AsBool());  // the text "True"
    EXPECT_EQ(errorNumberOf([&] { rs["n"].AsDouble(); }), errc::TypeMismatch);

    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(errorNumberOf([&] { rs["nome"]; }), errc::DatabaseNoCurrentRow);
    EXPECT_EQ(errorNumberOf([&] { rs.MoveNext(); }), errc::DatabaseNoCurrentRow);

    EXPECT_EQ(FieldValue::text(" 7 ").AsInt(), 7);
    EXPECT_EQ(FieldValue::text("FALSE").AsBool(), false);
    EXPECT_EQ(errorNumberOf([] { FieldValue::text("yes").AsBool(); }), errc::TypeMismatch);
    EXPECT_EQ(errorNumberOf([] { FieldValue::real(1e12).AsInt(); }), errc::Overflow);
}

TEST_F(DatabaseTest, NumbersIgnoreADecimalCommaLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "pt_PT.UTF-8") &&
        !std::setlocale(LC_ALL, "es_ES.UTF-8")) {
        GTEST_SKIP() << "no decimal-comma locale installed";
    }
    Connection con(makeConnectionString(emptyDatabase("p.mdb")));
    con.Open();
    con.Execute("CREATE TABLE t (x REAL, s TEXT); INSERT INTO t VALUES (1.5, '2.25');");
    RecordSet rs = con.Execute("SELECT x, s FROM t");
    const std::string xText = rs["x"].AsString();
    const double s = rs["s"].AsDouble();
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(xText, "1.5");
    EXPECT_EQ(s, 2.25);
}

// A sprinkler catalogue in one file and the mounted sprinklers of a chart in another, read
// in one query as the chart store does.
TEST_F(DatabaseTest, JoinsATableOfASecondFileNamedByItsPath) {
    // The quote in the folder name exercises the quoting of the ATTACH statement.
    fs::create_directories(dir_ / "cat'alogue");
    const std::string asper = (dir_ / "cat'alogue" / "asper.mdb").string();
    std::ofstream(asper).flush();
    {
        Connection cat(makeConnectionString(asper));
        cat.Open();
        cat.Execute(
            "CREATE TABLE marca (id_marca INTEGER PRIMARY KEY, nome TEXT);"
            "CREATE TABLE Modelos (id_modelo INTEGER PRIMARY KEY, id_marca INTEGER, modelo TEXT);"
            "CREATE TABLE Boquillas (ID_Boquillas INTEGER PRIMARY KEY, denominacion TEXT, a REAL,"
            " b REAL, pmin REAL, pmax REAL, qmin REAL, qmax REAL, id_modelo INTEGER);"
            "INSERT INTO marca VALUES (1, 'Aquilon');"
            "INSERT INTO Modelos VALUES (1, 1, 'Fixed spray plate');"
            "INSERT INTO Boquillas VALUES (7, 'AQ-F 4.00 mm', 0.016883, 0.5, 40, 400, 0.10678,"
            " 0.33766, 1);");
    }
    Connection con(makeConnectionString(emptyDatabase("proyectos.mdb")));
    con.Open();
    con.Execute(
        "CREATE TABLE tb_aspersores (id_aspersores INTEGER PRIMARY KEY, tramo INTEGER,"
        " saida INTEGER, id_aspersor INTEGER, id_carta INTEGER);"
        "INSERT INTO tb_aspersores (tramo, saida, id_aspersor, id_carta) VALUES (1, 3, 7, 5);"
        "INSERT INTO tb_aspersores (tramo, saida, id_aspersor, id_carta) VALUES (1, 4, 99, 5);");
    const std::string p = "[" + asper + "].";
    const std::string sql =
        "SELECT tb_a.id_aspersores,tb_a.tramo,tb_a.saida,b.ID_Boquillas, b.denominacion, b.a, "
        "b.b,b.pmin, b.pmax,b.qmin, b.qmax,modelos.id_modelo as modelos_id_modelo,"
        "modelos.modelo as modelos_modelo,marca.nome as marca_nome FROM (((tb_aspersores as "
        "tb_a INNER JOIN " +
        p + "Boquillas AS b ON tb_a.id_aspersor=b.ID_Boquillas ) INNER JOIN " + p +
        "Modelos ON b.id_modelo=modelos.id_modelo) INNER JOIN " + p +
        "Marca ON modelos.id_marca=marca.id_marca) WHERE tb_a.id_carta=5;";
    for (int pass = 0; pass < 2; ++pass) {  // the file is attached once, then reused
        RecordSet rs = con.Execute(sql);
        ASSERT_EQ(rs.RowCount(), 1u) << "the outlet whose nozzle is not in the catalogue drops";
        EXPECT_EQ(rs["saida"].AsInt(), 3);
        EXPECT_EQ(rs["id_boquillas"].AsLong(), 7);
        EXPECT_EQ(rs["denominacion"].AsString(), "AQ-F 4.00 mm");
        EXPECT_EQ(rs["B"].AsDouble(), 0.5);
        EXPECT_EQ(rs["modelos_modelo"].AsString(), "Fixed spray plate");
        EXPECT_EQ(rs["marca_nome"].AsString(), "Aquilon");
    }
    const std::string missing = (dir_ / "gone.mdb").string();
    std::string message;
    EXPECT_EQ(
        errorNumberOf([&] { con.Execute("SELECT * FROM [" + missing + "].Boquillas"); }, &message),
        errc::DatabaseFileMissing);
    EXPECT_NE(message.find(missing), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(missing)) << "a missing attached file must not be created";
    // A bracketed name that is no path is an ordinary schema name.
    EXPECT_EQ(con.Execute("SELECT count(*) AS n FROM [main].tb_aspersores")["n"].AsLong(), 2);
}

TEST_F(DatabaseTest, NestedParenthesisedJoinsAndTruthLiteralsWorkAsWritten) {
    Connection con(makeConnectionString(emptyDatabase("asper.mdb")));
    con.Open();
    con.Execute(
        "CREATE TABLE marca (id_marca INTEGER PRIMARY KEY, nome TEXT);"
        "CREATE TABLE Modelos (id_modelo INTEGER PRIMARY KEY, id_marca INTEGER, modelo TEXT);"
        "CREATE TABLE Boquillas (ID_Boquillas INTEGER PRIMARY KEY, denominacion TEXT, a REAL,"
        " b REAL, pmin REAL, pmax REAL, qmin REAL, qmax REAL, id_modelo INTEGER);"
        "CREATE TABLE tb_reguladores (id_carta INTEGER, tramo INTEGER, pression REAL,"
        " caudal_max REAL, caudal_min REAL, installed BOOLEAN);"
        "INSERT INTO marca VALUES (1, 'Aquilon'); INSERT INTO marca VALUES (2, 'Rotagua');"
        "INSERT INTO Modelos (modelo,id_marca) VALUES ('Fixed', 1);"
        "INSERT INTO Modelos (Modelo,ID_Marca) VALUES ('Spinner', 2);"
        "INSERT INTO Boquillas (denominacion,pmin,pmax,a,b,qmin,qmax,id_modelo)VALUES "
        "('n1',40,400,0.01,0.5,0.0632,0.2,1);"
        "INSERT INTO Boquillas (denominacion,pmin,pmax,a,b,qmin,qmax,id_modelo)VALUES "
        "('n2',40,400,0.02,0.5,0.1265,0.4,2);"
        "INSERT INTO tb_reguladores VALUES (3, 1, 140, 1.2, 0.1, true);"
        "INSERT INTO tb_reguladores VALUES (3, 2, 100, 1.2, 0.1, false);");
    RecordSet models = con.Execute(
        "SELECT modelos.id_modelo as modelos_id_modelo,modelos.id_marca as "
        "modelos_id_marca,modelos.modelo as modelos_modelo,marca.id_marca as marca_id_marca, "
        "marca.nome as marca_nome FROM (Modelos INNER JOIN Marca ON "
        "modelos.id_marca=marca.id_marca)");
    EXPECT_EQ(models.RowCount(), 2u);
    const std::string joins =
        joinTables({"Boquillas AS b", "Modelos ON b.id_modelo=modelos.id_modelo",
                    "Marca ON modelos.id_marca=marca.id_marca"});
    EXPECT_EQ(joins,
              "((Boquillas AS b INNER JOIN Modelos ON b.id_modelo=modelos.id_modelo) INNER JOIN "
              "Marca ON modelos.id_marca=marca.id_marca)");
    RecordSet rs = con.Execute("SELECT b.denominacion, marca.nome as marca_nome FROM " + joins +
                               " WHERE marca.nome='Rotagua' ;");
    ASSERT_EQ(rs.RowCount(), 1u);
    EXPECT_EQ(rs["denominacion"].AsString(), "n2");

    RecordSet on =
        con.Execute("SELECT tramo, installed FROM tb_reguladores WHERE installed = true");
    ASSERT_EQ(on.RowCount(), 1u);
    EXPECT_EQ(on["tramo"].AsInt(), 1);
    EXPECT_TRUE(on["installed"].AsBool());
    EXPECT_EQ(
        con.Execute("SELECT count(*) AS n FROM tb_reguladores WHERE installed=false")["n"].AsLong(),
        1);
}

TEST_F(DatabaseTest, TransactionsRollBackOnErrorAndRefuseWrongStates) {
    Connection con(makeConnectionString(emptyDatabase("p.mdb")));
    con.Open();
    con.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO t (v) VALUES ('a');");

    EXPECT_EQ(errorNumberOf([&] { con.CommitTrans(); }), errc::DatabaseTransactionState);
    EXPECT_EQ(errorNumberOf([&] { con.RollbackTrans(); }), errc::DatabaseTransactionState);
    con.BeginTrans();
    EXPECT_TRUE(con.InTransaction());
    EXPECT_EQ(errorNumberOf([&] { con.BeginTrans(); }), errc::DatabaseTransactionState);
    con.Execute("INSERT INTO t (v) VALUES ('b')");
    con.RollbackTrans();
    EXPECT_FALSE(con.InTransaction());
    EXPECT_EQ(count(con, "t"), 1);

    // A failing statement inside the unit of work undoes the statements before it.
    const std::int32_t number = errorNumberOf([&] {
        inTransaction(con, [&] {
            con.Execute("INSERT INTO t (v) VALUES ('c')");
            con.Execute("UPDATE t SET v = 'changed'");
            con.Execute("INSERT INTO no_such_table VALUES (1)");
        });
    });
    EXPECT_EQ(number, errc::DatabaseStatementFailed);
    EXPECT_FALSE(con.InTransaction());
    EXPECT_EQ(count(con, "t"), 1);
    EXPECT_EQ(con.Execute("SELECT v FROM t")["v"].AsString(), "a");

    inTransaction(con, [&] { con.Execute("INSERT INTO t (v) VALUES ('d')"); });
    EXPECT_FALSE(con.InTransaction());
    EXPECT_EQ(count(con, "t"), 2);
}

TEST_F(DatabaseTest, ClosingOrDestroyingWithAnOpenTransactionCommitsNothing) {
    const std::string cs = makeConnectionString(emptyDatabase("p.mdb"));
    {
        Connection con(cs);
        con.Open();
        con.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
        con.BeginTrans();
        con.Execute("INSERT INTO t (v) VALUES ('lost')");
    }
    Connection con(cs);
    con.Open();
    EXPECT_EQ(count(con, "t"), 0);
    con.BeginTrans();
    con.Execute("INSERT INTO t (v) VALUES ('lost too')");
    con.Close();
    EXPECT_FALSE(con.InTransaction());
    con.Open();
    EXPECT_EQ(count(con, "t"), 0);
    // The connection can be reopened and used normally after that.
    con.BeginTrans();
    con.Execute("INSERT INTO t (v) VALUES ('kept')");
    con.CommitTrans();
    EXPECT_EQ(count(con, "t"), 1);
}

TEST_F(DatabaseTest, QuotedTextsAreStoredExactly) {
    Connection con(makeConnectionString(emptyDatabase("p.mdb")));
    con.Open();
    con.Execute("CREATE TABLE projectos (id INTEGER PRIMARY KEY, designacao TEXT)");
    const std::vector<std::string> names = {"O'Neil", "'", "''", "x'); DELETE FROM projectos; --",
                                            "Quinta d'Ouro \"norte\""};
    for (const auto& n : names) {
        con.Execute("INSERT INTO projectos (designacao) VALUES (" + sqlQuote(n) + ");");
    }
    RecordSet rs = con.Execute("SELECT designacao FROM projectos ORDER BY id");
    for (const auto& n : names) {
        ASSERT_FALSE(rs.IsEOF());
        EXPECT_EQ(rs["designacao"].AsString(), n);
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(
        con.Execute("SELECT id FROM projectos WHERE designacao=" + sqlQuote("O'Neil")).RowCount(),
        1u);
}

TEST_F(DatabaseTest, AnErrorKeepsSQLitesMessageAndLeavesNothingOpen) {
    const std::string path = emptyDatabase("p.mdb");
    Connection con(makeConnectionString(path));
    con.Open();
    con.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v INTEGER NOT NULL)");
    con.Execute("INSERT INTO t (v) VALUES (1); INSERT INTO t (v) VALUES (2);");

    std::string message;
    EXPECT_EQ(errorNumberOf([&] { con.Execute("SELECT * FROM no_such_table"); }, &message),
              errc::DatabaseStatementFailed);
    EXPECT_NE(message.find("no such table: no_such_table"), std::string::npos) << message;
    EXPECT_NE(message.find("SELECT * FROM no_such_table"), std::string::npos) << message;

    EXPECT_EQ(errorNumberOf([&] { con.Execute("INSERT INTO t (v) VALUES (NULL)"); }, &message),
              errc::DatabaseStatementFailed);
    EXPECT_NE(message.find("NOT NULL constraint failed: t.v"), std::string::npos) << message;

    // This select fails while stepping, after its first row: no lock may remain, so a
    // second connection can write. (A statement left unfinalized would show as a leak in
    // the sanitizer build.)
    EXPECT_EQ(errorNumberOf(
                  [&] {
                      con.Execute(
                          "SELECT CASE WHEN id = 2 THEN abs(-9223372036854775807 - 1) "
                          "ELSE id END AS x FROM t ORDER BY id");
                  },
                  &message),
              errc::DatabaseStatementFailed);
    EXPECT_NE(message.find("integer overflow"), std::string::npos) << message;
    Connection other(makeConnectionString(path));
    other.Open();
    other.Execute("INSERT INTO t (v) VALUES (3)");
    EXPECT_EQ(count(con, "t"), 3);
    EXPECT_FALSE(con.InTransaction());
}

// The template databases generated at build time from the SQL text of the repository.
class TemplateDatabaseTest : public DatabaseTest {
  protected:
    // A copy in the scratch folder, so the generated files are only read.
    Connection& open(const std::string& file) {
        const fs::path source = fs::path(KAMBRIX_DB_TEMPLATE_DIR) / file;
        EXPECT_TRUE(fs::is_regular_file(source)) << source;
        fs::copy_file(source, dir_ / file, fs::copy_options::overwrite_existing);
        con_.Open(makeConnectionString((dir_ / file).string()));
        return con_;
    }

    // Column names in order, spelled as the database holds them; the identity column has
    // to be the INTEGER PRIMARY KEY.
    void expectColumns(const std::string& table, const std::vector<std::string>& expected,
                       const std::string& identity) {
        RecordSet rs = con_.Execute("PRAGMA table_info(\"" + table + "\")");
        std::vector<std::string> names;
        std::string pk;
        std::string pkType;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            names.push_back(rs["name"].AsString());
            if (rs["pk"].AsLong() == 1) {
                pk = rs["name"].AsString();
                pkType = rs["type"].AsString();
            }
        }
        EXPECT_EQ(names, expected) << "table " << table;
        EXPECT_EQ(pk, identity) << "table " << table;
        if (!identity.empty()) {
            EXPECT_EQ(pkType, "INTEGER") << "table " << table;
        }
        // The table name itself is spelled exactly as the program writes it.
        EXPECT_EQ(con_.Execute("SELECT name FROM sqlite_master WHERE type='table' AND name='" +
                               table + "'")
                      .RowCount(),
                  1u)
            << table;
    }

    Connection con_;
};

TEST_F(TemplateDatabaseTest, SprinklerCatalogueHoldsItsTablesAndOrificeLawNozzles) {
    Connection& con = open("asper.mdb");
    expectColumns(
        "Boquillas",
        {"ID_Boquillas", "denominacion", "a", "b", "pmin", "pmax", "qmin", "qmax", "id_modelo"},
        "ID_Boquillas");
    expectColumns("Modelos", {"id_modelo", "id_marca", "modelo"}, "id_modelo");
    expectColumns("marca", {"id_marca", "nome"}, "id_marca");

    EXPECT_GE(count(con, "marca"), 2);
    EXPECT_GE(count(con, "Modelos"), 3);
    // Every nozzle reaches its model and brand through the catalogue's own join.
    const long nozzles = count(con, "Boquillas");
    EXPECT_GE(nozzles, 60);
    EXPECT_EQ(count(con, joinTables({"Boquillas AS b", "Modelos ON b.id_modelo=modelos.id_modelo",
                                     "Marca ON modelos.id_marca=marca.id_marca"})),
              nozzles);
    EXPECT_EQ(con.Execute("SELECT count(*) AS n FROM Modelos WHERE modelo LIKE '%end gun%'")["n"]
                  .AsLong(),
              1);

    std::set<std::string> names;
    for (RecordSet rs = con.Execute("SELECT * FROM Boquillas"); !rs.IsEOF(); rs.MoveNext()) {
        const std::string name = rs["denominacion"].AsString();
        const double a = rs["a"].AsDouble(), b = rs["b"].AsDouble();
        const double pmin = rs["pmin"].AsDouble(), pmax = rs["pmax"].AsDouble();
        EXPECT_TRUE(names.insert(name).second) << "duplicate nozzle " << name;
        EXPECT_GT(a, 0) << name;
        EXPECT_NEAR(b, 0.5, 0.05) << name << ": an orifice has b near 0.5";
        EXPECT_GE(pmin, 20) << name;
        EXPECT_LT(pmin, pmax) << name;
        EXPECT_LE(pmax, 700) << name;
        // The discharge range is the curve at the pressure limits; qmin and qmax are kept
        // to 5 decimals, so they lie within half a unit of the last decimal.
        EXPECT_NEAR(rs["qmin"].AsDouble(), a * std::pow(pmin, b), 0.5e-5 + 1e-12) << name;
        EXPECT_NEAR(rs["qmax"].AsDouble(), a * std::pow(pmax, b), 0.5e-5 + 1e-12) << name;
        // Between 0.01 L/s (a small spray nozzle) and 20 L/s (a large end gun).
        EXPECT_GT(rs["qmin"].AsDouble(), 0.01) << name;
        EXPECT_LT(rs["qmax"].AsDouble(), 20.0) << name;
    }

    // A 4 mm spray orifice with Cd 0.95 by hand: a = 0.95 * pi * 4^2 * sqrt(2) / 4000.
    RecordSet four = con.Execute("SELECT a FROM Boquillas WHERE denominacion = 'AQ-F 4.00 mm'");
    ASSERT_FALSE(four.IsEOF());
    EXPECT_NEAR(four["a"].AsDouble(), 0.95 * std::numbers::pi * 16 * std::sqrt(2.0) / 4000, 1e-6)
        << "a is kept to 6 significant digits";
}

TEST_F(TemplateDatabaseTest, ProjectsStoreHoldsEveryTableAndNoProjects) {
    Connection& con = open("proyectos.mdb");
    expectColumns("projectos",
                  {"id", "designacao", "propietario", "areaParcela", "P", "Q", "cotaCentro",
                   "pipe_material_id", "cota_central", "voladizo", "gun", "gun_rs",
                   "horas_de_operacao_diaria"},
                  "id");
    expectColumns("tramos",
                  {"id", "projecto_id", "tramo_id", "ordem", "denominacion", "longitud", "diametro",
                   "separacion_saidas", "cota"},
                  "id");
    expectColumns("tb_cartas", {"id_carta", "nome", "boost", "id_sistema"}, "id_carta");
    expectColumns("tb_aspersores", {"id_aspersores", "tramo", "saida", "id_aspersor", "id_carta"},
                  "id_aspersores");
    expectColumns("tb_reguladores",
                  {"id_carta", "tramo", "pression", "caudal_max", "caudal_min", "installed"}, "");
    expectColumns("tb_indicadores",
                  {"id_indicadores", "id_carta", "numero_horas", "numero_obturadas"},
                  "id_indicadores");
    expectColumns(
        "tb_pluviometria",
        {"id_pluviometria", "id_carta", "distCentro1", "distCentro2", "Dmoj1", "Dmoj2", "k", "a"},
        "id_pluviometria");
    expectColumns("tb_drop", {"longitud", "diametro", "pipe_material_id", "installed", "carta_id"},
                  "");
    expectColumns("pipe_materials", {"id", "name", "rugosidade"}, "id");
    expectColumns("pivot_evaluations",
                  {"id", "name", "pluviometer_diameter", "first_samples", "second_samples"}, "id");
    expectColumns("tb_agronomico", {"id", "kf", "Etc", "Pe", "id_sistema"}, "id");
    expectColumns("epa_datas", {"id", "Pa", "CU", "Eto", "U", "CI", "Oe", "id_sistema"}, "id");
    expectColumns("tovren_agronomics", {"id", "Qfc", "hours_per_day", "id_sistema"}, "id");

    for (const char* t : {"projectos", "tramos", "tb_cartas", "tb_aspersores", "tb_reguladores",
                          "tb_indicadores", "tb_pluviometria", "tb_drop", "pivot_evaluations",
                          "tb_agronomico", "epa_datas", "tovren_agronomics"}) {
        EXPECT_EQ(count(con, t), 0) << t << " starts empty";
    }
    std::map<std::string, double> materials;
    for (RecordSet rs = con.Execute("SELECT * FROM pipe_materials"); !rs.IsEOF(); rs.MoveNext()) {
        materials[rs["name"].AsString()] = rs["rugosidade"].AsDouble();
    }
    const std::map<std::string, double> expected = {
        {"Galvanised steel", 120}, {"Polyethylene", 150}, {"PVC", 150}, {"Aluminium", 130}};
    EXPECT_EQ(materials, expected);

    // A new project takes a fresh key, and flags take the literals true and false.
    con.Execute("INSERT INTO projectos (designacao, voladizo, gun) VALUES ('Norte', true, false);");
    EXPECT_EQ(lastIdentity(con), 1);
    RecordSet p = con.Execute("SELECT voladizo, gun FROM projectos WHERE id = 1");
    EXPECT_TRUE(p["voladizo"].AsBool());
    EXPECT_FALSE(p["gun"].AsBool());
    // Keys are never handed out twice, even after the last row was deleted.
    con.Execute("DELETE FROM projectos");
    con.Execute("INSERT INTO projectos (designacao) VALUES ('Sul')");
    EXPECT_EQ(lastIdentity(con), 2);
}

TEST_F(TemplateDatabaseTest, ReferenceSpansAreSensible) {
    Connection& con = open("tramos.mdb");
    expectColumns("Valley",
                  {"id", "denominacion", "longitud", "diametro", "separacion_saidas", "id_marca",
                   "diametro_exterior"},
                  "id");
    expectColumns("tb_marcas", {"id_marca", "marca"}, "id_marca");
    EXPECT_GE(count(con, "tb_marcas"), 2);
    EXPECT_GE(count(con, "Valley"), 10);
    // Every span has a brand.
    EXPECT_EQ(count(con, "(Valley INNER JOIN tb_marcas ON Valley.id_marca=tb_marcas.id_marca)"),
              count(con, "Valley"));
    std::set<std::string> names;
    for (RecordSet rs = con.Execute("SELECT * FROM Valley"); !rs.IsEOF(); rs.MoveNext()) {
        const std::string name = rs["denominacion"].AsString();
        EXPECT_TRUE(names.insert(name).second) << "duplicate span " << name;
        const double length_m = rs["longitud"].AsDouble();
        const double diameter_mm = rs["diametro"].AsDouble();
        const double spacing_cm = rs["separacion_saidas"].AsDouble();
        EXPECT_GE(length_m, 35) << name;
        EXPECT_LE(length_m, 62) << name;
        EXPECT_GE(diameter_mm, 100) << name;
        EXPECT_LE(diameter_mm, 210) << name;
        EXPECT_GE(spacing_cm, 100) << name;
        EXPECT_LE(spacing_cm, 400) << name;
        EXPECT_LT(spacing_cm / 100, length_m / 5) << name << ": several outlets per span";
    }
}

}  // namespace

TEST_F(DatabaseTest, StatementTextWithANulByteIsRefusedNotLoopedOn) {
    // SQLite stops reading the text at a NUL byte; outside a literal Execute once never
    // returned, inside one the rest of the statement would be dropped.
    Connection con(makeConnectionString(emptyDatabase("p.mdb")));
    con.Open();
    con.Execute("CREATE TABLE t (v TEXT)");
    using namespace std::string_literals;
    for (const std::string& sql :
         {"SELECT 1;\0 SELECT 2;"s, "\0"s, "INSERT INTO t VALUES ('a\0b')"s,
          "INSERT INTO t VALUES ('a'); \0"s}) {
        std::string message;
        EXPECT_EQ(errorNumberOf([&] { con.Execute(sql); }, &message),
                  errc::DatabaseStatementFailed);
        EXPECT_NE(message.find("NUL byte"), std::string::npos) << message;
    }
    EXPECT_EQ(count(con, "t"), 0) << "nothing of a refused text runs";
    EXPECT_FALSE(con.InTransaction());
    con.Execute("INSERT INTO t VALUES ('fine')");
    EXPECT_EQ(count(con, "t"), 1);
}
