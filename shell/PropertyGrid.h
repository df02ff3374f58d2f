#pragma once

#include <QTreeWidget>
#include <memory>
#include <vector>

#include "shell/PropertyEditors.h"

class TQuorima;

// The object inspector: one row per published property of the inspected object, each edited by
// the property editor of its type (PropertyEditors.h). Typed values are taken when the edit
// ends; the dialog button of a row runs its editor's Edit.
class TPropertyGrid : public QTreeWidget {
    Q_OBJECT

public:
    explicit TPropertyGrid(TQuorima* Quorima, QWidget* Owner = nullptr);
    ~TPropertyGrid() override;

    // Shows the properties of one object; an empty list clears the inspector.
    void Inspect(const std::vector<TPublishedProperty>& Properties);
    void ClearInspector() { Inspect({}); }
    // The editor of a row and the widget that shows its value, by property name (nil when there
    // is no such row).
    TcxPropertyEditor* Editor(const QString& Name) const;
    QWidget* ValueWidget(const QString& Name) const;
    // Reads every shown value again.
    void RefreshValues();

signals:
    // A property was changed through the inspector.
    void PropertyChanged();

private:
    // The widgets of a row reach its editor weakly: a widget of an object no longer inspected
    // may still report the end of an edit while it goes.
    QWidget* NewValueWidget(const std::shared_ptr<TcxPropertyEditor>& Editor);
    void Changed();

    TQuorima* fQuorima;
    std::vector<std::shared_ptr<TcxPropertyEditor>> fEditors;
};
