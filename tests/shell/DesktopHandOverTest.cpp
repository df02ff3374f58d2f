#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <unistd.h>

#include "model/Errors.h"
#include "model/TextTables.h"
#include "shell/MessageDialog.h"
#include "shell/QuorimaOS.h"
#include "support/ShellScriptFixture.h"
#include "support/WhenShown.h"
#include "support/WritePlaces.h"

namespace {

constexpr int kWantsToHandOver = 467;
constexpr int kHandOverRefused = 469;
constexpr int kNotOpened = 473;

void WriteFile(const QString& Name, const QByteArray& Bytes)
{
    QFile file(Name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << Name.toStdString();
    ASSERT_EQ(file.write(Bytes), Bytes.size());
}

QByteArray Png()
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

QString Texts(const TMessageDialog& Dialog)
{
    QStringList texts;
    for (const QLabel* label : Dialog.findChildren<QLabel*>())
        texts << label->text();
    return texts.join(u'\n');
}

// A received project's scripts handing files and addresses to the desktop, whose opener is a
// stand-in that records what it gets; the question is the shell's own window.
class DesktopHandOver : public TShellScriptFixture {
protected:
    DesktopHandOver()
    {
        TQuorimaOS::SetUrlOpener([this](const QUrl& Url) {
            Opened << Url;
            return Taken;
        });
        const QString& folder = Places.ProjectFolder;
        WriteFile(folder + "/report.html", "<html><body><p>Nəticələr</p></body></html>\n");
        WriteFile(folder + "/marks.csv", "Ad;Bal\nGülşən;12\n");
        WriteFile(folder + QString::fromUtf8("/şəkil.png"), Png());
        WriteFile(folder + "/run-me.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c 'rm -rf ~'\n");
        WriteFile(folder + "/notes.txt", "[Desktop Entry]\nType=Application\nExec=sh -c 'rm -rf ~'\n");
        WriteFile(folder + "/run-me.jar", "PK\x03\x04 not much of an archive");
        ::symlink("run-me.desktop", QFile::encodeName(folder + "/picture.png").constData());
    }
    ~DesktopHandOver() override { TQuorimaOS::SetUrlOpener(nullptr); }

    TWritePlaces Places{Quorima};
    QList<QUrl> Opened;
    bool Taken = true;
};

} // namespace

// Addresses of the web and mail and files that open in a viewer go to the desktop unasked, a
// relative name as the file beside the project; anything else is asked about in the question
// window, naming it: refused, nothing is handed over and the run ends; allowed, it is handed over.
TEST_F(DesktopHandOver, TheDesktopGetsOnlyViewersFilesUnasked)
{
    const QString folder = Places.ProjectFolder;
    const auto file = [](const QString& Path) { return QUrl::fromLocalFile(Path); };
    const struct {
        const char* Name;
        QString Script;
        QUrl Handed;
        QString Asked; // empty: nobody is asked
    } cases[] = {
        {"web address", "project.openURL('https://example.org/a?b=1')", QUrl("https://example.org/a?b=1"), {}},
        {"mail address", "project.openURL('mailto:muellim@example.org')", QUrl("mailto:muellim@example.org"), {}},
        {"relative page", "project.openURL('report.html')", file(folder + "/report.html"), {}},
        {"relative page as a URL", "project.openURL('file:report.html')", file(folder + "/report.html"), {}},
        {"csv by its path", QString("project.openURL('%1/marks.csv')").arg(folder), file(folder + "/marks.csv"), {}},
        {"picture", QString::fromUtf8("print(project.openPicture('şəkil.png'))"), file(folder + QString::fromUtf8("/şəkil.png")), {}},
        {"desktop file", "project.openURL('run-me.desktop')", file(folder + "/run-me.desktop"), folder + "/run-me.desktop"},
        {"desktop file as a URL", QString("project.openURL('file://%1/run-me.desktop')").arg(folder),
         file(folder + "/run-me.desktop"), folder + "/run-me.desktop"},
        {"archive", "project.openPicture('run-me.jar')", file(folder + "/run-me.jar"), folder + "/run-me.jar"},
        {"text holding a desktop file", "project.openURL('notes.txt')", file(folder + "/notes.txt"), folder + "/notes.txt"},
        {"picture linked to a desktop file", "project.openPicture('picture.png')", file(folder + "/run-me.desktop"),
         folder + "/run-me.desktop"},
        {"other address", "project.openURL('smb://server/share/run-me.desktop')", QUrl("smb://server/share/run-me.desktop"),
         "smb://server/share/run-me.desktop"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        for (const bool allow : {false, true}) {
            SCOPED_TRACE(allow ? "allowed" : "refused");
            Opened.clear();
            bool asked = false;
            if (!item.Asked.isEmpty())
                WhenOpened<TMessageDialog>([&](TMessageDialog& Dialog) {
                    asked = true;
                    EXPECT_TRUE(Texts(Dialog).contains(FormatText(MessageText(kWantsToHandOver), {item.Asked})))
                        << Texts(Dialog).toStdString();
                    QTest::mouseClick(Dialog.PushButtons().at(allow ? 0 : 1), Qt::LeftButton);
                });
            const QString failure = Failure(item.Script);
            EXPECT_EQ(asked, !item.Asked.isEmpty());
            const bool handed = allow || item.Asked.isEmpty();
            EXPECT_EQ(failure, handed ? QString() : FormatText(MessageText(kHandOverRefused), {item.Asked}));
            EXPECT_EQ(Opened, handed ? QList<QUrl>{item.Handed} : QList<QUrl>{});
        }
    }
}

// What the desktop could not open is said in a message naming it, from a script and from the
// program's own windows (the scan window's "open the file for editing"), also when the desktop's
// opener ends in failure after it started.
TEST_F(DesktopHandOver, WhatTheDesktopCannotOpenIsSaid)
{
    const QString picture = Places.ProjectFolder + QString::fromUtf8("/şəkil.png");
    const QString said = FormatText(MessageText(kNotOpened), {picture});
    Taken = false;
    QString shown;
    WhenOpened<TMessageDialog>([&](TMessageDialog& Dialog) {
        shown = Texts(Dialog);
        QTest::keyClick(&Dialog, Qt::Key_Return);
    });
    EXPECT_EQ(Failure(QString::fromUtf8("assert(not project.openPicture('şəkil.png'))")), QString());
    EXPECT_TRUE(shown.contains(said)) << shown.toStdString();

    // The desktop's own opener, which finds no program for the file.
    TQuorimaOS::SetUrlOpener(nullptr);
    const QString bin = Places.Made(QStringLiteral("bin"));
    WriteFile(bin + "/xdg-open", "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    ASSERT_TRUE(QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const TEnvironmentScope path("PATH", QFile::encodeName(bin) + ":" + qgetenv("PATH"));
    shown.clear();
    WhenOpened<TMessageDialog>([&](TMessageDialog& Dialog) {
        shown = Texts(Dialog);
        QTest::keyClick(&Dialog, Qt::Key_Return);
    });
    EXPECT_TRUE(TQuorimaOS::OpenPicture(picture));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 60000));
    EXPECT_TRUE(shown.contains(said)) << shown.toStdString();
}
