#include "model/Container.h"
#include "model/Page.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/QuorimaDialogs.h"
#include "model/Table.h"
#include "model/TextTables.h"
#include "shell/ColumnFilter.h"
#include "shell/DataSetFilter.h"
#include "shell/DataSetModel.h"
#include "shell/FilterBar.h"
#include "shell/FormCustomFilter.h"
#include "shell/FormEnter.h"
#include "shell/FormFilterBuilder.h"
#include "shell/FormFunctions.h"
#include "shell/FormGridShow.h"
#include "shell/FormSearchDataBaseTable.h"
#include "shell/FormMain.h"
#include "shell/FormScan.h"
#include "shell/FrameDataSet.h"
#include "shell/FrameGrid.h"
#include "shell/MessageDialog.h"
#include "shell/QtTranslation.h"
#include "shell/QuorimaPrinter.h"
#include "shell/QuorimaRegistry.h"
#include "shell/ShellModalWindows.h"
#include "shell/TranslateForm.h"
#include "support/LanguageScope.h"
#include "support/QtApplication.h"
#include "support/SampleResults.h"
#include "tools/sample/SampleExam.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <algorithm>
#include <functional>
#include <vector>

// The windows a new user meets, in each of the four languages, rendered offscreen and saved as
// pictures under the build folder (screenshots/<language>/<window>.png). Window by window, every
// text on the screen must come from the language's text tables, from Qt's translation into the
// language, or from the user's own data; no text may be cut, and no button may stand in for a
// picture with a few letters.

namespace {

const char* const kLanguageFolders[LanguageCount] = {"en", "az", "ru", "tr"};
const QString kSampleFolder = QStringLiteral(ZENTAVIO_SAMPLE_FOLDER);
const QString kExamName = QStringLiteral("Buraxılış imtahanı");

// Remembers which of Qt's texts the windows asked for, so that what Qt translated them into counts
// as the language's own.
class TQtTextRecorder : public QTranslator {
public:
    struct TText {
        QByteArray Context;
        QByteArray Source;
        QByteArray Disambiguation;
        bool operator==(const TText&) const = default;
    };

    QString translate(const char* Context, const char* Source, const char* Disambiguation, int) const override
    {
        if (fRecording) {
            const TText text{Context, Source, Disambiguation};
            if (std::find(fTexts.begin(), fTexts.end(), text) == fTexts.end())
                fTexts.push_back(text);
        }
        return {};
    }
    bool isEmpty() const override { return false; }

    // Qt's texts as the language has them, with its placeholders ("%1", "%n") open.
    std::vector<QRegularExpression> Translations(bool English)
    {
        fRecording = false;
        std::vector<QRegularExpression> patterns;
        for (const TText& text : fTexts) {
            const QString translated = QCoreApplication::translate(text.Context, text.Source, text.Disambiguation);
            if (English || translated != QString::fromUtf8(text.Source) || IsNeutral(translated))
                patterns.push_back(Pattern(translated, QStringLiteral("%[0-9n]")));
        }
        fRecording = true;
        return patterns;
    }

    // A text that no language owns: numbers, signs, file-type names, units and the product's names.
    static bool IsNeutral(QString Text)
    {
        static const QRegularExpression tokens(QStringLiteral(
            "\\b(HTML|XML|CSV|TXT|XLSX?|ZWF|BMP|JPE?G|PNG|TIFF?|PDF|A4|Zentavio|Quorimm?a|zentavio|Ctrl|Alt|Shift|"
            "mm|pt|x|KiB|MiB|GiB)\\b"));
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
        return !Text.remove(tokens).contains(word);
    }

    // A table or Qt text as a pattern of the texts it becomes: Placeholders match any text.
    static QRegularExpression Pattern(const QString& Text, const QString& Placeholders)
    {
        QString pattern;
        const QStringList parts = Text.split(QRegularExpression(Placeholders));
        for (qsizetype i = 0; i < parts.size(); ++i)
            pattern += (i ? QStringLiteral(".*") : QString()) + QRegularExpression::escape(Plain(parts[i]));
        return QRegularExpression(QStringLiteral("\\A(?:%1)\\z").arg(pattern),
                                  QRegularExpression::DotMatchesEverythingOption);
    }

    // A text as it shows: without the marks of mnemonics.
    static QString Plain(QString Text)
    {
        Text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        Text.remove(u'&');
        return Text.replace(u'\x01', u'&');
    }

private:
    mutable std::vector<TText> fTexts;
    bool fRecording = true;
};

// What one window shows: each text with the widget that shows it, and the findings.
struct TWindowCheck {
    QString Window;
    QStringList Findings;

    void Find(const QWidget& Widget, const QString& What)
    {
        Findings << QStringLiteral("%1 (%2 %3): %4")
                        .arg(Window, QString::fromLatin1(Widget.metaObject()->className()), Widget.objectName(), What);
    }
};

class Screenshots : public ::testing::Test {
protected:
    Screenshots()
    {
        EnsureQtApplication();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, fSettings.path());
        fRegistry = std::make_unique<TQuorimaRegistry>();
        fWindows = std::make_unique<TShellModalWindows>(fRegistry.get());
        SetModalWindows(fWindows.get());
        // What the file dialog lists in the exam's folder: a folder and an earlier export.
        QDir(fData.path()).mkpath(QStringLiteral("Arxiv"));
        QFile earlier(fData.filePath(QStringLiteral("nəticələr.csv")));
        EXPECT_TRUE(earlier.open(QIODevice::WriteOnly));
    }
    ~Screenshots() override
    {
        SetModalWindows(nullptr);
        QCoreApplication::removeTranslator(&fRecorder);
        InstallQtTranslation(lgEnglish);
        SetLanguageIndex(lgEnglish);
    }

    // The sample exam in the language of the run, its results table filled as scanning its
    // scans fills it, saved into the test's folder.
    QString SampleWithResults(int Language)
    {
        TQuorima quorima;
        quorima.SetProject(std::make_unique<TProject>(&quorima));
        TSampleExam::Build(*quorima.Project(), Language);
        TTable* results = nullptr;
        const TContainer& tables = *quorima.Project()->TablesContainer();
        for (int i = 0; i < tables.Count(); ++i)
            if (auto* table = dynamic_cast<TTable*>(tables.GetItem(i));
                table && table->Name() == TSampleNames::Of(Language).Results)
                results = table;
        if (!results)
            return {};
        for (const TSampleResult& result : SampleResults()) {
            const QStringList row = {result.Sheet, result.Number, result.Name, result.Answers,
                                     QString::number(result.Correct),
                                     QString::number(result.Correct * 100.0 / double(TSampleExam::kQuestions))};
            for (int f = 0; f < results->FieldsCount() && f < row.size(); ++f)
                results->GetFieldByIndex(f)->Data() << row[f];
        }
        const QString path = fData.filePath(TSampleExam::ProjectFileName(Language));
        quorima.SaveToFile(2, 0, path);
        return path;
    }

    // Switches the whole run to Language: the tables, Qt's texts, and the recorder on top.
    void UseLanguage(int Language)
    {
        SetLanguageIndex(Language);
        ASSERT_TRUE(InstallQtTranslation(Language)) << "Qt's translation of language " << Language;
        QCoreApplication::removeTranslator(&fRecorder);
        QCoreApplication::installTranslator(&fRecorder);
        fLanguage = Language;
    }

    // Every text the tables hold in the language, as patterns: each text, and each part of a
    // grid text made of a caption and a hint ("Open|Opens an existing filter") or of a file type's
    // name and masks ("Filters (.flt)|.flt"), as the windows show them apart.
    std::vector<QRegularExpression> TablePatterns() const
    {
        static const QRegularExpression masks(QStringLiteral(" \\([^)]*\\)$"));
        std::vector<QRegularExpression> patterns;
        for (auto [read, count] : {std::pair{&CaptionTextIn, CaptionRowCount}, {&MessageTextIn, MessageRowCount}})
            for (int row = 0; row < count; ++row) {
                const QString text = read(row, fLanguage);
                QStringList parts = text.isEmpty() ? QStringList() : text.split(u'|');
                if (parts.size() > 1)
                    parts << text << QString(parts[0]).remove(masks);
                for (const QString& part : parts)
                    patterns.push_back(TQtTextRecorder::Pattern(part, QStringLiteral("%[sd]")));
            }
        return patterns;
    }
    static QString CaptionTextIn(int Row, int Language) { return CaptionText(Row, Language); }
    static QString MessageTextIn(int Row, int Language) { return MessageText(Row, Language); }

    // The user's own data that windows show as it is.
    bool IsData(const QString& Text) const
    {
        return Text == TFormMain::MakeCaption(fProjectPath) || Text.startsWith(fData.path()) || QFileInfo::exists(Text) ||
               Text == QDir::home().dirName() || QFileInfo::exists(QDir(fData.path()).filePath(Text)) ||
               Text == QStringLiteral("https://zentavio.example") ||
               QStringList({"English", "Azərbaycanca", "Русский", "Türkçe"}).contains(Text) ||
               Text.contains(kExamName);
    }

    void CheckText(TWindowCheck& Check, const QWidget& Widget, const QString& Shown)
    {
        // A file type of a file dialog is its name and its masks, "Name (*.a *.b)".
        static const QRegularExpression masks(QStringLiteral(" \\((\\*\\.?[^ )]*( |\\)))+$"));
        const QString text = TQtTextRecorder::Plain(Shown).remove(masks).trimmed();
        if (text.isEmpty() || TQtTextRecorder::IsNeutral(text) || IsData(text))
            return;
        for (const auto* patterns : {&fTablePatterns, &fQtPatterns})
            for (const QRegularExpression& pattern : *patterns)
                if (pattern.match(text).hasMatch())
                    return;
        Check.Find(Widget, QStringLiteral("\"%1\" is not a text of this language").arg(text));
    }

    void CheckFits(TWindowCheck& Check, const QWidget& Widget, const QString& Text, int Needed, int Available)
    {
        if (Needed > Available)
            Check.Find(Widget, QStringLiteral("\"%1\" is cut (%2 of %3 pixels)").arg(Text).arg(Available).arg(Needed));
    }

    void CheckLabel(TWindowCheck& Check, const QLabel& Label)
    {
        if (Label.text().isEmpty())
            return;
        QString text = Label.text();
        if (Qt::mightBeRichText(text) && Label.textFormat() != Qt::PlainText) {
            QTextDocument document;
            document.setHtml(text);
            text = document.toPlainText();
        }
        CheckText(Check, Label, text);
        const QRect room = Label.contentsRect();
        if (Label.wordWrap())
            CheckFits(Check, Label, text, Label.heightForWidth(room.width()), room.height());
        else
            CheckFits(Check, Label, text, Label.fontMetrics().boundingRect(TQtTextRecorder::Plain(text)).width(),
                      room.width());
    }

    void CheckButton(TWindowCheck& Check, const QAbstractButton& Button)
    {
        if (Button.inherits("QTableCornerButton"))
            return; // the blank corner of a table, no button to the eye
        CheckText(Check, Button, Button.toolTip());
        const auto* tool = qobject_cast<const QToolButton*>(&Button);
        const bool textShown = !Button.text().isEmpty() &&
                               !(tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !Button.icon().isNull());
        // A button of picture size shows a picture, not letters.
        if (Button.width() <= 40 && Button.height() <= 40) {
            if (textShown && !TQtTextRecorder::IsNeutral(Button.text()))
                Check.Find(Button, QStringLiteral("picture button with the text \"%1\"").arg(Button.text()));
            if (Button.icon().isNull() && !textShown)
                Check.Find(Button, QStringLiteral("button without picture or text"));
        }
        if (!textShown)
            return;
        CheckText(Check, Button, Button.text());
        const QString plain = TQtTextRecorder::Plain(Button.text());
        const int textWidth = Button.fontMetrics().horizontalAdvance(plain);
        if (const auto* push = qobject_cast<const QPushButton*>(&Button)) {
            QStyleOptionButton option;
            option.initFrom(push);
            const QRect contents = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            const int icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
            CheckFits(Check, Button, plain, textWidth + icon, contents.width());
        } else if (qobject_cast<const QCheckBox*>(&Button)) {
            CheckFits(Check, Button, plain, Button.sizeHint().width(), Button.width());
        }
    }

    void CheckComboBox(TWindowCheck& Check, const QComboBox& Box)
    {
        CheckText(Check, Box, Box.toolTip());
        if (Box.isEditable())
            return; // what is typed is the user's
        const QString text = Box.currentText().isEmpty() ? Box.placeholderText() : Box.currentText();
        CheckText(Check, Box, text);
        QStyleOptionComboBox option;
        option.initFrom(&Box);
        const QRect field = Box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &Box);
        const int icon = Box.itemIcon(Box.currentIndex()).isNull() ? 0 : Box.iconSize().width() + 4;
        CheckFits(Check, Box, text, Box.fontMetrics().horizontalAdvance(text) + icon, field.width());
    }

    void CheckOthers(TWindowCheck& Check, QWidget& Widget)
    {
        if (auto* group = qobject_cast<QGroupBox*>(&Widget)) {
            CheckText(Check, Widget, group->title());
            CheckFits(Check, Widget, group->title(),
                      group->fontMetrics().horizontalAdvance(TQtTextRecorder::Plain(group->title())) + 16,
                      group->width());
        } else if (auto* edit = qobject_cast<QLineEdit*>(&Widget)) {
            CheckText(Check, Widget, edit->placeholderText());
        } else if (auto* tabs = qobject_cast<QTabBar*>(&Widget)) {
            for (int tab = 0; tab < tabs->count(); ++tab) {
                CheckText(Check, Widget, tabs->tabText(tab));
                CheckFits(Check, Widget, tabs->tabText(tab),
                          tabs->fontMetrics().horizontalAdvance(TQtTextRecorder::Plain(tabs->tabText(tab))),
                          tabs->tabRect(tab).width());
            }
        } else if (auto* bar = qobject_cast<QMenuBar*>(&Widget)) {
            for (QAction* menu : bar->actions())
                CheckText(Check, Widget, menu->text());
        } else if (auto* places = qobject_cast<QListView*>(&Widget);
                   places && places->objectName() == u"sidebar" && places->model()) {
            // The places of Qt's file dialog: Qt's names ("Computer") and the user's folders.
            for (int row = 0; row < places->model()->rowCount(); ++row) {
                const QModelIndex place = places->model()->index(row, 0);
                const QString name = place.data().toString();
                CheckText(Check, Widget, name);
                CheckFits(Check, Widget, name, places->sizeHintForIndex(place).width(),
                          places->viewport()->width());
            }
        } else if (auto* header = qobject_cast<QHeaderView*>(&Widget)) {
            // Qt's own lists (the files of a folder) have Qt's column titles; the program's
            // tables have the project's.
            auto* view = qobject_cast<QAbstractItemView*>(Widget.parentWidget());
            auto* dialog = qobject_cast<QFileDialog*>(Widget.window());
            if (view && dialog && header->orientation() == Qt::Horizontal) {
                for (int section = 0; section < header->count(); ++section)
                    if (!header->isSectionHidden(section))
                        CheckText(Check, Widget, header->model()->headerData(section, Qt::Horizontal).toString());
                CheckFileList(Check, Widget, *view->model(), view->rootIndex());
                CheckCells(Check, *view, *header);
            }
        }
    }

    // The cells of Qt's list of files show their texts whole.
    void CheckCells(TWindowCheck& Check, const QAbstractItemView& View, const QHeaderView& Header)
    {
        // An item view draws a cell's text within the margins of its focus frame.
        const int margins = 2 * (View.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &View) + 1);
        const QAbstractItemModel& files = *View.model();
        for (int row = 0; row < files.rowCount(View.rootIndex()); ++row)
            for (int column = 1; column < Header.count(); ++column) {
                const QString text = files.index(row, column, View.rootIndex()).data().toString();
                CheckFits(Check, View, text, View.fontMetrics().horizontalAdvance(text) + margins,
                          Header.sectionSize(column));
            }
        // No column lies beyond the list's right edge.
        const int last = Header.logicalIndexAt(Header.length() - 1);
        CheckFits(Check, View, Header.model()->headerData(last, Qt::Horizontal).toString(),
                  Header.sectionPosition(last) + Header.sectionSize(last), View.viewport()->width());
    }

    // The kinds of the files listed ("Folder", "png File") are Qt's texts too; their sizes are
    // written in the language, their dates in figures.
    void CheckFileList(TWindowCheck& Check, QWidget& Widget, const QAbstractItemModel& Files, const QModelIndex& Folder)
    {
        enum { kSizeColumn = 1, kKindColumn = 2, kDateColumn = 3 };
        static const QLocale::Language kLocales[LanguageCount] = {QLocale::English, QLocale::Azerbaijani,
                                                                  QLocale::Russian, QLocale::Turkish};
        ASSERT_GT(Files.rowCount(Folder), 0) << "the file list has not been read";
        for (int row = 0; row < Files.rowCount(Folder); ++row) {
            CheckText(Check, Widget, Files.index(row, kKindColumn, Folder).data().toString());
            const QString size = Files.index(row, kSizeColumn, Folder).data().toString();
            if (!size.isEmpty() && size != QLocale(kLocales[fLanguage]).formattedDataSize(0))
                CheckText(Check, Widget, size);
            CheckText(Check, Widget, Files.index(row, kDateColumn, Folder).data().toString());
        }
    }

    // Checks every text of Window that is on the screen and saves its picture as Name.
    void Check(QWidget& Window, const QString& Name, bool TitleBarWidthMatters = false)
    {
        QApplication::processEvents();
        fTablePatterns = TablePatterns();
        fQtPatterns = fRecorder.Translations(fLanguage == lgEnglish);
        TWindowCheck check{QStringLiteral("%1/%2").arg(QLatin1String(kLanguageFolders[fLanguage]), Name), {}};
        CheckText(check, Window, Window.windowTitle());
        if (TitleBarWidthMatters) {
            QFont title = Window.font();
            title.setBold(true);
            CheckFits(check, Window, Window.windowTitle(), QFontMetrics(title).horizontalAdvance(Window.windowTitle()) + 96,
                      Window.width());
        }
        QStringList choices; // the texts of the window's radio buttons, which must tell them apart
        for (QWidget* widget : Window.findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(&Window) || widget->window() != &Window)
                continue;
            if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
                const QString choice = TQtTextRecorder::Plain(radio->text());
                if (choices.contains(choice))
                    check.Find(*radio, QStringLiteral("two choices read \"%1\"").arg(choice));
                choices << choice;
            }
            if (auto* label = qobject_cast<QLabel*>(widget))
                CheckLabel(check, *label);
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                CheckButton(check, *button);
            else if (auto* box = qobject_cast<QComboBox*>(widget))
                CheckComboBox(check, *box);
            else
                CheckOthers(check, *widget);
        }
        EXPECT_TRUE(check.Findings.isEmpty()) << check.Findings.join(u'\n').toStdString();
        const QString folder = QStringLiteral(ZENTAVIO_SCREENSHOTS "/%1").arg(QLatin1String(kLanguageFolders[fLanguage]));
        QDir().mkpath(folder);
        EXPECT_TRUE(Window.grab().save(QDir(folder).filePath(Name + QStringLiteral(".png")))) << Name.toStdString();
        ++fShots;
    }

    // Runs Open, which opens a modal window of class T, checks that window (and, with More, the
    // window again after More has changed it) and closes it, through Close where given.
    template <typename T>
    void CheckModal(const QString& Name, const std::function<void()>& Open, bool TitleBarWidthMatters = false,
                    const std::function<QString(T&)>& More = {}, const std::function<void(T&)>& Close = {})
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!window)
                return;
            seen = true;
            // Qt's file dialog reads its folder in a thread of its own.
            for (int wait = 0; wait < 20; ++wait) {
                QTest::qWait(10);
                QApplication::processEvents();
            }
            Check(*window, Name, TitleBarWidthMatters);
            if (More) {
                const QString moreName = More(*window);
                QApplication::processEvents();
                Check(*window, moreName, TitleBarWidthMatters);
            }
            if (Close)
                Close(*window);
            else
                window->reject();
        });
        Open();
        EXPECT_TRUE(seen) << Name.toStdString() << " did not show";
    }

    // The windows of the database view's filters and search, and the table's own windows: the
    // filter list of a column, the custom filter, the filter builder with a group of conditions
    // and its save dialog, the view with its filter in words, the search bar, the table's
    // functions and the table window in both of its views.
    void CheckFilterWindows(TFormMain& Main)
    {
        TFrameDataSet& view = *Main.FrameDataSetQuorimar;
        const int score = view.ClientDataSet->columnCount() - 1;
        TColumnFilterPopup* popup = view.FilterBar->ShowColumnFilter(score);
        Check(*popup, QStringLiteral("column-filter"));
        popup->close();
        CheckModal<TFormCustomFilter>(QStringLiteral("custom-filter"), [&] { view.FilterBar->ShowCustomFilter(score); });
        CheckModal<TFormFilterBuilder>(
            QStringLiteral("filter-builder"), [&] { view.FilterBar->ShowFilterBuilder(); }, false,
            [this](TFormFilterBuilder& Builder) {
                Builder.AddCondition({});
                Builder.AddGroup({});
                Builder.AddCondition({1});
                CheckModal<QFileDialog>(QStringLiteral("filter-save-dialog"), [&] { Builder.ButtonSaveAs->click(); });
                return QStringLiteral("filter-builder-conditions");
            });
        view.Filter->SetColumnFilter(score, TFilterNode::Condition(score, TFilterOperator::Greater, QStringLiteral("50")));
        Check(Main, QStringLiteral("main-filtered"));
        view.Filter->ClearFilter();
        TFormSearchDataBaseTable* search = TFormSearchDataBaseTable::Execute(&view, view.Table());
        search->SearchBoxKodAndStok->setText(QStringLiteral("ə"));
        Check(*search, QStringLiteral("search"));
        search->close();
        TTable& table = *view.Table();
        CheckModal<TFormFunctions>(QStringLiteral("functions"), [&] { fWindows->ShowFunctionsWindow(table); });
        CheckModal<TFormGridShow>(
            QStringLiteral("table-window"), [&] { fWindows->ShowModalTable(table, table.Name()); }, false,
            [](TFormGridShow& Window) {
                Window.ButtonDatabase->click();
                return QStringLiteral("table-window-database");
            });
    }

    QTemporaryDir fSettings;
    QTemporaryDir fData;
    QString fProjectPath;
    std::unique_ptr<TQuorimaRegistry> fRegistry;
    std::unique_ptr<TShellModalWindows> fWindows;
    TQtTextRecorder fRecorder;
    int fLanguage = lgEnglish;
    std::vector<QRegularExpression> fTablePatterns;
    std::vector<QRegularExpression> fQtPatterns;
    int fShots = 0;
};

} // namespace

TEST_F(Screenshots, EveryWindowANewUserMeetsSpeaksTheChosenLanguageWhole)
{
    for (int language = 0; language < LanguageCount; ++language) {
        UseLanguage(language);
        TFormEnter enter({});
        enter.ComboBoxExLanguage->setCurrentIndex(language);
        enter.ComboBoxExLanguageSelect();
        enter.show();
        Check(enter, QStringLiteral("start"));

        TFormMain main(&enter, *fRegistry);
        TranslateForm(&main);
        main.resize(1024, 720);
        main.show();
        Check(main, QStringLiteral("main-empty"));
        fProjectPath = SampleWithResults(language);
        ASSERT_FALSE(fProjectPath.isEmpty());
        main.FileOpen(fProjectPath);
        ASSERT_TRUE(main.FrameGridQuorimar->isVisible());
        Check(main, QStringLiteral("main-results"));
        main.ButtonDatabaseClick();
        Check(main, QStringLiteral("main-database"));
        CheckFilterWindows(main);

        TQuorima& quorima = *main.Quorima();
        quorima.SetScanFolderLocation(QDir(kSampleFolder).filePath(TSampleExam::kScansFolder));
        quorima.Project()->Setexamname(kExamName);
        TFormScan scan(quorima, *fRegistry, &main);
        TranslateForm(&scan);
        scan.LabelNameAndDateTime->setText(
            FormatText(CaptionText(320), {quorima.Project()->examname(), QStringLiteral("2024-05-20")}));
        scan.show();
        Check(scan, QStringLiteral("scan"));
        scan.hide();

        CheckModal<TMessageDialog>(QStringLiteral("message"), [] {
            TQuorimaDialogs::Inform(MessageText(125), mtInformation, QStringLiteral("Zentavio"));
        }, true);
        CheckModal<TMessageDialog>(QStringLiteral("question"), [] { TQuorimaDialogs::Confirm(MessageText(59)); }, true);
        // The dialog opens beside the open project.
        CheckModal<QFileDialog>(QStringLiteral("file-dialog"), [this] {
            fWindows->ExecuteSaveDialog(QStringLiteral("CSV format"), QStringLiteral("*.csv"), {});
        });
        CheckModal<QPrintDialog>(
            QStringLiteral("print-dialog"),
            [&] { TQuorimaPrinter::PrintPage(quorima, *static_cast<TPage*>(quorima.Project()->PageContainer()->GetItem(0))); },
            false, [](QPrintDialog& Dialog) {
                // The dialog's options: copies, pages, sides and colour.
                for (QPushButton* button : Dialog.findChildren<QPushButton*>())
                    if (button->text().endsWith(QStringLiteral(">>")))
                        button->click();
                return QStringLiteral("print-options");
            });
    }
    EXPECT_EQ(fShots, LanguageCount * 20);
}
