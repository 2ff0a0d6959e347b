#pragma once

// 引擎: which engines a Search asks, a button with a checkable entry per engine. The default
// engine alone at first; the choice holds for the program's session, and a run reads it
// when it starts. At least one engine stays chosen.

#include <QToolButton>

#include <vector>

#include "engines/engine_profile.h"

class QAction;

namespace app {

class EngineChoice : public QToolButton {
    Q_OBJECT
public:
    explicit EngineChoice(QWidget* parent = nullptr);

    // The chosen engines, in the order of the list.
    std::vector<const engines::EngineProfile*> chosen() const;

private:
    void show_choice();

    std::vector<std::pair<QAction*, const engines::EngineProfile*>> entries_;
};

} // namespace app
