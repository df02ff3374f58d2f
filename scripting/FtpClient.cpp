#include "scripting/FtpClient.h"

#include "model/AtomicFile.h"
#include "scripting/ServerTimeout.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QUrl>

#include <algorithm>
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

// The encoder or decoder of an encoding. ASCII and the default encoding go through Latin-1; the
// caller refuses what lies above ASCII.
template <typename TConverter>
TConverter ConverterOf(TFtpClient::TEncoding Encoding)
{
    switch (Encoding) {
    case TFtpClient::enUTF16BE: return TConverter(QStringConverter::Utf16BE);
    case TFtpClient::enUTF16LE: return TConverter(QStringConverter::Utf16LE);
    case TFtpClient::enOS: return TConverter(QStringConverter::System);
    case TFtpClient::enUTF7: return TConverter("UTF-7");
    case TFtpClient::enDefault:
    case TFtpClient::enASCII:
    case TFtpClient::en8Bit: return TConverter(QStringConverter::Latin1);
    case TFtpClient::enUTF8: break;
    }
    return TConverter(QStringConverter::Utf8);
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

// The directory of the last "257" reply among the server's replies: the text between the first
// double quote and the next one that is not doubled, with doubled quotes made single.
std::optional<QByteArray> DirectoryOfPwdReply(const QByteArray& Replies)
{
    const qsizetype start = Replies.lastIndexOf("\n257 ");
    const qsizetype at = start < 0 ? (Replies.startsWith("257 ") ? 0 : -1) : start + 1;
    if (at < 0)
        return std::nullopt;
    const qsizetype open = Replies.indexOf('"', at);
    const qsizetype lineEnd = Replies.indexOf('\n', at);
    if (open < 0 || (lineEnd >= 0 && open > lineEnd))
        return std::nullopt;
    QByteArray directory;
    for (qsizetype i = open + 1; i < Replies.size() && Replies[i] != '\n'; ++i) {
        if (Replies[i] != '"') {
            directory += Replies[i];
        } else if (i + 1 < Replies.size() && Replies[i + 1] == '"') {
            directory += '"';
            ++i;
        } else {
            return directory.startsWith('/') ? std::optional(directory) : std::nullopt;
        }
    }
    return std::nullopt;
}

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

std::optional<QByteArray> TFtpClient::Wire(const QString& Text) const
{
    auto encoder = ConverterOf<QStringEncoder>(fEncoding);
    const QByteArray bytes = encoder.encode(Text);
    const bool asciiOnly = fEncoding == enASCII || fEncoding == enDefault;
    const bool unsafe = std::any_of(bytes.begin(), bytes.end(), [asciiOnly](char c) {
        return c == '\0' || c == '\r' || c == '\n' || (asciiOnly && uchar(c) > 0x7F);
    });
    if (encoder.hasError() || unsafe)
        return std::nullopt;
    return bytes;
}

QString TFtpClient::FromWire(const QByteArray& Bytes) const
{
    auto decoder = ConverterOf<QStringDecoder>(fEncoding);
    return decoder.decode(Bytes);
}

std::optional<QByteArray> TFtpClient::UrlOf(const QString& AbsolutePath, bool Directory) const
{
    // "%2F" makes the path absolute: libcurl would otherwise start from the login directory.
    QByteArray url = "ftp://" + QUrl::toPercentEncoding(fSettings.Host, ":[]") + ':'
        + QByteArray::number(fSettings.Port) + "/%2F";
    const QStringList parts = AbsolutePath.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const std::optional<QByteArray> name = Wire(parts[i]);
        if (!name)
            return std::nullopt;
        url += (i ? "/" : "") + name->toPercentEncoding();
    }
    if (Directory)
        url += '/';
    return url;
}

bool TFtpClient::Prepare(const QString& AbsolutePath, bool Directory)
{
    curl_easy_reset(fCurl); // keeps the open control connection
    const std::optional<QByteArray> url = UrlOf(AbsolutePath, Directory);
    const std::optional<QByteArray> user = Wire(fSettings.Username), password = Wire(fSettings.Password);
    const bool hostUnsafe = std::any_of(fSettings.Host.begin(), fSettings.Host.end(),
                                        [](QChar c) { return c.unicode() < 0x20; });
    if (!url || !user || !password || hostUnsafe)
        return false;
    curl_easy_setopt(fCurl, CURLOPT_URL, url->constData());
    curl_easy_setopt(fCurl, CURLOPT_USERNAME, user->constData());
    curl_easy_setopt(fCurl, CURLOPT_PASSWORD, password->constData());
    curl_easy_setopt(fCurl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(fCurl, CURLOPT_TRANSFERTEXT, long(!fSettings.Binary));
    curl_easy_setopt(fCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(fCurl, CURLOPT_WRITEFUNCTION, Discard); // requests without a body still report headers
    const long timeout = ServerTimeoutSeconds();
    curl_easy_setopt(fCurl, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(fCurl, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    // A stalled transfer must not hang the program: give up after a minute without progress.
    curl_easy_setopt(fCurl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(fCurl, CURLOPT_LOW_SPEED_TIME, 60L);
    return true;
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
    fConnected = Prepare(fCurrentDir, true);
    if (!fConnected)
        return false;
    curl_easy_setopt(fCurl, CURLOPT_NOBODY, 1L);
    fConnected = Perform();
    if (fConnected) {
        const char* entry = nullptr;
        if (curl_easy_getinfo(fCurl, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry && *entry == '/')
            fCurrentDir = FromWire(entry);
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
    if (!Prepare(Absolute(Directory), true))
        return false;
    // The server resolves "..", links and the like; where it went, it says in its answer to PWD.
    curl_easy_setopt(fCurl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(fCurl, CURLOPT_NOBODY, 1L);
    const TSList pwd({QByteArray("PWD")});
    curl_easy_setopt(fCurl, CURLOPT_POSTQUOTE, pwd.get());
    QByteArray replies;
    curl_easy_setopt(fCurl, CURLOPT_HEADERFUNCTION, AppendTo);
    curl_easy_setopt(fCurl, CURLOPT_HEADERDATA, &replies);
    if (!Perform())
        return false;
    const std::optional<QByteArray> current = DirectoryOfPwdReply(replies);
    if (!current)
        return false;
    fCurrentDir = FromWire(*current);
    return true;
}

bool TFtpClient::ChangeDirUp()
{
    return ChangeDir(QStringLiteral(".."));
}

std::optional<QStringList> TFtpClient::List(const QString& Specifier)
{
    const std::optional<QByteArray> specifier = Wire(Specifier);
    if (!specifier || !Prepare(fCurrentDir, true))
        return std::nullopt;
    QByteArray received;
    const QByteArray command = specifier->isEmpty() ? QByteArray("NLST") : "NLST " + *specifier;
    curl_easy_setopt(fCurl, CURLOPT_CUSTOMREQUEST, command.constData());
    curl_easy_setopt(fCurl, CURLOPT_WRITEFUNCTION, AppendTo);
    curl_easy_setopt(fCurl, CURLOPT_WRITEDATA, &received);
    if (!Perform())
        return std::nullopt;
    QStringList lines;
    for (const QByteArray& line : received.split('\n'))
        if (const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line; !text.isEmpty())
            lines << FromWire(text);
    return lines;
}

std::optional<int64_t> TFtpClient::Size(const QString& File)
{
    if (!Prepare(Absolute(File), false))
        return std::nullopt;
    curl_easy_setopt(fCurl, CURLOPT_NOBODY, 1L);
    // Servers refuse SIZE in ASCII mode, where the size would depend on the line ends sent; the
    // size asked for is the file's stored size, which binary mode reports.
    curl_easy_setopt(fCurl, CURLOPT_TRANSFERTEXT, 0L);
    curl_off_t size = -1;
    if (!Perform() || curl_easy_getinfo(fCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) != CURLE_OK || size < 0)
        return std::nullopt;
    return int64_t(size);
}

bool TFtpClient::Put(const QString& LocalFile, const QString& RemoteFile)
{
    QFile source(LocalFile);
    if (!source.open(QIODevice::ReadOnly) || !Prepare(Absolute(RemoteFile), false))
        return false;
    curl_easy_setopt(fCurl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(fCurl, CURLOPT_READFUNCTION, ReadFrom);
    curl_easy_setopt(fCurl, CURLOPT_READDATA, &source);
    curl_easy_setopt(fCurl, CURLOPT_INFILESIZE_LARGE, curl_off_t(source.size()));
    return Perform();
}

bool TFtpClient::Get(const QString& RemoteFile, const QString& LocalFile)
{
    if (!Prepare(Absolute(RemoteFile), false))
        return false;
    // A failed transfer leaves the local file as it was; so does a disk that fills up.
    struct TTransferFailed {};
    try {
        SaveFileAtomically(LocalFile, [&](QIODevice& Target) {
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

bool TFtpClient::Commands(std::initializer_list<TCommand> Commands)
{
    QList<QByteArray> lines;
    for (const auto& [verb, name] : Commands) {
        const std::optional<QByteArray> path = Wire(Absolute(name));
        if (!path)
            return false;
        lines << QByteArray(verb) + ' ' + *path;
    }
    if (!Prepare(fCurrentDir, true))
        return false;
    const TSList quote(lines);
    curl_easy_setopt(fCurl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(fCurl, CURLOPT_QUOTE, quote.get());
    return Perform();
}

bool TFtpClient::Rename(const QString& OldName, const QString& NewName)
{
    return Commands({{"RNFR", OldName}, {"RNTO", NewName}});
}

bool TFtpClient::Delete(const QString& File)
{
    return Commands({{"DELE", File}});
}

bool TFtpClient::MakeDir(const QString& Directory)
{
    return Commands({{"MKD", Directory}});
}

bool TFtpClient::RemoveDir(const QString& Directory)
{
    return Commands({{"RMD", Directory}});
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
