#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <optional>

typedef void CURL;

// The one FTP connection of a script run, over libcurl. The control connection stays open between
// operations; every operation names absolute paths from the current directory, which is always
// the server's own: what it answers to PWD at login and after every change of directory.
// Every operation reports failure by its result and never raises.
//
// Names travel in the chosen encoding (UTF-8 unless SetEncoding says otherwise), in commands and
// in the listings and directories that come back. A name that the encoding cannot carry, or whose
// bytes hold CR, LF or NUL, fails its operation before anything is sent: such bytes would end the
// command early and make the rest of the name a command of its own.
class TFtpClient {
public:
    struct TSettings {
        QString Host;
        QString Username;
        QString Password;
        uint16_t Port = 21;
        bool Binary = true;
    };
    // How names are turned into bytes on the wire: ASCII and the default encoding carry only
    // ASCII, 8-bit only Latin-1, OS the system's local 8-bit encoding.
    enum TEncoding { enDefault, enOS, en8Bit, enASCII, enUTF16BE, enUTF16LE, enUTF7, enUTF8 };

    TFtpClient();
    ~TFtpClient();
    TFtpClient(const TFtpClient&) = delete;
    TFtpClient& operator=(const TFtpClient&) = delete;

    bool Connect(const TSettings& Settings);
    bool Connected() const { return fConnected; }
    void Disconnect();

    // A directory relative to the current one or absolute; ".." goes up, as the server sees it.
    bool ChangeDir(const QString& Directory);
    bool ChangeDirUp();
    const QString& CurrentDir() const { return fCurrentDir; }
    // The lines of a name listing (NLST) of the current directory, with an optional specifier.
    std::optional<QStringList> List(const QString& Specifier);
    std::optional<int64_t> Size(const QString& File);
    bool Put(const QString& LocalFile, const QString& RemoteFile);
    // Overwrites LocalFile only when the whole file arrived.
    bool Get(const QString& RemoteFile, const QString& LocalFile);
    bool Rename(const QString& OldName, const QString& NewName);
    bool Delete(const QString& File);
    bool MakeDir(const QString& Directory);
    bool RemoveDir(const QString& Directory);
    void SetEncoding(TEncoding Encoding) { fEncoding = Encoding; }

private:
    QString Absolute(const QString& Name) const;
    // The bytes of Text on the wire; nothing when they cannot be sent safely (see above).
    std::optional<QByteArray> Wire(const QString& Text) const;
    QString FromWire(const QByteArray& Bytes) const;
    std::optional<QByteArray> UrlOf(const QString& AbsolutePath, bool Directory) const;
    // Sets up the next request on AbsolutePath; false, with nothing sent, when a name of it cannot
    // travel.
    bool Prepare(const QString& AbsolutePath, bool Directory);
    bool Perform();
    // Runs raw commands (RNFR/RNTO, DELE, MKD, RMD) on the control connection, each a verb and a
    // path; nothing is sent when a path cannot travel.
    struct TCommand {
        const char* Verb;
        const QString& Name;
    };
    bool Commands(std::initializer_list<TCommand> Commands);

    CURL* fCurl;
    TSettings fSettings;
    bool fConnected = false;
    QString fCurrentDir;
    TEncoding fEncoding = enUTF8;
};

// Parses "host=...;username=...;password=...;port=...;transfertype=ascii|binary" (keys in any
// letter case, blanks around keys and values ignored, other keys skipped): nothing unless each of
// the five keys appears exactly once with a valid value. The port keeps its low 16 bits.
std::optional<TFtpClient::TSettings> ParseFtpConnectionString(const QString& ConnectionString);
