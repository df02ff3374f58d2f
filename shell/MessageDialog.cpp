#include "shell/MessageDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

#include "model/ModalWindows.h"
#include "model/ShownText.h"
#include "model/TextTables.h"
#include "shell/DialogParts.h"
#include "shell/WindowParts.h"

namespace {

struct TButtonInfo {
    const char* Name;
    // Qt's text of its standard button, which Qt's translation of the run translates.
    const char* Text;
};

// The standard names and captions of the buttons, in button order. Qt has no "All" button: its
// caption is a row of the caption table.
constexpr TButtonInfo kButtons[MsgDlgBtnCount] = {
    {"Yes", "&Yes"},     {"No", "&No"},       {"OK", "OK"},          {"Cancel", "Cancel"},
    {"Abort", "Abort"},  {"Retry", "Retry"},  {"Ignore", "Ignore"},  {"All", nullptr},
    {"NoToAll", "N&o to All"}, {"YesToAll", "Yes to &All"}, {"Help", "Help"}, {"Close", "Close"}};
constexpr int kAllCaption = 486;

// The width a title bar needs to show Caption whole: the text in the bold title font that window
// managers use, a little larger than the window's own, and room for the window's icon and its
// title-bar buttons.
int CaptionWidth(const QWidget& Window, const QString& Caption)
{
    constexpr double kTitleFontScale = 1.25;
    constexpr int kTitleBarControls = 160;
    QFont font = Window.font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * kTitleFontScale);
    else
        font.setPixelSize(int(font.pixelSize() * kTitleFontScale + 0.5));
    return QFontMetrics(font).horizontalAdvance(Caption) + kTitleBarControls;
}

QString StandardCaption(TMsgDlgBtn Button)
{
    const char* text = kButtons[Button].Text;
    return text ? QCoreApplication::translate("QPlatformTheme", text) : CaptionText(kAllCaption);
}

// The longest run of characters without a space that a label may show: a label breaks its lines
// between words only, and a longer word (a file's name) would make the dialog wider than the
// screen and be cut.
constexpr qsizetype kLongestWord = 60;

bool HasLongWord(QStringView Text)
{
    qsizetype run = 0;
    for (const QChar c : Text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestWord)
            return true;
    }
    return false;
}

// The message as plain text, never read as markup (a script's text could otherwise draw what it
// likes): in a label; a long one, which a label would lay out whole before the dialog shows and
// which would make the dialog taller than the screen, or one with a word longer than a line, in a
// box that breaks lines anywhere, scrolls and lays out only what it shows.
QWidget* NewMessage(const QString& Msg, QWidget& Owner)
{
    constexpr qsizetype kLabelCharacters = 2000;
    constexpr qsizetype kLabelLines = 40;
    constexpr int kBoxCharacters = 80;
    constexpr int kBoxLines = 30;
    const QString shown = ShownText(Msg);
    if (shown.size() <= kLabelCharacters && shown.count(u'\n') < kLabelLines && !HasLongWord(shown)) {
        auto* message = NewNamed<QLabel>(&Owner, "Message", shown);
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return message;
    }
    auto* message = NewNamed<QPlainTextEdit>(&Owner, "Message", shown);
    message->setReadOnly(true);
    message->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QFontMetrics metrics(message->font());
    const QSize room = ScreenRoom() * 2 / 3;
    // As many lines as the text takes at about kBoxCharacters a line, and one more for what
    // breaking at words costs.
    qsizetype lines = 1;
    for (const QStringView paragraph : QStringView(shown).split(u'\n'))
        lines += std::max<qsizetype>(1, (paragraph.size() + kBoxCharacters - 1) / kBoxCharacters);
    const int frame = 2 * (message->frameWidth() + int(message->document()->documentMargin())) + 2;
    message->setFixedSize(std::min(room.width(), kBoxCharacters * metrics.averageCharWidth() + frame),
                          std::min(room.height(), int(std::min<qsizetype>(lines, kBoxLines)) * metrics.lineSpacing() + frame));
    return message;
}

QLabel* NewIcon(TMsgDlgType DlgType, QWidget* Owner)
{
    QStyle::StandardPixmap pixmap;
    switch (DlgType) {
    case mtWarning: pixmap = QStyle::SP_MessageBoxWarning; break;
    case mtError: pixmap = QStyle::SP_MessageBoxCritical; break;
    case mtInformation: pixmap = QStyle::SP_MessageBoxInformation; break;
    case mtConfirmation: pixmap = QStyle::SP_MessageBoxQuestion; break;
    default: return nullptr; // custom dialogs have no icon
    }
    auto* icon = NewNamed<QLabel>(Owner, "Image");
    const int size = Owner->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, Owner);
    icon->setPixmap(Owner->style()->standardIcon(pixmap, nullptr, Owner).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    return icon;
}

} // namespace

TMessageDialog::TMessageDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, QWidget* Owner)
    : QDialog(Owner)
{
    // Messages read from left to right whatever the system's setting.
    setLayoutDirection(Qt::LeftToRight);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    if (QLabel* icon = NewIcon(DlgType, this))
        top->addWidget(icon);
    fText = new QVBoxLayout;
    fText->addWidget(NewMessage(Msg, *this));
    top->addLayout(fText, 1);

    auto* row = new QHBoxLayout;
    row->addStretch();
    for (int b = 0; b < MsgDlgBtnCount; ++b)
        if (Buttons & MsgDlgButton(TMsgDlgBtn(b)))
            row->addWidget(AddButton(TMsgDlgBtn(b)));
    row->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The default button is OK when offered, otherwise Yes.
    for (TMsgDlgBtn preferred : {mbOK, mbYes})
        if (Buttons & MsgDlgButton(preferred)) {
            findChild<QPushButton*>(QString::fromLatin1(kButtons[preferred].Name))->setDefault(true);
            break;
        }
}

QPushButton* TMessageDialog::AddButton(TMsgDlgBtn Button)
{
    auto* button = new QPushButton(StandardCaption(Button), this);
    button->setObjectName(QString::fromLatin1(kButtons[Button].Name));
    button->setAutoDefault(false);
    const int result = ModalResultOfButton(Button);
    if (result != TModalWindows::mrNone)
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    fPushButtons.push_back(button);
    return button;
}

void TMessageDialog::SetButtonCaptions(const QStringList& Caption)
{
    // A caller's long caption does not take the button beyond half the screen.
    for (size_t k = 0; k < fPushButtons.size() && qsizetype(k) < Caption.size(); ++k) {
        fPushButtons[k]->setText(ShownCaption(Caption[qsizetype(k)]));
        fPushButtons[k]->setMaximumWidth(ScreenRoom().width() / 2);
    }
}

void TMessageDialog::AddNote(const QString& Note)
{
    auto* note = NewNamed<QLabel>(this, "Note", ShownCaption(Note));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    fText->addWidget(note);
}

void TMessageDialog::SetCaption(const QString& DlgCaption)
{
    const QString caption = ShownCaption(DlgCaption);
    setWindowTitle(caption);
    // A short message makes a narrow dialog, whose title bar would cut the caption; no wider than
    // the screen.
    layout()->addItem(new QSpacerItem(std::min(CaptionWidth(*this, caption), ScreenRoom().width()), 0,
                                      QSizePolicy::Fixed, QSizePolicy::Minimum));
}

void TMessageDialog::reject()
{
    done(TModalWindows::mrCancel);
}

int TMessageDialog::Execute(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons button,
                            const QStringList& Caption, const QString& DlgCaption, bool _center)
{
    TMessageDialog dialog(Msg, DlgType, button, _center ? nullptr : QApplication::activeWindow());
    dialog.SetCaption(DlgCaption);
    dialog.SetButtonCaptions(Caption);
    if (_center) {
        dialog.adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    }
    return dialog.exec();
}

TFormShowText::TFormShowText(const QString& Caption, const QString& Text)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      Edit(new QLineEdit(this))
{
    setWindowTitle(ShownCaption(Caption));
    SetShownText(*Edit, Text);
    QFont font = this->font();
    font.setPointSize(10);
    setFont(font);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setCursorPosition(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(Edit);
    // The box keeps its size: a long text scrolls inside the edit.
    setFixedSize(720, 76);
}

int TFormShowText::Execute(const QString& Caption, const QString& Text)
{
    TFormShowText window(Caption, Text);
    CenterOnMainForm(window);
    window.exec();
    return 0;
}

void CenterOnMainForm(QWidget& Window)
{
    QRect area;
    if (const QWidget* main = QApplication::activeWindow(); main && main != &Window)
        area = main->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    else
        return;
    Window.move(area.center() - Window.rect().center());
}
