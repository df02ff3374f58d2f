#include "support/FileDialogTyping.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the question of a message box that opens on top of Dialog, for as long as Dialog lives.
void AnswerQuestions(QFileDialog& Dialog, QMessageBox::StandardButton Answer, QString& Asked)
{
    auto* poll = new QTimer(&Dialog);
    QObject::connect(poll, &QTimer::timeout, &Dialog, [&Asked, Answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->button(Answer))
            return;
        Asked = box->text();
        QTest::mouseClick(box->button(Answer), Qt::LeftButton);
    });
    poll->start(10);
}

} // namespace

void TypeFileName(QFileDialog& Dialog, const QString& Name, QMessageBox::StandardButton Answer, QString& Asked)
{
    auto* edit = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* list = Dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!edit || !list) {
        ADD_FAILURE() << "not Qt's file dialog";
        return;
    }
    // The completions of what is typed come from the listed folder: typed before the folder is
    // read, they would pop up at some later key.
    if (!QTest::qWaitFor([list] { return list->model() && list->model()->rowCount(list->rootIndex()) > 0; }, 10000))
        ADD_FAILURE() << "the dialog lists no file";
    edit->setFocus();
    QTest::keyClicks(edit, Name);
    if (QWidget* completions = QApplication::activePopupWidget())
        QTest::keyClick(completions, Qt::Key_Escape);
    AnswerQuestions(Dialog, Answer, Asked);
    QTest::keyClick(edit, Qt::Key_Return);
    if (Dialog.isVisible())
        QTest::keyClick(&Dialog, Qt::Key_Escape);
}
