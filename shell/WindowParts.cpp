#include "shell/WindowParts.h"

#include "model/Errors.h"
#include "model/QuorimaDialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* NewOkCancelRow(QDialog& Dialog, QWidget* Parent, QPushButton*& Ok, QPushButton*& Cancel)
{
    Ok = NewNamed<QPushButton>(Parent, "ButtonOk");
    Cancel = NewNamed<QPushButton>(Parent, "ButtonCancel");
    QObject::connect(Ok, &QPushButton::clicked, &Dialog, &QDialog::accept);
    QObject::connect(Cancel, &QPushButton::clicked, &Dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Ok);
    row->addWidget(Cancel);
    return row;
}

void ReportFailures(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const EQuorimaError& e) {
        TQuorimaDialogs::ShowError(e.Message());
    } catch (const std::exception& e) {
        TQuorimaDialogs::ShowError(QString::fromLocal8Bit(e.what()));
    }
}
