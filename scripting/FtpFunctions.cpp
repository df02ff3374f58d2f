// The FTP functions of the package: one connection per script run. Failures of the server or the
// network are results (false, 0, "", nothing), never messages; a missing connection and a wrong
// argument count raise, and so does a download that the disk cannot take. Every call waits for
// the server with the program's windows alive: the user's stop ends the run, and so does a listing
// that would pass the run's memory.

#include "scripting/PackageFamilies.h"

#include "model/Errors.h"
#include "model/WaitCursor.h"
#include "scripting/FtpClient.h"
#include "scripting/PackageCall.h"
#include "scripting/QuorimaLua.h"
#include "scripting/RunWait.h"
#include "scripting/ScriptWrites.h"

namespace {

constexpr int kFtpStillConnected = 115;
constexpr int kNoChangeDir = 116;
constexpr int kNoUpload = 117;
constexpr int kNoDownload = 118;
constexpr int kNoList = 119;
constexpr int kNotConnected = 120;

// How many lines of a listing go between two looks at the stop window: a listing that nearly
// fills the run's memory takes a while to walk.
constexpr qsizetype kLinesPerLook = 4096;

TFtpClient& Client(TPackageCall& Call)
{
    return Call.Host().RunResource<TFtpClient>();
}

// The frame of every function but ftp_active: the hourglass, the count, the arguments (read by
// the caller before), the connection; while it lasts, the client waits for its server as the run
// does.
class TFtpCall {
public:
    TFtpCall(TPackageCall& Call, int Args) : fCall(Call), fWait(Call.Host())
    {
        Call.ExpectArgs(Args);
        Client(Call).SetServerWait(&fWait);
    }
    ~TFtpCall() { Client(fCall).SetServerWait(nullptr); }
    TFtpCall(const TFtpCall&) = delete;
    TFtpCall& operator=(const TFtpCall&) = delete;

    TFtpClient& Connected(int NotConnectedRow) const
    {
        TFtpClient& client = Client(fCall);
        if (!client.Connected())
            throw EQuorimaError::FromMessageRow(NotConnectedRow);
        return client;
    }

private:
    TWaitCursor fCursor{TWaitCursor::Hourglass};
    TPackageCall& fCall;
    TRunWait fWait;
};

// Every function: a stop of the user while it waits ends the run, and so does a listing past the
// run's memory.
template <int (*Function)(TPackageCall&)>
int Served(TPackageCall& Call)
{
    return ServedInRun([&Call] { return Function(Call); });
}

// The lines of a listing, held against the run's memory until they are Lua strings, and walked
// with a look at the stop window now and then.
class TListingLines {
public:
    TListingLines(TQuorimaLua& Host, const TFtpClient::TListing& Listing) : fHost(Host), fHeld(Host), fListing(Listing)
    {
        fHeld.Charge(Listing.Memory());
    }

    qsizetype Count() const { return fListing.Count(); }
    // The next line, in order.
    QString Next()
    {
        if (fTaken++ % kLinesPerLook == 0)
            fHost.Look();
        return fListing.NextLine(fAt);
    }

private:
    TQuorimaLua& fHost;
    TQuorimaLua::THeldMemory fHeld;
    const TFtpClient::TListing& fListing;
    qsizetype fAt = 0;
    qsizetype fTaken = 0;
};

int Flag(TPackageCall& Call, bool Value)
{
    Call.PushFlag(Value);
    return 1;
}

int ftp_connect(TPackageCall& Call)
{
    const TFtpCall frame(Call, 1);
    const QString connection = Call.Text(1);
    TFtpClient& client = Client(Call);
    if (client.Connected())
        throw EQuorimaError::FromMessageRow(kFtpStillConnected);
    const std::optional<TFtpClient::TSettings> settings = ParseFtpConnectionString(connection);
    if (!settings)
        return 0;
    return Flag(Call, client.Connect(*settings));
}

int ftp_active(TPackageCall& Call)
{
    Call.ExpectArgs(0);
    return Flag(Call, Client(Call).Connected());
}

int ftp_disconnect(TPackageCall& Call)
{
    const TFtpCall frame(Call, 0);
    frame.Connected(kNotConnected).Disconnect();
    return Flag(Call, true);
}

int ftp_change_directory(TPackageCall& Call)
{
    const TFtpCall frame(Call, 1);
    const QString directory = Call.FileName(1);
    return Flag(Call, frame.Connected(kNoChangeDir).ChangeDir(directory));
}

int ftp_change_directory_up(TPackageCall& Call)
{
    const TFtpCall frame(Call, 0);
    return Flag(Call, frame.Connected(kNotConnected).ChangeDirUp());
}

int ftp_current_directory(TPackageCall& Call)
{
    const TFtpCall frame(Call, 0);
    Call.PushText(frame.Connected(kNotConnected).CurrentDir());
    return 1;
}

int ftp_list(TPackageCall& Call)
{
    const TFtpCall frame(Call, 1);
    const QString specifier = Call.FileName(1);
    const auto listing = frame.Connected(kNoList).List(specifier, Call.Host().MemoryLeft());
    if (!listing)
        return Flag(Call, false);
    TListingLines lines(Call.Host(), *listing);
    Call.PushArray(lines.Count(), [&](qsizetype) { Call.PushText(lines.Next()); });
    return 1;
}

// Whether a line of a name listing of the current directory names Name, exactly. Servers send the
// bare name or a path that ends in it ("./name", "/exams/name"), a folder at times with a "/"
// after it; spaces belong to the name.
bool ListsName(QStringView Line, const QString& Name)
{
    if (Line.endsWith(u'/'))
        Line.chop(1);
    return Line.sliced(Line.lastIndexOf(u'/') + 1) == Name;
}

int ftp_exists(TPackageCall& Call)
{
    const TFtpCall frame(Call, 1);
    const QString name = Call.Text(1);
    TFtpClient& client = frame.Connected(kNoList);
    if (name.isEmpty()) // no entry has one
        return Flag(Call, false);
    const auto listing = client.List(QString(), Call.Host().MemoryLeft());
    if (!listing)
        return Flag(Call, false);
    TListingLines lines(Call.Host(), *listing);
    bool found = false;
    for (qsizetype i = 0; i < lines.Count() && !found; ++i)
        found = ListsName(lines.Next(), name);
    return Flag(Call, found);
}

int ftp_filesize(TPackageCall& Call)
{
    const TFtpCall frame(Call, 1);
    const QString file = Call.FileName(1);
    Call.PushInteger(frame.Connected(kNotConnected).Size(file).value_or(0));
    return 1;
}

int ftp_upload(TPackageCall& Call)
{
    const TFtpCall frame(Call, 2);
    const QString local = Call.FileName(1), remote = Call.FileName(2);
    return Flag(Call, frame.Connected(kNoUpload).Put(local, remote));
}

int ftp_download(TPackageCall& Call)
{
    const TFtpCall frame(Call, 2);
    const QString remote = Call.FileName(1), local = Call.FileName(2);
    TFtpClient& client = frame.Connected(kNoDownload);
    TScriptWrites::Of(Call.Host()).Check(local, TScriptWrites::wWrite);
    return Flag(Call, client.Get(remote, local));
}

int ftp_rename(TPackageCall& Call)
{
    const TFtpCall frame(Call, 2);
    const QString from = Call.FileName(1), to = Call.FileName(2);
    return Flag(Call, frame.Connected(kNotConnected).Rename(from, to));
}

template <bool (TFtpClient::*Operation)(const QString&)>
int OneNameOperation(TPackageCall& Call)
{
    const TFtpCall frame(Call, 1);
    const QString name = Call.FileName(1);
    return Flag(Call, (frame.Connected(kNotConnected).*Operation)(name));
}

int ftp_encoding(TPackageCall& Call)
{
    const TFtpCall frame(Call, 1);
    const QString name = Call.Text(1);
    TFtpClient& client = frame.Connected(kNotConnected);
    static const std::pair<const char*, TFtpClient::TEncoding> kEncodings[] = {
        {"DEFAULT", TFtpClient::enDefault}, {"OS", TFtpClient::enOS},         {"8BIT", TFtpClient::en8Bit},
        {"ASCII", TFtpClient::enASCII},     {"UTF16BE", TFtpClient::enUTF16BE}, {"UTF16LE", TFtpClient::enUTF16LE},
        {"UTF7", TFtpClient::enUTF7},       {"UTF8", TFtpClient::enUTF8},
    };
    for (const auto& [text, encoding] : kEncodings)
        if (name == QLatin1String(text)) {
            client.SetEncoding(encoding);
            return Flag(Call, true);
        }
    // A name of none of them leaves the encoding as it was, and the script is told.
    return Flag(Call, false);
}

} // namespace

void AddFtpFunctions(TPackageFunctionList& Functions)
{
    Functions.insert(Functions.end(), {
        {"ftp_connect", Served<ftp_connect>},
        {"ftp_active", ftp_active},
        {"ftp_disconnect", Served<ftp_disconnect>},
        {"ftp_change_directory", Served<ftp_change_directory>},
        {"ftp_change_directory_up", Served<ftp_change_directory_up>},
        {"ftp_current_directory", ftp_current_directory},
        {"ftp_list", Served<ftp_list>},
        {"ftp_exists", Served<ftp_exists>},
        {"ftp_filesize", Served<ftp_filesize>},
        {"ftp_upload", Served<ftp_upload>},
        {"ftp_download", Served<ftp_download>},
        {"ftp_rename", Served<ftp_rename>},
        {"ftp_delete_file", Served<OneNameOperation<&TFtpClient::Delete>>},
        {"ftp_make_directory", Served<OneNameOperation<&TFtpClient::MakeDir>>},
        {"ftp_remove_directory", Served<OneNameOperation<&TFtpClient::RemoveDir>>},
        {"ftp_encoding", ftp_encoding},
    });
}
