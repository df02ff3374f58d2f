#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

typedef void CURL;

// The one FTP connection of a script run, over libcurl. The control connection stays open between
// operations; the current directory is kept here and every operation names absolute paths.
// Every operation reports failure by its result and never raises.
class TFtpClient {
public:
    struct TSettings {
        QString Host;
        QString Username;
        QString Password;
        uint16_t Port = 21;
        bool Binary = true;
    };
    // How names are turned into bytes on the wire.
    enum TEncoding { enDefault, enOS, en8Bit, enASCII, enUTF16BE, enUTF16LE, enUTF7, enUTF8 };

    TFtpClient();
    ~TFtpClient();
    TFtpClient(const TFtpClient&) = delete;
    TFtpClient& operator=(const TFtpClient&) = delete;

    bool Connect(const TSettings& Settings);
    bool Connected() const { return fConnected; }
    void Disconnect();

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
    QByteArray Encoded(const QString& Text) const;
    QByteArray UrlOf(const QString& AbsolutePath, bool Directory) const;
    void Prepare(const QString& AbsolutePath, bool Directory);
    bool Perform();
    // Runs raw commands (RNFR/RNTO, DELE, MKD, RMD) on the control connection.
    bool Commands(const QList<QByteArray>& Lines);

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
