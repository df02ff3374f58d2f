#pragma once

#include <QStringList>
#include <functional>
#include <map>

#include "model/Container.h"
#include "model/Script.h"
#include "model/Table.h"
#include "support/ModelFixture.h"
#include "support/QtApplication.h"

// Runs scripts as C++: a script's text names an action the test registered; a text without one
// runs nothing and succeeds. Every text run is recorded.
class TFakeScriptHost : public TScriptHost {
public:
    std::map<QString, std::function<bool()>> Actions;
    QStringList Ran;

    bool RunScript(const QString& Code) override
    {
        Ran << Code;
        const auto action = Actions.find(Code);
        return action == Actions.end() || action->second();
    }
};

// A project with tables built in code and scripts run by a fake host, for the table views.
class TTableFixture : public TModelFixture {
protected:
    TTableFixture()
    {
        EnsureQtApplication();
        Quorima.SetScriptHost(&Host);
    }

    // A table of the tables root with the columns and rows given (row by row); every field is a
    // text field unless Types says otherwise.
    TTable* TableOf(const QStringList& Names, const QList<QStringList>& Rows, const QList<TFieldType>& Types = {})
    {
        TTable* table = Project->TablesContainer()->NewChild<TTable>(nullptr);
        for (int i = 0; i < Names.size(); ++i) {
            TField* field = table->AddField();
            field->SetName(Names[i]);
            field->SetFieldType(i < Types.size() ? Types[i] : cftString);
        }
        for (const QStringList& row : Rows)
            for (int i = 0; i < Names.size(); ++i)
                table->GetFieldByIndex(i)->Data().append(row[i]);
        return table;
    }

    // A project script whose text is Text (the host runs the action registered under Text).
    TScript* ScriptOf(const QString& Name, const QString& Text)
    {
        TScript* script = Project->ScriptsContainer()->NewChild<TScript>(nullptr);
        script->AssignName(Name);
        script->Context()->SetText(Text);
        return script;
    }

    // The values of a column.
    static QStringList Column(const TTable& Table, int Index) { return Table.GetFieldByIndex(Index)->Data().ToStringList(); }

    TFakeScriptHost Host;
};
