#include "scripting/FtpClient.h"

#include "model/AtomicFile.h"

#include <QFile>
#include <QStringEncoder>
#include <QUrl>

#include <curl/curl.h>

namespace {

// Blanks and control characters at both ends go, as the original's trim does.
QString Trimmed(const QString& Text)
{
    qsizetype from = 0, to = Text.size();
    while (from < to && Text[from].unicode() <= 0x20)
        ++from;
    while (to > from && Text[to - 1].unicode() <= 0x20)
        --to;
    return Text.mid(from, to - from);
}

size_t AppendTo(char* Data, size_t Size, size_t Count, void* Target)
{
    static_cast<QByteArray*>(Target)->append(Data, qsizetype(Size * Count));
    return Size * Count;
}

size_t Discard(char*, size_t Size, size_t Count, void*)
{
    return Size * Count;
}

size_t WriteTo(char* Data, size_t Size, size_t Count, void* Target)
{
    auto* file = static_cast<QIODevice*>(Target);
    return file->write(Data, qint64(Size * Count)) == qint64(Size * Count) ? Size * Count : 0;
}

size_t ReadFrom(char* Buffer, size_t Size, size_t Count, void* Source)
{
    const qint64 read = static_cast<QFile*>(Source)->read(Buffer, qint64(Size * Count));
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

// A list of header lines for libcurl, freed with the object.
class TSList {
public:
    explicit TSList(const QList<QByteArray>& Lines)
    {
        for (const QByteArray& line : Lines)
            fList = curl_slist_append(fList, line.constData());
    }
    ~TSList() { curl_slist_free_all(fList); }
    TSList(const TSList&) = delete;
    TSList& operator=(const TSList&) = delete;
    curl_slist* get() const { return fList; }

private:
    curl_slist* fList = nullptr;
};

} // namespace

TFtpClient::TFtpClient() : fCurl(curl_easy_init())
{
}

TFtpClient::~TFtpClient()
{
    curl_easy_cleanup(fCurl);
}

QString TFtpClient::Absolute(const QString& Name) const
{
    if (Name.startsWith(u'/'))
        return Name;
    return fCurrentDir.endsWith(u'/') ? fCurrentDir + Name : fCurrentDir + u'/' + Name;
}

QByteArray TFtpClient::Encoded(const QString& Text) const
{
    switch (fEncoding) {
    case enUTF16BE: return QStringEncoder(QStringConverter::Utf16BE).encode(Text);
    case enUTF16LE: return QStringEncoder(QStringConverter::Utf16LE).encode(Text);
    case enOS: return Text.toLocal8Bit();
    case en8Bit: return Text.toLatin1();
    case enDefault:
    case enASCII: {
        QByteArray bytes = Text.toLatin1();
        for (char& c : bytes)
            if (uchar(c) > 0x7F)
                c = '?';
        return bytes;
    }
    case enUTF7:
    case enUTF8: break;
    }
    return Text.toUtf8();
}

QByteArray TFtpClient::UrlOf(const QString& AbsolutePath, bool Directory) const
{
    // "%2F" makes the path absolute: libcurl would otherwise start from the login directory.
    QByteArray url = "ftp://" + QUrl::toPercentEncoding(fSettings.Host, ":[]") + ':'
        + QByteArray::number(fSettings.Port) + "/%2F";
    const QStringList parts = AbsolutePath.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i)
        url += (i ? "/" : "") + QUrl::toPercentEncoding(QString::fromLatin1(Encoded(parts[i])));
    if (Directory)
        url += '/';
    return url;
}

void TFtpClient::Prepare(const QString& AbsolutePath, bool Directory)
{
    curl_easy_reset(fCurl); // keeps the open control connection
    const QByteArray url = UrlOf(AbsolutePath, Directory);
    curl_easy_setopt(fCurl, CURLOPT_URL, url.constData());
    curl_easy_setopt(fCurl, CURLOPT_USERNAME, Encoded(fSettings.Username).constData());
    curl_easy_setopt(fCurl, CURLOPT_PASSWORD, Encoded(fSettings.Password).constData());
    curl_easy_setopt(fCurl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(fCurl, CURLOPT_TRANSFERTEXT, long(!fSettings.Binary));
    curl_easy_setopt(fCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(fCurl, CURLOPT_WRITEFUNCTION, Discard); // requests without a body still report headers
    curl_easy_setopt(fCurl, CURLOPT_CONNECTTIMEOUT, 15L);
    // A stalled server must not hang the program: give up after a minute without progress.
    curl_easy_setopt(fCurl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(fCurl, CURLOPT_LOW_SPEED_TIME, 60L);
}

bool TFtpClient::Perform()
{
    return curl_easy_perform(fCurl) == CURLE_OK;
}

bool TFtpClient::Connect(const TSettings& Settings)
{
    if (!fCurl)
        return false;
    fSettings = Settings;
    fCurrentDir = QStringLiteral("/");
    Prepare(fCurrentDir, true);
    curl_easy_setopt(fCurl, CURLOPT_NOBODY, 1L);
    fConnected = Perform();
    if (fConnected) {
        const char* entry = nullptr;
        if (curl_easy_getinfo(fCurl, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry && *entry == '/')
            fCurrentDir = QString::fromUtf8(entry);
    }
    return fConnected;
}

void TFtpClient::Disconnect()
{
    // Freeing the handle sends QUIT and closes the control connection.
    curl_easy_cleanup(fCurl);
    fCurl = curl_easy_init();
    fConnected = false;
}

bool TFtpClient::ChangeDir(const QString& Directory)
{
    QString target = Absolute(Directory);
    Prepare(target, true);
    curl_easy_setopt(fCurl, CURLOPT_NOBODY, 1L);
    if (!Perform())
        return false;
    while (target.size() > 1 && target.endsWith(u'/'))
        target.chop(1);
    fCurrentDir = target;
    return true;
}

bool TFtpClient::ChangeDirUp()
{
    const qsizetype slash = fCurrentDir.lastIndexOf(u'/');
    return ChangeDir(slash <= 0 ? QStringLiteral("/") : fCurrentDir.left(slash));
}

std::optional<QStringList> TFtpClient::List(const QString& Specifier)
{
    Prepare(fCurrentDir, true);
    QByteArray received;
    const QByteArray command = Specifier.isEmpty() ? QByteArray("NLST") : "NLST " + Encoded(Specifier);
    curl_easy_setopt(fCurl, CURLOPT_CUSTOMREQUEST, command.constData());
    curl_easy_setopt(fCurl, CURLOPT_WRITEFUNCTION, AppendTo);
    curl_easy_setopt(fCurl, CURLOPT_WRITEDATA, &received);
    if (!Perform())
        return std::nullopt;
    QStringList lines;
    for (const QByteArray& line : received.split('\n'))
        if (const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line; !text.isEmpty())
            lines << (fEncoding == enUTF8 || fEncoding == enUTF7 ? QString::fromUtf8(text) : QString::fromLatin1(text));
    return lines;
}

std::optional<int64_t> TFtpClient::Size(const QString& File)
{
    Prepare(Absolute(File), false);
    curl_easy_setopt(fCurl, CURLOPT_NOBODY, 1L);
    curl_off_t size = -1;
    if (!Perform() || curl_easy_getinfo(fCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) != CURLE_OK || size < 0)
        return std::nullopt;
    return int64_t(size);
}

bool TFtpClient::Put(const QString& LocalFile, const QString& RemoteFile)
{
    QFile source(LocalFile);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    Prepare(Absolute(RemoteFile), false);
    curl_easy_setopt(fCurl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(fCurl, CURLOPT_READFUNCTION, ReadFrom);
    curl_easy_setopt(fCurl, CURLOPT_READDATA, &source);
    curl_easy_setopt(fCurl, CURLOPT_INFILESIZE_LARGE, curl_off_t(source.size()));
    return Perform();
}

bool TFtpClient::Get(const QString& RemoteFile, const QString& LocalFile)
{
    // A failed transfer leaves the local file as it was; so does a disk that fills up.
    struct TTransferFailed {};
    try {
        SaveFileAtomically(LocalFile, [&](QIODevice& Target) {
            Prepare(Absolute(RemoteFile), false);
            curl_easy_setopt(fCurl, CURLOPT_WRITEFUNCTION, WriteTo);
            curl_easy_setopt(fCurl, CURLOPT_WRITEDATA, &Target);
            if (!Perform())
                throw TTransferFailed();
        });
    } catch (const TTransferFailed&) {
        return false;
    } catch (const EFileError&) {
        return false;
    }
    return true;
}

bool TFtpClient::Commands(const QList<QByteArray>& Lines)
{
    Prepare(fCurrentDir, true);
    const TSList quote(Lines);
    curl_easy_setopt(fCurl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(fCurl, CURLOPT_QUOTE, quote.get());
    return Perform();
}

bool TFtpClient::Rename(const QString& OldName, const QString& NewName)
{
    return Commands({"RNFR " + Encoded(Absolute(OldName)), "RNTO " + Encoded(Absolute(NewName))});
}

bool TFtpClient::Delete(const QString& File)
{
    return Commands({"DELE " + Encoded(Absolute(File))});
}

bool TFtpClient::MakeDir(const QString& Directory)
{
    return Commands({"MKD " + Encoded(Absolute(Directory))});
}

bool TFtpClient::RemoveDir(const QString& Directory)
{
    return Commands({"RMD " + Encoded(Absolute(Directory))});
}

std::optional<TFtpClient::TSettings> ParseFtpConnectionString(const QString& ConnectionString)
{
    TFtpClient::TSettings settings;
    enum : int { fHost = 1, fUser = 2, fPassword = 4, fPort = 8, fType = 16, fAll = 31 };
    int found = 0;
    qsizetype at = 0;
    while (at < ConnectionString.size()) {
        const qsizetype eq = ConnectionString.indexOf(u'=', at);
        const QString key = Trimmed(ConnectionString.mid(at, eq < 0 ? -1 : eq - at)).toLower();
        at = eq < 0 ? ConnectionString.size() : eq + 1;
        const qsizetype semicolon = ConnectionString.indexOf(u';', at);
        const QString value = Trimmed(ConnectionString.mid(at, semicolon < 0 ? -1 : semicolon - at));
        at = semicolon < 0 ? ConnectionString.size() : semicolon + 1;
        const auto once = [&found](int Flag) {
            const bool first = !(found & Flag);
            found |= Flag;
            return first;
        };
        if (key == u"host") {
            if (!once(fHost))
                return std::nullopt;
            settings.Host = value;
        } else if (key == u"username") {
            if (!once(fUser))
                return std::nullopt;
            settings.Username = value;
        } else if (key == u"password") {
            if (!once(fPassword))
                return std::nullopt;
            settings.Password = value;
        } else if (key == u"port") {
            bool ok = false;
            const qlonglong port = value.toLongLong(&ok, 10);
            if (!once(fPort) || !ok || port < INT32_MIN || port > INT32_MAX)
                return std::nullopt;
            settings.Port = uint16_t(port & 0xFFFF);
        } else if (key == u"transfertype") {
            const QString type = value.toLower();
            if (!once(fType) || (type != u"ascii" && type != u"binary"))
                return std::nullopt;
            settings.Binary = type == u"binary";
        }
    }
    return found == fAll ? std::optional(settings) : std::nullopt;
}
