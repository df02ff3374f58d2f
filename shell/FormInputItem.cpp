#include "shell/FormInputItem.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include "model/Table.h"
#include "shell/DialogParts.h"
#include "shell/MessageDialog.h"
#include "shell/TranslateForm.h"

QStringList DistinctFieldValues(const TField* Field)
{
    QStringList values;
    if (!Field)
        return values;
    QSet<QString> seen;
    for (const QString& value : Field->Data())
        if (const QString key = value.toCaseFolded(); !seen.contains(key)) {
            seen.insert(key);
            values.append(value);
        }
    return values;
}

TFormInputItem::TFormInputItem(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      GroupBox(new QGroupBox(this)),
      ComboBoxItem(new QComboBox(GroupBox))
{
    setFont(DesignFont(13));
    GroupBox->setObjectName(QStringLiteral("GroupBox"));
    ComboBoxItem->setObjectName(QStringLiteral("ComboBoxItem"));
    // A drop-down list that also accepts typing; a typed text never becomes an item.
    ComboBoxItem->setEditable(true);
    ComboBoxItem->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxItem->setMaxVisibleItems(16);
    (new QVBoxLayout(GroupBox))->addWidget(ComboBoxItem);

    const TButtonPanel bottom = NewButtonPanel(this, 38, "ButtonOk", QStringLiteral("Ok"), "ButtonCancel", {150, 30});
    PanelBottom = bottom.Panel;
    ButtonOk = bottom.Ok;
    ButtonCancel = bottom.Cancel;
    connect(ButtonOk, &QPushButton::clicked, this, &TFormInputItem::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormInputItem::ButtonCancelClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(GroupBox);
    layout->addWidget(PanelBottom);
    setFixedSize(600, 114);
}

void TFormInputItem::SetField(const TField* Value)
{
    fField = Value;
    ComboBoxItem->clear();
    ComboBoxItem->addItems(DistinctFieldValues(Value));
    ComboBoxItem->setCurrentIndex(-1);
}

void TFormInputItem::ButtonOkClick()
{
    // Only an item of the list is a choice, also when its text was typed.
    const int index = ComboBoxItem->findText(ComboBoxItem->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    fResult = index >= 0 ? ComboBoxItem->itemText(index) : QString();
    accept();
}

void TFormInputItem::ButtonCancelClick()
{
    fResult.clear();
    reject();
}

QString TFormInputItem::Execute(const QString& Caption, const QString& GroupCaption, const TField* Field)
{
    TFormInputItem form;
    TranslateForm(&form);
    form.setWindowTitle(Caption);
    form.GroupBox->setTitle(GroupCaption);
    form.SetField(Field);
    CenterOnMainForm(form);
    form.exec();
    return form.Result();
}
