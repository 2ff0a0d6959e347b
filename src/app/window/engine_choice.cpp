/*
 * Builds a tool button whose popup menu holds one checkable action for each engine of
 * engines::all_engines(). The menu's check marks are the only state: chosen() reads the checked
 * actions from entries_ in menu order, and each toggle refreshes the caption and tooltip through
 * show_choice.
 */
#include "app/window/engine_choice.h"

#include <QAction>
#include <QMenu>
#include <QStringList>

#include "app/window/gbk_qstring.h"
#include "app/window/ui_texts.h"
#include "engines/engine_list.h"

namespace app {

EngineChoice::EngineChoice(QWidget* parent) : QToolButton(parent) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("菜单_引擎"));
    for (const engines::EngineProfile* engine : engines::all_engines()) {
        QAction* action = menu->addAction(
            QString::fromUtf8(engine->name_utf8.data(), static_cast<qsizetype>(engine->name_utf8.size())));
        action->setObjectName(
            QStringLiteral("引擎_") +
            QString::fromUtf8(engine->short_name.data(), static_cast<qsizetype>(engine->short_name.size())));
        action->setCheckable(true);
        // Pointers are compared, so only the profile that is the list's first starts checked.
        action->setChecked(engine == engines::all_engines().front());
        connect(action, &QAction::toggled, this, [this, action](bool checked) {
            // Nothing chosen would make Search ask nothing: the last one stays.
            if (!checked && chosen().empty())
                action->setChecked(true);
            show_choice();
        });
        entries_.emplace_back(action, engine);
    }
    setMenu(menu);
    setPopupMode(QToolButton::InstantPopup);
    show_choice();
}

// Walks entries_ in the order the menu was built, so the result follows engines::all_engines().
std::vector<const engines::EngineProfile*> EngineChoice::chosen() const {
    std::vector<const engines::EngineProfile*> engines;
    for (const auto& [action, engine] : entries_)
        if (action->isChecked())
            engines.push_back(engine);
    return engines;
}

void EngineChoice::show_choice() {
    const std::vector<const engines::EngineProfile*> engines = chosen();
    QStringList names;
    for (const engines::EngineProfile* engine : engines)
        names << QString::fromUtf8(engine->name_utf8.data(), static_cast<qsizetype>(engine->name_utf8.size()));
    // One engine by its name; several by their number, the names in the tooltip.
    setText(gbk_to_qstring(ui_texts::engines_caption()) +
            (engines.size() == 1 ? names.front()
                                 : QString::number(engines.size()) + gbk_to_qstring(ui_texts::engines_count_suffix())));
    // Escaped: the names of engines the user added are the user's own text.
    setToolTip(names.join(QStringLiteral("、")).toHtmlEscaped());
}

} // namespace app
