// SPDX-License-Identifier: GPL-3.0-or-later
//
// The stores on both database engines: the same cases on a fresh SQLite folder and on a fresh
// database of a throwaway PostgreSQL server. Then what only a server has: the start-up on a
// server URI, its schemas made and upgraded, and the copies between a folder and a server.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <string>

#include "app_test_support.h"
#include "demo/demo_project.h"
#include "design/agronomic_store.h"
#include "design/chart_print_store.h"
#include "design/chart_workbench.h"
#include "evaluation/catch_can_session.h"
#include "evaluation/evaluation_store.h"
#include "shell/catalogue_store.h"
#include "shell/projectos.h"
#include "shell/reference_tramos.h"
#include "shell/row_versions.h"
#include "shell/server_store.h"
#include "shell/unit_of_work.h"
#include "support/process_run.h"
#include "support/throwaway_server.h"

using namespace kambrix;
using kambrix::test::count;

namespace {

enum class Engine { SQLite, PostgreSQL };

std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

// A fresh server database with the three schemas made as the start-up makes them.
AppConfig serverDatabases(test::ThrowawayServer& server, std::string& told) {
    AppConfig config;
    setDatabaseServer(config, server.freshDatabase());
    checkDatabasesAtStart(
        config, [](const std::string&) { return false; },
        [&](const std::string& m) { told += m + "\n"; },
        [&](const std::string& m, const std::string& d) { told += m + " (" + d + ")\n"; });
    return config;
}

// The name every save from now on is written with, as a designer's login would give it.
void actAs(const char* user) {
    ::setenv("KAMBRIX_USER", user, 1);
}

// A workbench's questions answered from a script: the names asked for and the choice offered
// when a save is refused.
class ScriptedPrompts : public WorkbenchPrompts {
  public:
    void message(const std::string& text) override { messages.push_back(text); }
    bool confirm(const std::string&) override { return false; }
    std::optional<std::string> askText(const std::string&, const std::string&) override {
        if (names.empty()) {
            return std::nullopt;
        }
        auto n = names.front();
        names.pop_front();
        return n;
    }
    ConflictChoice conflict(const std::string& text, bool canSaveAs) override {
        conflicts.push_back(text);
        offeredSaveAs = canSaveAs;
        return choice;
    }
    std::vector<std::string> messages, conflicts;
    std::deque<std::optional<std::string>> names;
    ConflictChoice choice = ConflictChoice::Cancel;
    bool offeredSaveAs = false;
};

class StoreOnEngine : public ::testing::TestWithParam<Engine> {
  protected:
    void SetUp() override {
        if (GetParam() == Engine::SQLite) {
            config = test::freshDatabases(tmp);
        } else {
            std::string whyNot;
            server = test::ThrowawayServer::shared(whyNot);
            if (server == nullptr) {
                GTEST_SKIP() << "no PostgreSQL server for the tests: " << whyNot;
            }
            std::string told;
            config = serverDatabases(*server, told);
            ASSERT_FALSE(config.databaseReadOnly) << told;
            ASSERT_TRUE(told.empty()) << told;
        }
        con.Open(config.projectsConnectionString);
    }

    test::TempFolder tmp{"store-engine"};
    test::ThrowawayServer* server = nullptr;
    AppConfig config;
    quarvex::Connection con;
};

TEST_P(StoreOnEngine, ProjectWithSpansSavedLoadedCopiedAndDeleted) {
    Projectos store = projectsWithAgronomics();
    auto& tramos = quarvex::statics().Tramos();
    Projecto p = store.newProject("Norte");
    p.propietario = "O'Brien \\ Søn";  // a quote, a backslash and a letter beyond ASCII
    p.q = 42.5;
    p.p = 250;
    p.cotaCentral = 101.25;
    p.pipe_material = quarvex::statics().PipeMaterials().find(con, 2);
    p.hasGun = true;
    p.endGun = quarvex::statics().Gun().newGun(18.5);
    p.horas_de_operacao_diaria = 21;
    p.Tramos.Push(tramos.newTramo(4, "A 50", 50.0, 162.0, 250, 102.0));
    p.Tramos.Push(tramos.newTramo(9, "B 40", 40.5, 141.3, 200, 0.0));
    p.p_tramos_loaded = true;
    store.saveProject(con, p);
    ASSERT_GT(p.id, 0);
    EXPECT_FALSE(con.InTransaction());

    const auto loaded = store.loadProject(con, store.nameCondition("Norte"), "tramos");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->id, p.id);
    EXPECT_EQ(loaded->propietario, "O'Brien \\ Søn");
    EXPECT_EQ(loaded->cotaCentral, 101.25);
    EXPECT_EQ(loaded->q, 42.5);
    EXPECT_TRUE(loaded->hasGun);
    EXPECT_FALSE(loaded->hasVoladizo);
    EXPECT_EQ(loaded->pipe_material.rugosidade, 150);
    ASSERT_EQ(loaded->Tramos.Length(), 2);
    EXPECT_EQ(loaded->Tramos(2).longitude, 40.5);
    EXPECT_EQ(count(con, "SELECT count(*) AS n FROM tramos WHERE cota IS NULL"), 1);

    // A second system gets a new key; the copy takes the spans along.
    const Projecto copy = store.copyProject(con, store.nameCondition("Norte"), "Sur");
    EXPECT_GT(copy.id, p.id);
    EXPECT_EQ(
        count(con, "SELECT count(*) AS n FROM tramos WHERE projecto_id=" + std::to_string(copy.id)),
        2);
    store.deleteProject(con, p);
    EXPECT_FALSE(store.loadProject(con, store.nameCondition("Norte"), "tramos").has_value());
    EXPECT_EQ(count(con, "SELECT count(*) AS n FROM tramos"), 2);
}

TEST_P(StoreOnEngine, NewChartIsSavedThroughTheStoresAndReadBack) {
    Projecto demo;
    {
        quarvex::Connection tramosCon(config.tramosConnectionString);
        tramosCon.Open();
        demo = makeDemoProject(tramosCon, con);
        Projectos().saveProject(con, demo);
    }
    const int chartId = makeDemoChart(config, demo);
    ASSERT_GT(chartId, 0);

    auto& charts = quarvex::statics().CartaAspersor();
    const auto list = charts.enumerateAll(config.projectsConnectionString, demo.id);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item(1).nome, kDemoChartName);
    // The chart reads its sprinklers through the catalogue of the other database.
    const auto chart =
        charts.find(config.projectsConnectionString, config.asperPath.string(), chartId);
    ASSERT_TRUE(chart);
    int mounted = 0;
    chart->mountedAspersores().ForEach([&](const std::shared_ptr<quarvex::MountedAspersor>& m) {
        mounted += m->deleted() ? 0 : 1;
        ASSERT_TRUE(m->Aspersor()) << "a sprinkler without its catalogue entry";
    });
    EXPECT_GT(mounted, 0);
    EXPECT_EQ(count(con, "SELECT count(*) AS n FROM tb_aspersores WHERE id_carta=" +
                             std::to_string(chartId)),
              mounted);

    // The catalogue editors' question before a removal: which charts mount a nozzle.
    const int nozzle = con.Execute("SELECT id_aspersor FROM tb_aspersores WHERE id_carta=" +
                                   std::to_string(chartId))["id_aspersor"]
                           .AsInt();
    const auto uses = chartsUsingNozzles(config.projectsConnectionString, {nozzle, 99999});
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].chart, kDemoChartName);
    EXPECT_EQ(uses[0].system, kDemoProjectName);
}

TEST_P(StoreOnEngine, EvaluationsKeepExactSamplesAndNames) {
    quarvex::PivotEvaluations store;
    quarvex::FieldSamples samples;
    auto e = store.newEvaluation("O'Brien's field");
    e.pluviometer = quarvex::Pluviometros().newPluviometro(0.1);
    e.firstSample.Push(samples.newFieldSample(120, 5));
    e.firstSample.Push(samples.newFieldSample(1.0 / 3.0, 2.0 / 3.0));
    storeEvaluation(con, e, false);
    EXPECT_FALSE(con.InTransaction());
    EXPECT_TRUE(evaluationExists(con, "O'Brien's field"));

    const auto back = findEvaluation(con, "O'Brien's field");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->pluviometer.diameter, 0.1);
    ASSERT_EQ(back->firstSample.Length(), 2);
    EXPECT_EQ(back->firstSample(2).collectedAmount, 1.0 / 3.0);
    EXPECT_EQ(back->firstSample(2).distanceFromCenter, 2.0 / 3.0);

    // The same name again is refused unless replaced, and the replace keeps one row.
    auto again = store.newEvaluation("O'Brien's field");
    again.pluviometer = quarvex::Pluviometros().newPluviometro(0.2);
    EXPECT_NE(test::numberOf([&] { storeEvaluation(con, again, false); }), 0);
    EXPECT_FALSE(con.InTransaction());
    storeEvaluation(con, again, true);
    EXPECT_EQ(evaluationNames(con), std::vector<std::string>{"O'Brien's field"});
    EXPECT_EQ(findEvaluation(con, "O'Brien's field")->pluviometer.diameter, 0.2);
    EXPECT_EQ(deleteEvaluation(con, "O'Brien's field"), 1);
    EXPECT_TRUE(evaluationNames(con).empty());
}

TEST_P(StoreOnEngine, AgronomicRowsWithNullsAndAFailedSaveLeavesNothing) {
    Projectos projects = projectsWithAgronomics();
    Projecto p = projects.newProject("Norte");
    projects.saveProject(con, p);
    Agronomics a;
    a.kf = 0.85;
    a.Etc = 6.5;
    a.epa.Pa = 75;
    a.epa.CU = 85.5;
    saveAgronomic(con, a, p.id);
    ASSERT_TRUE(a.stored());
    Agronomics back = loadAgronomic(con, p.id);
    EXPECT_EQ(back.kf, 0.85);
    EXPECT_EQ(back.Pe, kMissing);
    EXPECT_EQ(back.epa.CU, 85.5);
    EXPECT_EQ(back.epa.U, kMissing);

    back.epa.Pa = 60;
    back.Pe = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(test::numberOf([&] { saveAgronomic(con, back, p.id); }),
              quarvex::errc::NumberNotFinite);
    EXPECT_FALSE(con.InTransaction());
    EXPECT_EQ(loadAgronomic(con, p.id).epa.Pa, 75);

    // Deleting the system takes its agronomic rows along.
    projects.deleteProject(con, p);
    EXPECT_EQ(count(con, "SELECT count(*) AS n FROM tb_agronomico"), 0);
    EXPECT_EQ(count(con, "SELECT count(*) AS n FROM epa_datas"), 0);
}

TEST_P(StoreOnEngine, CataloguesImportRenameAndDelete) {
    const SprinklerCatalogue catalogue(config.asperConnectionString);
    const auto import = catalogue.importNozzles(
        "Nueva Marca", "Plate",
        {{"N 1", 0.01, 0.5, 40, 400, 0.06325, 0.2}, {"N 2", 0.02, 0.5, 40, 400, 0.1265, 0.4}});
    EXPECT_TRUE(import.newBrand);
    EXPECT_EQ(import.nozzles, 2);
    // Keys drawn after the template's own rows (stored with their keys).
    EXPECT_GT(import.brandId, 3);
    EXPECT_GT(import.modelId, 4);
    EXPECT_EQ(catalogue.nozzlesOfBrand(import.brandId).size(), 2u);
    EXPECT_EQ(test::numberOf([&] { catalogue.renameBrand(import.brandId, "Aquilon"); }),
              errc::CatalogueNameTaken);
    catalogue.renameBrand(import.brandId, "Otra");
    catalogue.deleteBrand(import.brandId);
    EXPECT_TRUE(catalogue.nozzlesOfBrand(import.brandId).empty());
    EXPECT_EQ(catalogue.modelCount(import.brandId), 0);

    quarvex::Connection tramosCon(config.tramosConnectionString);
    tramosCon.Open();
    const ReferenceTramos spans;
    ReferenceTramo t;
    t.denominacion = "XX 168x50";
    t.longitud = 50.25;
    t.diametro = 168.3;
    t.separacion_saidas = 190;
    t.marca = spans.allBrands(tramosCon).Item(1);
    t.id_marca = t.marca.id;
    t.diametroExterior = 173.1;
    spans.saveReferenceTramo(tramosCon, t);
    EXPECT_GT(t.id, 31);
    const ReferenceTramo found = spans.findByName(tramosCon, "XX 168x50");
    EXPECT_EQ(found.id, t.id);
    EXPECT_EQ(found.longitud, 50.25);
    ASSERT_TRUE(found.diametroExterior.has_value());
    EXPECT_EQ(*found.diametroExterior, 173.1);
    spans.deleteReferenceTramo(tramosCon, t.id);
    EXPECT_EQ(count(tramosCon, "SELECT count(*) AS n FROM Valley WHERE id=" + std::to_string(t.id)),
              0);
}

// What the stores rely on from the connection, whatever the engine.
TEST_P(StoreOnEngine, ConnectionKeepsTheStoresContract) {
    // Another database's table through a "[<file>]." reference.
    EXPECT_EQ(count(con, "SELECT count(*) AS n FROM [" + config.asperPath.string() + "].marca"), 3);
    // The key of the last insert, on this session; flags read as 0 and 1.
    con.Execute("INSERT INTO pipe_materials (name, rugosidade) VALUES ('Cobre', 140)");
    const int id = quarvex::lastIdentity(con);
    EXPECT_GT(id, 4);
    con.Execute("INSERT INTO tb_drop (longitud, installed, carta_id) VALUES (1.5, true, 7)");
    auto flag = con.Execute("SELECT installed FROM tb_drop WHERE carta_id=7");
    EXPECT_EQ(flag["installed"].kind(), quarvex::FieldValue::Kind::Integer);
    EXPECT_EQ(flag["installed"].AsInt(), 1);
    // Numbers at the ends of the double range read back exactly.
    con.Execute(
        "INSERT INTO tb_system_print (id_sistema, pipe_height) VALUES (1, 1.7976931348623157e308), "
        "(2, 5e-324), (3, 0.1)");
    auto rs = con.Execute("SELECT pipe_height FROM tb_system_print ORDER BY id_sistema");
    EXPECT_EQ(rs["pipe_height"].kind(), quarvex::FieldValue::Kind::Real);
    EXPECT_EQ(rs["pipe_height"].AsDouble(), std::numeric_limits<double>::max());
    rs.MoveNext();
    EXPECT_EQ(rs["pipe_height"].AsDouble(), std::numeric_limits<double>::denorm_min());
    rs.MoveNext();
    EXPECT_EQ(rs["pipe_height"].AsDouble(), 0.1);

    // Inside a transaction a failed statement undoes only itself; the rest commits.
    con.BeginTrans();
    con.Execute("INSERT INTO pipe_materials (name, rugosidade) VALUES ('Kept', 100)");
    EXPECT_EQ(test::numberOf([&] { con.Execute("INSERT INTO no_such_table VALUES (1)"); }),
              quarvex::errc::DatabaseStatementFailed);
    EXPECT_TRUE(con.InTransaction());
    con.Execute("INSERT INTO pipe_materials (name, rugosidade) VALUES ('Also kept', 100)");
    con.CommitTrans();
    EXPECT_EQ(count(con, "SELECT count(*) AS n FROM pipe_materials WHERE rugosidade=100"), 2);
    // Several statements: the rows of the last that has rows.
    rs = con.Execute(
        "DELETE FROM tb_drop; SELECT count(*) AS n FROM tb_drop; UPDATE tb_drop SET longitud=1");
    EXPECT_EQ(rs["n"].AsInt(), 0);
    // A rolled-back transaction leaves nothing.
    con.BeginTrans();
    con.Execute("DELETE FROM pipe_materials");
    con.RollbackTrans();
    EXPECT_EQ(count(con, "SELECT count(*) AS n FROM pipe_materials"), 7);
}

TEST_P(StoreOnEngine, TwoDesignersOnOneChartTheLaterSaveIsRefusedAndNothingIsLost) {
    Projecto demo;
    {
        quarvex::Connection tramosCon(config.tramosConnectionString);
        tramosCon.Open();
        demo = makeDemoProject(tramosCon, con);
        Projectos().saveProject(con, demo);
    }
    const int chartId = makeDemoChart(config, demo);
    ASSERT_GT(chartId, 0);
    const long long made = readRowStamp(con, row_kind::Chart, std::to_string(chartId)).version;
    const auto designerOf = [&](int id) {
        quarvex::Connection c(config.projectsConnectionString);
        c.Open();
        return loadChartSignoff(c, id).designedBy;
    };
    // Two programs (three here) open the same stored chart.
    ScriptedPrompts pa, pb, pc;
    const auto databases = WorkbenchDatabases::from(config);
    ChartWorkbench a(demo, databases, pa), b(demo, databases, pb), c(demo, databases, pc);
    for (ChartWorkbench* w : {&a, &b, &c}) {
        w->selectChart(chartId);
        ASSERT_TRUE(w->openChart());
    }
    actAs("ana");
    a.setChartSignoff({"Ana", "", "", "", ""});
    ASSERT_TRUE(a.saveChart());
    EXPECT_EQ(designerOf(chartId), "Ana");
    EXPECT_EQ(a.chartSavedBy(chartId).rfind("Saved by ana on ", 0), 0u) << a.chartSavedBy(chartId);
    // The first save of a designer's own chart again is no conflict.
    ASSERT_TRUE(a.saveChart());

    // The later save is refused with who and when, and the stored chart stays Ana's.
    actAs("bruno");
    b.setChartSignoff({"Bruno", "", "", "", ""});
    EXPECT_FALSE(b.saveChart());
    ASSERT_EQ(pb.conflicts.size(), 1u);
    EXPECT_EQ(pb.conflicts[0].rfind("The sprinkler chart \"" + std::string(kDemoChartName) +
                                        "\" was changed by ana at ",
                                    0),
              0u)
        << pb.conflicts[0];
    EXPECT_NE(pb.conflicts[0].find(" since you opened it."), std::string::npos);
    EXPECT_TRUE(pb.offeredSaveAs);
    EXPECT_EQ(designerOf(chartId), "Ana");
    // "Save as" keeps Bruno's work under a new name beside Ana's.
    pb.choice = WorkbenchPrompts::ConflictChoice::SaveAs;
    pb.names = {std::string("Bruno's package")};
    EXPECT_TRUE(b.saveChart());
    EXPECT_NE(b.currentChart()->id(), chartId);
    EXPECT_EQ(designerOf(b.currentChart()->id()), "Bruno");
    EXPECT_EQ(designerOf(chartId), "Ana");
    ASSERT_EQ(b.charts().size(), 2u);

    // "Reload" reads Ana's chart again; saved then, it is no conflict.
    actAs("carla");
    c.setChartSignoff({"Carla", "", "", "", ""});
    pc.choice = WorkbenchPrompts::ConflictChoice::Reload;
    EXPECT_FALSE(c.saveChart());
    EXPECT_EQ(pc.conflicts.size(), 1u);
    EXPECT_EQ(c.chartSignoff().designedBy, "Ana");
    EXPECT_EQ(c.currentChart()->id(), chartId);
    c.setChartSignoff({"Carla", "", "", "", ""});
    ASSERT_TRUE(c.saveChart());
    EXPECT_EQ(designerOf(chartId), "Carla");
    // Ana's two saves and Carla's: Bruno's refused save left no trace.
    EXPECT_EQ(readRowStamp(con, row_kind::Chart, std::to_string(chartId)).version, made + 3);

    // A chart deleted meanwhile (with its system): Ana's save says so and brings nothing back.
    actAs("carla");
    {
        quarvex::Connection w(config.projectsConnectionString);
        w.Open();
        Projectos().deleteProject(w, demo);
    }
    actAs("ana");
    EXPECT_FALSE(a.saveChart());
    ASSERT_FALSE(pa.conflicts.empty());
    EXPECT_NE(pa.conflicts.back().find("was deleted by carla at "), std::string::npos)
        << pa.conflicts.back();
    EXPECT_EQ(
        count(con, "SELECT count(*) AS n FROM tb_cartas WHERE id_carta=" + std::to_string(chartId)),
        0);
}

TEST_P(StoreOnEngine, SystemsAndEvaluationsRefuseASaveOverAnotherDesignersSave) {
    Projectos store;
    actAs("ana");
    Projecto p = store.newProject("Sur");
    p.q = 30;
    store.saveProject(con, p);
    EXPECT_EQ(p.stamp.version, 1);
    EXPECT_EQ(p.stamp.savedBy, "ana");
    EXPECT_EQ(store.stampsByName(con).at("Sur"), p.stamp);

    auto x = *store.loadProject(con, store.nameCondition("Sur"), "tramos");
    auto y = *store.loadProject(con, store.nameCondition("Sur"), "tramos");
    x.q = 40;
    store.saveProject(con, x);
    actAs("bruno");
    y.q = 50;
    const RowStamp held = y.stamp;
    try {
        store.saveProject(con, y);
        ADD_FAILURE() << "a save over another designer's save went through";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), errc::RecordChangedSinceOpened);
        EXPECT_EQ(std::string(e.what()).rfind("The system \"Sur\" was changed by ana at ", 0), 0u)
            << e.what();
    }
    EXPECT_FALSE(con.InTransaction());
    EXPECT_EQ(y.stamp, held);
    EXPECT_EQ(store.loadProject(con, store.nameCondition("Sur"))->q, 40);
    // Read again, the same change goes through.
    y = *store.loadProject(con, store.nameCondition("Sur"), "tramos");
    y.q = 50;
    store.saveProject(con, y);
    EXPECT_EQ(y.stamp.version, 3);
    EXPECT_EQ(store.loadProject(con, store.nameCondition("Sur"))->q, 50);
    // A copy is a new record of its own.
    const Projecto copy = store.copyProject(con, store.nameCondition("Sur"), "Sur copy");
    EXPECT_EQ(copy.stamp.version, 1);
    // Deleted by one designer, the system is not brought back by another's save.
    actAs("carla");
    Projecto gone = y;
    store.deleteProject(con, gone);
    actAs("ana");
    EXPECT_NE(test::numberOf([&] { store.saveProject(con, x); }), 0);
    EXPECT_FALSE(store.loadProject(con, store.nameCondition("Sur")).has_value());
    EXPECT_TRUE(readRowStamp(con, row_kind::System, std::to_string(y.id)).deleted);

    // Evaluations: two windows on one stored evaluation.
    quarvex::PivotEvaluations evaluations;
    quarvex::FieldSamples samples;
    auto e = evaluations.newEvaluation("Test 1");
    e.pluviometer = quarvex::Pluviometros().newPluviometro(0.1);
    e.firstSample.Push(samples.newFieldSample(120, 5));
    storeEvaluation(con, e, false);
    const auto open = [&] {
        CatchCanSession s(*findEvaluation(con, "Test 1"));
        s.loadStoredConditions(config.projectsConnectionString);
        return s;
    };
    CatchCanSession first = open(), second = open(), third = open();
    actAs("ana");
    ASSERT_FALSE(first.setCell(Radius::First, 0, SampleColumn::Volume, "130", '.'));
    first.save(config.projectsConnectionString);
    actAs("bruno");
    ASSERT_FALSE(second.setCell(Radius::First, 0, SampleColumn::Volume, "140", '.'));
    try {
        second.save(config.projectsConnectionString);
        ADD_FAILURE() << "an evaluation saved over another designer's save";
    } catch (const AppError& err) {
        EXPECT_EQ(err.number(), errc::RecordChangedSinceOpened);
        EXPECT_EQ(std::string(err.what()).rfind("The evaluation \"Test 1\" was changed by ana", 0),
                  0u)
            << err.what();
    }
    EXPECT_TRUE(second.isModified());
    EXPECT_EQ(findEvaluation(con, "Test 1")->firstSample(1).collectedAmount, 130);
    // Bruno keeps his readings under another name; a name taken is refused and changes
    // nothing.
    EXPECT_NE(test::numberOf([&] { second.saveAs(config.projectsConnectionString, "Test 1"); }), 0);
    EXPECT_EQ(second.name(), "Test 1");
    second.saveAs(config.projectsConnectionString, "Test 1 (Bruno)");
    EXPECT_EQ(second.name(), "Test 1 (Bruno)");
    EXPECT_FALSE(second.isModified());
    EXPECT_EQ(findEvaluation(con, "Test 1 (Bruno)")->firstSample(1).collectedAmount, 140);
    EXPECT_EQ(findEvaluation(con, "Test 1")->firstSample(1).collectedAmount, 130);
    // The third window reads Ana's readings again and may then save.
    ASSERT_FALSE(third.setCell(Radius::First, 0, SampleColumn::Volume, "150", '.'));
    third.reload(config.projectsConnectionString);
    EXPECT_FALSE(third.isModified());
    EXPECT_EQ(third.readings(Radius::First).at(0).volume_ml, 130);
    ASSERT_FALSE(third.setCell(Radius::First, 0, SampleColumn::Volume, "150", '.'));
    third.save(config.projectsConnectionString);
    EXPECT_EQ(findEvaluation(con, "Test 1")->firstSample(1).collectedAmount, 150);
    // Deleted, then made again under the same name: the new one saves without a conflict.
    EXPECT_EQ(deleteEvaluation(con, "Test 1"), 1);
    EXPECT_NE(test::numberOf([&] { first.save(config.projectsConnectionString); }), 0);
    storeEvaluation(con, e, false);
    CatchCanSession fresh = open();
    ASSERT_FALSE(fresh.setCell(Radius::First, 0, SampleColumn::Volume, "160", '.'));
    fresh.save(config.projectsConnectionString);
    EXPECT_EQ(findEvaluation(con, "Test 1")->firstSample(1).collectedAmount, 160);
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreOnEngine,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

// ------------------------------------------------------------------------------------------
// Server only

class OnServer : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string whyNot;
        server = test::ThrowawayServer::shared(whyNot);
        if (server == nullptr) {
            GTEST_SKIP() << "no PostgreSQL server for the tests: " << whyNot;
        }
    }
    test::ThrowawayServer* server = nullptr;
};

TEST_F(OnServer, StartUpOnAServerUriMakesAndUpgradesTheSchemas) {
    const std::string uri = server->freshDatabase();
    AppConfig config = startUp(KAMBRIX_BUILD_DIR, uri, "", "");
    EXPECT_EQ(config.databaseServer, uri);
    EXPECT_TRUE(config.databaseFolder.empty());
    EXPECT_EQ(config.projectsConnectionString,
              quarvex::makeServerConnectionString(uri, "proyectos"));
    // --db-path takes a URI as well.
    EXPECT_EQ(startUp(KAMBRIX_BUILD_DIR, "", "--db-path " + uri, "").databaseServer, uri);

    std::string told;
    const auto ask = [](const std::string&) { return false; };
    const auto tell = [&](const std::string& m) { told += m + "\n"; };
    checkDatabasesAtStart(config, ask, tell);
    EXPECT_TRUE(told.empty()) << told;
    EXPECT_FALSE(config.databaseReadOnly);
    ASSERT_EQ(config.databaseChecks.size(), 3u);
    for (const auto& check : config.databaseChecks) {
        EXPECT_EQ(check.state, DatabaseState::Current) << check.file;
        EXPECT_EQ(check.version, check.knownVersion);
    }

    // A projects schema of version 3 (no printed-chart tables) is brought up to date.
    {
        quarvex::Connection con(config.projectsConnectionString);
        con.Open();
        con.Execute(
            "DROP TABLE tb_chart_print; DROP TABLE tb_system_print; UPDATE kambrix_schema "
            "SET version=3");
    }
    EXPECT_EQ(inspectServerSchema(uri, databaseSchema("proyectos.mdb")).state,
              DatabaseState::Older);
    checkDatabasesAtStart(config, ask, tell);
    EXPECT_TRUE(told.empty()) << told;
    EXPECT_EQ(inspectServerSchema(uri, databaseSchema("proyectos.mdb")).state,
              DatabaseState::Current);

    // A newer schema makes the run read-only and says why.
    {
        quarvex::Connection con(config.tramosConnectionString);
        con.Open();
        con.Execute("UPDATE kambrix_schema SET version=99");
    }
    checkDatabasesAtStart(config, ask, tell);
    EXPECT_TRUE(config.databaseReadOnly);
    EXPECT_NE(told.find("newer version"), std::string::npos) << told;

    // And a system saved through the stores is there for the next start.
    Projectos projects;
    Projecto p = projects.newProject("Shared");
    writeTo(config.projectsConnectionString,
            [&](quarvex::Connection& con) { projects.saveProject(con, p); });
    const AppConfig next = startUp(KAMBRIX_BUILD_DIR, uri, "", "");
    EXPECT_TRUE(readFrom(next.projectsConnectionString, [&](quarvex::Connection& con) {
                    return projects.loadProject(con, projects.nameCondition("Shared"), "tramos");
                }).has_value());
}

TEST_F(OnServer, ALoginThatMayOnlyReadSeesTheStoresAndIsToldWhyItCannotSave) {
    const std::string uri = server->freshDatabase();
    AppConfig owner = startUp(KAMBRIX_BUILD_DIR, uri, "", "");
    std::string told;
    const auto ask = [](const std::string&) { return false; };
    const auto tell = [&](const std::string& m) { told += m + "\n"; };
    checkDatabasesAtStart(owner, ask, tell);
    ASSERT_TRUE(told.empty()) << told;
    Projectos projects;
    Projecto p = projects.newProject("Shared");
    p.q = 45;
    writeTo(owner.projectsConnectionString,
            [&](quarvex::Connection& con) { projects.saveProject(con, p); });

    // A login of its own for this database (roles belong to the whole cluster), allowed to
    // read the three schemas and nothing else.
    const std::string database = uri.substr(uri.rfind('/') + 1);
    const std::string role = "reader_" + database;
    {
        quarvex::Connection admin(owner.projectsConnectionString);
        admin.Open();
        admin.Execute("CREATE ROLE " + role + " LOGIN");
        admin.Execute("GRANT USAGE ON SCHEMA asper, proyectos, tramos TO " + role +
                      "; GRANT SELECT ON ALL TABLES IN SCHEMA asper, proyectos, tramos TO " + role);
    }
    std::string readerUri = uri;
    readerUri.replace(readerUri.find("kambrix@"), 7, role);

    AppConfig reader = startUp(KAMBRIX_BUILD_DIR, readerUri, "", "");
    checkDatabasesAtStart(reader, ask, tell);
    EXPECT_TRUE(told.empty()) << told;
    // It reads the systems and the catalogue ...
    const auto shared = readFrom(reader.projectsConnectionString, [&](quarvex::Connection& con) {
        return projects.loadProject(con, projects.nameCondition("Shared"), "tramos");
    });
    ASSERT_TRUE(shared.has_value());
    EXPECT_EQ(shared->q, 45);
    EXPECT_GT(readFrom(reader.asperConnectionString,
                       [](quarvex::Connection& con) {
                           return count(con, "SELECT count(*) AS n FROM Boquillas");
                       }),
              0);
    // ... and a save is refused in plain words, the stored system unchanged.
    Projecto edited = *shared;
    edited.q = 50;
    try {
        writeTo(reader.projectsConnectionString,
                [&](quarvex::Connection& con) { projects.saveProject(con, edited); });
        ADD_FAILURE() << "a login that may only read saved a system";
    } catch (...) {
        const ErrorReport report = describeCurrentError();
        EXPECT_EQ(userMessage(report, "The system could not be saved"),
                  "The system could not be saved: your account may only read this store; ask "
                  "whoever keeps it for the right to save");
        EXPECT_EQ(report.message.find("permission"), std::string::npos) << report.message;
    }
    EXPECT_EQ(readFrom(owner.projectsConnectionString,
                       [&](quarvex::Connection& con) {
                           return projects.loadProject(con, projects.nameCondition("Shared"))->q;
                       }),
              45);
}

TEST_F(OnServer, AServerThatCannotBeReachedSaysSoWithoutThePassword) {
    // The test server's port on another database user that does not exist, and a port
    // nobody listens on.
    for (const std::string& uri : std::vector<std::string>{
             "postgresql://nobody_here:s3cret@127.0.0.1:" + std::to_string(server->port()) +
                 "/postgres",
             std::string("postgresql://kambrix:s3cret@127.0.0.1:1/postgres?connect_timeout=2")}) {
        quarvex::Connection con(quarvex::makeServerConnectionString(uri, "asper"));
        try {
            con.Open();
            ADD_FAILURE() << "opened " << uri;
        } catch (const quarvex::Error& e) {
            EXPECT_EQ(e.number(), quarvex::errc::DatabaseOpenFailed);
            EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
        }
        AppConfig config;
        setDatabaseServer(config, uri);
        std::string told;
        checkDatabasesAtStart(
            config, [](const std::string&) { return false; }, [&](const std::string&) {},
            [&](const std::string& m, const std::string& d) { told += m + " " + d; });
        EXPECT_TRUE(config.databaseReadOnly);
        EXPECT_NE(told.find("cannot be reached"), std::string::npos) << told;
        EXPECT_EQ(told.find("s3cret"), std::string::npos) << told;
    }
}

std::string cli(const std::string& args, const std::filesystem::path& errFile, int& status) {
    const auto run = test::runCommand(std::string("'") + KAMBRIX_CLI + "' " + args, errFile);
    status = run.status;
    return run.out + run.err;
}

std::string q(const std::string& s) {
    return "'" + s + "'";
}

TEST_F(OnServer, CopyFolderToServerAndBackGivesTheSameCommandOutputs) {
    test::TempFolder tmp{"store-copy"};
    const auto folder = tmp.path() / "demo";
    ASSERT_TRUE(makeDemoDatabaseFolder(test::templateFolder(), folder));
    const auto err = tmp.path() / "err.txt";
    int status = 0;
    ASSERT_EQ(
        cli("evaluate " +
                q(std::string(KAMBRIX_SOURCE_DIR) + "/tests/cli/data/evaluate_two_radii.json") +
                " --save Campo --db " + q(folder.string()),
            err, status)
            .empty(),
        false);
    ASSERT_EQ(status, 0);

    const std::string uri = server->freshDatabase();
    // A server database without Kambrix's schemas is not given one by a command that stores.
    const std::string noSchema =
        cli("evaluate " +
                q(std::string(KAMBRIX_SOURCE_DIR) + "/tests/cli/data/evaluate_two_radii.json") +
                " --save Campo --db " + q(uri),
            err, status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(noSchema.find("has no \"proyectos\" database"), std::string::npos) << noSchema;

    const std::string copied = cli("store copy " + q(folder.string()) + " " + q(uri), err, status);
    ASSERT_EQ(status, 0) << copied;
    EXPECT_NE(copied.find("proyectos.mdb: 19 tables"), std::string::npos) << copied;

    const auto back = tmp.path() / "back";
    ASSERT_EQ(cli("store copy " + q(uri) + " " + q(back.string()), err, status).empty(), false);
    ASSERT_EQ(status, 0);

    const std::string system = q(kDemoProjectName);
    for (const std::string& command : std::vector<std::string>{
             "charts %s " + system, "chart %s " + system + " " + q(kDemoChartName),
             "evaluation %s Campo", "evaluations %s"}) {
        std::string results[3];
        int i = 0;
        for (const std::string& location :
             std::vector<std::string>{folder.string(), uri, back.string()}) {
            std::string c = command;
            c.replace(c.find("%s"), 2, q(location));
            results[i++] = cli(c, err, status);
            EXPECT_EQ(status, 0) << c << "\n" << results[i - 1];
        }
        EXPECT_EQ(results[0], results[1]) << command;
        EXPECT_EQ(results[0], results[2]) << command;
        EXPECT_FALSE(results[0].empty());
    }

    // The copies look alike.
    const std::string checkFolder = cli("store check " + q(folder.string()), err, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(checkFolder, cli("store check " + q(uri), err, status));
    EXPECT_EQ(checkFolder, cli("store check " + q(back.string()), err, status));
    EXPECT_NE(checkFolder.find("proyectos.mdb: version 5"), std::string::npos) << checkFolder;

    // A server that holds data is not overwritten unless asked; then it is replaced whole.
    {
        writeTo(databaseConnectionString(folder.string(), "proyectos.mdb"),
                [](quarvex::Connection& con) { con.Execute("DELETE FROM pivot_evaluations"); });
    }
    const std::string refused = cli("store copy " + q(folder.string()) + " " + q(uri), err, status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(refused.find("--replace"), std::string::npos) << refused;
    EXPECT_EQ(cli("evaluations " + q(uri), err, status), "Campo\n");
    cli("store copy --replace " + q(folder.string()) + " " + q(uri), err, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(cli("evaluations " + q(uri), err, status), "");
    EXPECT_EQ(cli("store check " + q(uri), err, status),
              cli("store check " + q(folder.string()), err, status));
}

}  // namespace
