// 引擎: where it sits, what it chooses, and a Search on two engines through the window.

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeView>

#include <gtest/gtest.h>

#include "app/services/suggestion_services.h"
#include "app/window/engine_choice.h"
#include "app/window/main_window.h"
#include "engines/engine_list.h"
#include "window_fixture.h"

namespace {

using app_test::control;
using app_test::pump_until;

// Turns a u8 literal into a QString for comparing text shown in the window.
QString u(const char8_t* text) {
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

class EngineChoiceTest : public app_test::WindowTest {};

// The control must lie inside the 96x48 area at (160,488), and it must not overlap any visible
// direct child of the window.
TEST_F(EngineChoiceTest, SitsInTheFreeSpaceBesideTheThreadCountAndOverlapsNothing) {
    app::MainWindow& w = window();
    auto& choice = control<app::EngineChoice>(w, "按钮_引擎");
    const QRect place = choice.geometry();
    EXPECT_TRUE(QRect(160, 488, 96, 48).contains(place)) << place.x() << "," << place.y();
    for (QWidget* other : w.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other != &choice && other->isVisibleTo(&w)) {
            EXPECT_FALSE(other->geometry().intersects(place)) << other->objectName().toStdString();
        }
    }
}

// The menu holds five engine actions. Unchecking the only chosen engine is undone at once, so at
// least one engine is always chosen.
TEST_F(EngineChoiceTest, TheDefaultEngineAloneAtFirstAndOneAlwaysStaysChosen) {
    auto& choice = control<app::EngineChoice>(window(), "按钮_引擎");
    ASSERT_EQ(choice.chosen(), std::vector<const engines::EngineProfile*>{&engines::baidu_engine()});
    EXPECT_EQ(choice.text(), u(u8"引擎：百度"));
    QMenu& menu = *choice.menu();
    auto action = [&](const char* name) { return menu.findChild<QAction*>(QString::fromUtf8(name)); };
    ASSERT_EQ(menu.actions().size(), 5);
    action("引擎_baidu")->setChecked(false);
    EXPECT_TRUE(action("引擎_baidu")->isChecked()) << "the last engine cannot be left out";
    action("引擎_sogou")->setChecked(true);
    action("引擎_bing")->setChecked(true);
    EXPECT_EQ(choice.chosen().size(), 3u);
    // With more than one engine chosen, the label shows only the count, and the tooltip lists the
    // names joined by 、.
    EXPECT_EQ(choice.text(), u(u8"引擎：3个"));
    EXPECT_EQ(choice.toolTip(), u(u8"百度、搜狗、必应"));
    action("引擎_baidu")->setChecked(false);
    EXPECT_EQ(choice.chosen(),
              (std::vector<const engines::EngineProfile*>{&engines::sogou_engine(), &engines::bing_engine()}));
}

// The default engine is answered by the fixture's server and 搜狗 by its own server. Zero pauses let
// one keyword on one page finish quickly.
TEST_F(EngineChoiceTest, ASearchAsksEveryChosenEngineAndARowSaysWhichFoundIt) {
    serve([](const std::string&, int) { return app_test::result_page({"a.example"}); });
    test_support::FakeHttpServer sogou([](const test_support::RecordedRequest&) {
        return test_support::Reply::text("<div class=\"rb\"><h3 class=\"pt\"><a href=\"http://s.example/\">"
                                         "&lt;b&gt;x&lt;/b&gt;</a></h3></div>");
    });
    app::AppConfig config = this->config();
    config.run.settings = {harvest::Millis(0), harvest::Millis(0)};
    config.run.engine_services["sogou"] = sogou.url("");
    app::MainWindow w(config, {});
    control<QMenu>(w, "菜单_引擎").findChild<QAction*>(QStringLiteral("引擎_sogou"))->setChecked(true);
    control<QPlainTextEdit>(w, "编辑框1").setPlainText(QStringLiteral("k1"));
    control<QLineEdit>(w, "编辑框2").setText(QStringLiteral("1"));
    control<QAbstractButton>(w, "按钮_搜索").click();
    ASSERT_TRUE(pump_until([&] { return w.runs().live_runs() == 0; }));

    const QAbstractItemModel& rows = *control<QTreeView>(w, "超级列表框1").model();
    ASSERT_EQ(rows.rowCount(), 2);
    // The two engines' rows may arrive in either order, so the sogou row is found by its address.
    int sogou_row = rows.index(0, 1).data().toString() == QStringLiteral("http://s.example/") ? 0 : 1;
    // The escaped title is decoded once and then shown as literal text, not read as markup.
    EXPECT_EQ(rows.index(sogou_row, 2).data().toString(), QStringLiteral("<b>x</b>")); // shown as text
    EXPECT_EQ(rows.index(sogou_row, 1).data(Qt::ToolTipRole).toString(), u(u8"引擎：搜狗"));
    // A row from the default engine carries no engine tooltip.
    EXPECT_FALSE(rows.index(1 - sogou_row, 1).data(Qt::ToolTipRole).isValid()) << "the default engine as before";
    // One keyword and one page mean exactly one request to each chosen engine.
    EXPECT_EQ(sogou.request_count(), 1u);
}

// The chosen engines' suggestion services: where the configuration moves them, else at
// their own addresses.
TEST(SuggestionServices, OfTheChosenEngines) {
    app::AppConfig config;
    // Services are keyed by engine: baidu and 360 are moved, and bing is left out, so it keeps its
    // own service.
    config.suggest_services = {{"baidu", "http://sug.example:81"}, {"360", "http://127.0.0.1:9"}};
    const std::vector<keywords::SuggestionService> services =
        app::suggestion_services({&engines::baidu_engine(), &engines::so360_engine(), &engines::bing_engine()}, config);
    ASSERT_EQ(services.size(), 3u);
    EXPECT_EQ(services[0].url(services[0].service, "a"), keywords::suggestion_url("http://sug.example:81", "a"));
    // 360's moved address goes through 360's own URL form, with the word percent-encoded ("a"
    // becomes %61).
    EXPECT_EQ(services[1].url(services[1].service, "a"), "http://127.0.0.1:9/suggest?format=json&word=%61");
    EXPECT_EQ(services[2].service, engines::bing_engine().suggest_service);
}

} // namespace
