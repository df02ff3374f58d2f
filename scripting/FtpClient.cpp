#include "scripting/FtpClient.h"

#include "model/AtomicFile.h"
#include "scripting/ServerTimeout.h"

#include <QFile>
#include <QStringEncoder>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <curl/curl.h>
#include <exception>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The longest that a request waits for curl's sockets before it looks again.
constexpr int kLongestWaitMs = 50;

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

size_t Discard(char*, size_t Size, size_t Count, void*)
{
    return Size * Count;
}

// What a request hands its callbacks. An exception that a callback meets is kept and raised again
// once curl has returned: no C++ exception may cross curl's C frames. The callback answers curl
// with Abort instead, which ends the request.
class TCallbackSink {
public:
    void RaiseKept() const
    {
        if (fFailure)
            std::rethrow_exception(fFailure);
    }

protected:
    template <typename R, typename F>
    R Caught(R Abort, F&& Body) noexcept
    {
        try {
            return Body();
        } catch (...) {
            fFailure = std::current_exception();
            return Abort;
        }
    }

private:
    std::exception_ptr fFailure;
};

// The server's last replies on the control connection, for the directory that PWD answers: at
// most kTail bytes, however long the server goes on answering.
class TReplies : public TCallbackSink {
public:
    static size_t Receive(char* Data, size_t Size, size_t Count, void* Self) noexcept
    {
        auto* replies = static_cast<TReplies*>(Self);
        return replies->Caught(size_t(0), [&] {
            replies->fTail.append(Data, qsizetype(Size * Count));
            if (replies->fTail.size() > kTail)
                replies->fTail.remove(0, replies->fTail.size() - kTail);
            return Size * Count;
        });
    }
    const QByteArray& Tail() const { return fTail; }

private:
    static constexpr qsizetype kTail = 64 << 10;
    QByteArray fTail;
};

// Receives a listing while it stays within the memory the caller has left. A listing costs what
// it holds as it came, and what its lines become beside that: each a Lua string in a table (its
// bytes, a string header and a slot), and on its way the text of the longest line (twice its
// bytes as UTF-16, and up to five times its characters while that becomes Lua text). The buffer
// grows in steps that are charged before they are taken, and never past the memory left.
class TListingSink : public TCallbackSink {
public:
    explicit TListingSink(size_t MemoryLeft) : fMemoryLeft(MemoryLeft) {}
    static size_t Receive(char* Data, size_t Size, size_t Count, void* Self) noexcept
    {
        auto* sink = static_cast<TListingSink*>(Self);
        return sink->Caught(size_t(0), [&] { return sink->Add(Data, qsizetype(Size * Count)); });
    }
    bool OutOfMemory() const { return fOutOfMemory; }
    QByteArray Take() { return std::move(fBytes); }

private:
    static constexpr size_t kLuaLineCost = 48;
    static constexpr size_t kLongestLineCost = 7;

    size_t Cost(qsizetype Capacity, qsizetype Size) const
    {
        return size_t(Capacity) + size_t(Size) + kLuaLineCost * size_t(fLines + 1) + kLongestLineCost * size_t(fLongest);
    }

    size_t Add(const char* Data, qsizetype Size)
    {
        const qsizetype size = fBytes.size() + Size;
        for (const char *at = Data, *end = Data + Size; (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)))); ++at) {
            const qsizetype lineEnd = fBytes.size() + (at - Data);
            fLongest = std::max(fLongest, lineEnd - fLineStart);
            fLineStart = lineEnd + 1;
            ++fLines;
        }
        fLongest = std::max(fLongest, size - fLineStart);
        if (size > fBytes.capacity()) {
            qsizetype capacity = std::max(size, fBytes.capacity() + fBytes.capacity() / 2);
            if (Cost(capacity, size) > fMemoryLeft)
                capacity = size;
            if (Cost(capacity, size) > fMemoryLeft) {
                fOutOfMemory = true;
                return 0;
            }
            fBytes.reserve(capacity);
        }
        fBytes.append(Data, Size);
        return size_t(Size);
    }

    QByteArray fBytes;
    const size_t fMemoryLeft;
    qsizetype fLines = 0;
    qsizetype fLineStart = 0; // of the line in hand
    qsizetype fLongest = 0;
    bool fOutOfMemory = false;
};

// Writes what arrives into the file being saved. A write that the disk refused is noted: the save
// reports it, with the system's reason.
class TDownloadSink : public TCallbackSink {
public:
    void WriteTo(QIODevice& Target) { fTarget = &Target; }
    bool WriteFailed() const { return fWriteFailed; }
    static size_t Receive(char* Data, size_t Size, size_t Count, void* Self) noexcept
    {
        auto* sink = static_cast<TDownloadSink*>(Self);
        return sink->Caught(size_t(0), [&] {
            if (sink->fTarget->write(Data, qint64(Size * Count)) == qint64(Size * Count))
                return Size * Count;
            sink->fWriteFailed = true;
            return size_t(0);
        });
    }

private:
    QIODevice* fTarget = nullptr;
    bool fWriteFailed = false;
};

// The local file of an upload, opened for reading without waiting, and only when it is a file: a
// device or a pipe that a script names could give bytes without end, or keep the transfer waiting
// for them where no stop reaches.
class TUploadSource {
public:
    explicit TUploadSource(const QString& FileName)
        : fFd(::open(QFile::encodeName(FileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        struct stat status {};
        if (fFd >= 0 && (::fstat(fFd, &status) != 0 || !S_ISREG(status.st_mode))) {
            ::close(fFd);
            fFd = -1;
        }
        fSize = fFd >= 0 ? int64_t(status.st_size) : 0;
    }
    ~TUploadSource()
    {
        if (fFd >= 0)
            ::close(fFd);
    }
    TUploadSource(const TUploadSource&) = delete;
    TUploadSource& operator=(const TUploadSource&) = delete;

    bool IsOpen() const { return fFd >= 0; }
    int64_t Size() const { return fSize; }
    static size_t Read(char* Buffer, size_t Size, size_t Count, void* Self) noexcept
    {
        ssize_t read;
        while ((read = ::read(static_cast<TUploadSource*>(Self)->fFd, Buffer, Size * Count)) < 0 && errno == EINTR) {
        }
        return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
    }

private:
    int fFd;
    int64_t fSize;
};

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

// curl's calls into the client: the user's stop ends the request at its next look at the
// progress, and the sockets that it opens are known to Abort until they close.
struct TCurlCallbacks {
    static int Progress(void* Client, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept
    {
        return static_cast<TFtpClient*>(Client)->fStopping ? 1 : 0;
    }

    static curl_socket_t OpenSocket(void* Client, curlsocktype, curl_sockaddr* Address) noexcept
    {
        auto* client = static_cast<TFtpClient*>(Client);
        try {
            const std::lock_guard lock(client->fAbortMutex);
            if (client->fStopping)
                return CURL_SOCKET_BAD;
            const int socket = ::socket(Address->family, Address->socktype | SOCK_CLOEXEC, Address->protocol);
            if (socket < 0)
                return CURL_SOCKET_BAD;
            try {
                client->fSockets.push_back(socket);
            } catch (...) {
                ::close(socket);
                return CURL_SOCKET_BAD;
            }
            return socket;
        } catch (...) {
            return CURL_SOCKET_BAD;
        }
    }

    static int CloseSocket(void* Client, curl_socket_t Socket) noexcept
    {
        auto* client = static_cast<TFtpClient*>(Client);
        try {
            const std::lock_guard lock(client->fAbortMutex);
            std::erase(client->fSockets, Socket);
        } catch (...) {
        }
        return ::close(Socket);
    }
};

TFtpClient::TListing::TListing(QByteArray Bytes, TEncoding Encoding)
    : fBytes(std::move(Bytes)), fDecoder(ConverterOf<QStringDecoder>(Encoding))
{
    for (qsizetype at = 0; !NextBytes(at).isEmpty();)
        ++fCount;
}

QByteArrayView TFtpClient::TListing::NextBytes(qsizetype& At) const
{
    while (At < fBytes.size()) {
        const qsizetype newline = fBytes.indexOf('\n', At);
        const qsizetype end = newline < 0 ? fBytes.size() : newline;
        const qsizetype from = std::exchange(At, end + 1);
        const qsizetype length = end - from - (end > from && fBytes[end - 1] == '\r' ? 1 : 0);
        if (length > 0)
            return QByteArrayView(fBytes).sliced(from, length);
    }
    return {};
}

QString TFtpClient::TListing::NextLine(qsizetype& At) const
{
    fDecoder.resetState();
    return fDecoder.decode(NextBytes(At));
}

TFtpClient::TFtpClient() : fCurl(curl_easy_init()), fMulti(curl_multi_init())
{
}

TFtpClient::~TFtpClient()
{
    Abort();
    const auto free = [this] {
        curl_easy_cleanup(fCurl);
        curl_multi_cleanup(fMulti);
    };
    if (fThread)
        fThread->Run(free).get();
    else
        free();
}

template <typename F>
auto TFtpClient::Served(F&& Work) -> decltype(Work())
{
    if (!fThread)
        fThread = std::make_unique<TServerThread>();
    fStopping = false;
    auto result = fThread->Await(std::forward<F>(Work), fWait, [this] {
        Abort();
        return TServerThread::TCancel::Asked;
    });
    if (fStopping) {
        fThread->Run([this] { Reset(); }).get();
        throw TStopped();
    }
    return result->get();
}

void TFtpClient::Abort()
{
    fStopping = true;
    const std::lock_guard lock(fAbortMutex);
    for (const int socket : fSockets)
        ::shutdown(socket, SHUT_RDWR);
    curl_multi_wakeup(fMulti);
}

void TFtpClient::Reset()
{
    CURLM* connections = nullptr;
    {
        const std::lock_guard lock(fAbortMutex);
        connections = std::exchange(fMulti, curl_multi_init());
    }
    // Their end sends QUIT, unless Abort closed them already.
    curl_multi_cleanup(connections);
    fConnected = false;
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
    // A stopped request does not wait for the system's name lookup in hand, which may take the
    // lookup's own timeout: the lookup ends on its thread alone.
    curl_easy_setopt(fCurl, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(fCurl, CURLOPT_WRITEFUNCTION, Discard); // requests without a body still report headers
    const long timeout = ServerTimeoutSeconds();
    curl_easy_setopt(fCurl, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(fCurl, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    // A stalled transfer must not hang the program: give up after a minute without progress.
    curl_easy_setopt(fCurl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(fCurl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(fCurl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(fCurl, CURLOPT_XFERINFOFUNCTION, TCurlCallbacks::Progress);
    curl_easy_setopt(fCurl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(fCurl, CURLOPT_OPENSOCKETFUNCTION, TCurlCallbacks::OpenSocket);
    curl_easy_setopt(fCurl, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(fCurl, CURLOPT_CLOSESOCKETFUNCTION, TCurlCallbacks::CloseSocket);
    curl_easy_setopt(fCurl, CURLOPT_CLOSESOCKETDATA, this);
    return true;
}

bool TFtpClient::Perform()
{
    // Driven here rather than by curl_easy_perform, whose waits last up to a second where curl
    // has nothing to wait on (before it connects a data channel, for one), and which no stop wakes.
    if (curl_multi_add_handle(fMulti, fCurl) != CURLM_OK)
        return false;
    int running = 1;
    CURLMcode code = CURLM_OK;
    while (code == CURLM_OK && running && !fStopping) {
        code = curl_multi_perform(fMulti, &running);
        if (code == CURLM_OK && running && !fStopping)
            code = curl_multi_poll(fMulti, nullptr, 0, kLongestWaitMs, nullptr);
    }
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    int queued = 0;
    while (const CURLMsg* message = curl_multi_info_read(fMulti, &queued))
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    curl_multi_remove_handle(fMulti, fCurl);
    return result == CURLE_OK;
}

bool TFtpClient::Connect(const TSettings& Settings)
{
    return Served([&] {
        if (!fCurl || !fMulti)
            return false;
        fSettings = Settings;
        fCurrentDir = QStringLiteral("/");
        fConnected = Prepare(fCurrentDir, true);
        if (!fConnected)
            return false;
        curl_easy_setopt(fCurl, CURLOPT_NOBODY, 1L);
        fConnected = Perform();
        const char* entry = nullptr;
        if (fConnected && curl_easy_getinfo(fCurl, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry && *entry == '/')
            fCurrentDir = FromWire(entry);
        return bool(fConnected);
    });
}

void TFtpClient::Disconnect()
{
    Served([this] { Reset(); });
}

bool TFtpClient::ChangeDir(const QString& Directory)
{
    return Served([&] {
        if (!Prepare(Absolute(Directory), true))
            return false;
        // The server resolves "..", links and the like; where it went, it says in its answer to PWD.
        curl_easy_setopt(fCurl, CURLOPT_PATH_AS_IS, 1L);
        curl_easy_setopt(fCurl, CURLOPT_NOBODY, 1L);
        const TSList pwd({QByteArray("PWD")});
        curl_easy_setopt(fCurl, CURLOPT_POSTQUOTE, pwd.get());
        TReplies replies;
        curl_easy_setopt(fCurl, CURLOPT_HEADERFUNCTION, TReplies::Receive);
        curl_easy_setopt(fCurl, CURLOPT_HEADERDATA, &replies);
        const bool done = Perform();
        replies.RaiseKept();
        const std::optional<QByteArray> current = done ? DirectoryOfPwdReply(replies.Tail()) : std::nullopt;
        if (!current)
            return false;
        fCurrentDir = FromWire(*current);
        return true;
    });
}

bool TFtpClient::ChangeDirUp()
{
    return ChangeDir(QStringLiteral(".."));
}

std::optional<TFtpClient::TListing> TFtpClient::List(const QString& Specifier, size_t MemoryLeft)
{
    return Served([&]() -> std::optional<TListing> {
        const std::optional<QByteArray> specifier = Wire(Specifier);
        if (!specifier || !Prepare(fCurrentDir, true))
            return std::nullopt;
        const QByteArray command = specifier->isEmpty() ? QByteArray("NLST") : "NLST " + *specifier;
        curl_easy_setopt(fCurl, CURLOPT_CUSTOMREQUEST, command.constData());
        TListingSink sink(MemoryLeft);
        curl_easy_setopt(fCurl, CURLOPT_WRITEFUNCTION, TListingSink::Receive);
        curl_easy_setopt(fCurl, CURLOPT_WRITEDATA, &sink);
        const bool done = Perform();
        sink.RaiseKept();
        if (sink.OutOfMemory())
            throw TOutOfMemory();
        if (!done)
            return std::nullopt;
        return TListing(sink.Take(), fEncoding);
    });
}

std::optional<int64_t> TFtpClient::Size(const QString& File)
{
    return Served([&]() -> std::optional<int64_t> {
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
    });
}

bool TFtpClient::Put(const QString& LocalFile, const QString& RemoteFile)
{
    return Served([&] {
        TUploadSource source(LocalFile);
        if (!source.IsOpen() || !Prepare(Absolute(RemoteFile), false))
            return false;
        curl_easy_setopt(fCurl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(fCurl, CURLOPT_READFUNCTION, TUploadSource::Read);
        curl_easy_setopt(fCurl, CURLOPT_READDATA, &source);
        curl_easy_setopt(fCurl, CURLOPT_INFILESIZE_LARGE, curl_off_t(source.Size()));
        return Perform();
    });
}

bool TFtpClient::Get(const QString& RemoteFile, const QString& LocalFile)
{
    struct TTransferFailed {};
    return Served([&] {
        if (!Prepare(Absolute(RemoteFile), false))
            return false;
        // A failed transfer leaves the local file as it was.
        TDownloadSink sink;
        try {
            SaveFileAtomically(LocalFile, [&](QIODevice& Target) {
                sink.WriteTo(Target);
                curl_easy_setopt(fCurl, CURLOPT_WRITEFUNCTION, TDownloadSink::Receive);
                curl_easy_setopt(fCurl, CURLOPT_WRITEDATA, &sink);
                const bool done = Perform();
                sink.RaiseKept();
                // A write that the disk refused is left for the save to raise, with its reason.
                if (!done && !sink.WriteFailed())
                    throw TTransferFailed();
            });
        } catch (const TTransferFailed&) {
            return false;
        } catch (const EFileError&) {
            if (sink.WriteFailed())
                throw;
            return false;
        }
        return true;
    });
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
    return Served([&] {
        if (!Prepare(fCurrentDir, true))
            return false;
        const TSList quote(lines);
        curl_easy_setopt(fCurl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(fCurl, CURLOPT_QUOTE, quote.get());
        return Perform();
    });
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
