#include "shell/FormSelectAction.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/DialogParts.h"
#include "shell/MessageDialog.h"

namespace {

// Reads a quoted item from Text at Position (on the opening quote); Position ends after the
// closing quote, or at the end of the text when there is none.
QString ExtractQuoted(const QString& Text, qsizetype& Position, QChar Quote)
{
    QString item;
    ++Position;
    while (Position < Text.size()) {
        const QChar c = Text[Position++];
        if (c != Quote) {
            item += c;
            continue;
        }
        if (Position < Text.size() && Text[Position] == Quote) {
            item += Quote;
            ++Position;
            continue;
        }
        break;
    }
    return item;
}

// Scripts may hand any numbers: the window and its parts stay within the screen.
int Bounded(int Value, int Limit)
{
    return std::clamp(Value, 1, std::max(Limit, 1));
}

QSize ScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(4096, 4096);
}

} // namespace

QStringList SplitDelimitedText(const QString& Text, QChar Delimiter, QChar Quote)
{
    QStringList items;
    const bool quoting = !Quote.isNull();
    qsizetype p = 0;
    while (p < Text.size()) {
        if (quoting && Text[p] == Quote)
            items.append(ExtractQuoted(Text, p, Quote));
        else {
            const qsizetype start = p;
            while (p < Text.size() && (Delimiter.isNull() || Text[p] != Delimiter))
                ++p;
            items.append(Text.mid(start, p - start));
        }
        if (!Delimiter.isNull() && p < Text.size() && Text[p] == Delimiter) {
            ++p;
            if (p == Text.size())
                items.append(QString());
        }
    }
    return items;
}

TFormSelectAction::TFormSelectAction(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    ButtonGroupActions = new QWidget;
    ButtonGroupActions->setObjectName(QStringLiteral("ButtonGroupActions"));
    fButtonsLayout = new QVBoxLayout(ButtonGroupActions);
    fButtonsLayout->setContentsMargins(2, 2, 2, 2);
    fButtonsLayout->setSpacing(2);
    fButtonsLayout->addStretch();
    scroll->setWidget(ButtonGroupActions);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    resize(507, 549);
}

void TFormSelectAction::SetActions(const QStringList& Texts, int ButtonHeight, int FontHeight)
{
    ButtonGroupActions->setFont(FontOfHeight(ButtonGroupActions->font(), FontHeight));
    const int height = Bounded(ButtonHeight, ScreenSize().height());
    for (int i = 0; i < Texts.size(); ++i) {
        auto* button = new QPushButton(Texts[i], ButtonGroupActions);
        button->setObjectName(QStringLiteral("ButtonAction%1").arg(i + 1));
        button->setFixedHeight(height);
        connect(button, &QPushButton::clicked, this, [this, i] { ButtonGroupActionsButtonClicked(i); });
        fButtonsLayout->insertWidget(i, button);
    }
}

void TFormSelectAction::ButtonGroupActionsButtonClicked(int Index)
{
    ReturnValue = Index + 1;
    accept();
}

int TFormSelectAction::Execute(const QString& _title, const QString& _actions, QChar _delimiter, QChar _quotechar,
                               int _width, int _height, int _buttonHeight, int _fontHeight)
{
    TFormSelectAction form;
    form.setWindowTitle(_title);
    const QSize screen = ScreenSize();
    form.setFixedSize(Bounded(_width, screen.width()), Bounded(_height, screen.height()));
    form.SetActions(SplitDelimitedText(_actions, _delimiter, _quotechar), _buttonHeight, _fontHeight);
    CenterOnMainForm(form);
    return form.exec() == QDialog::Accepted ? form.ReturnValue : 0;
}
