#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The buffer in which a script collects the results of an examination for upload to a web
// service of examination results, and the account record of that service. None of it is stored
// in the project file; the buffer lives for one script run.

// The account of the web service.
class TUser {
public:
    TUser(int64_t Client_id, QString Login, QString Password)
        : Client_id(Client_id), Login(std::move(Login)), Password(std::move(Password)) {}

    int64_t Client_id;
    QString Login;
    QString Password;
};

// A subject of an exam variant.
class TWebPredmet {
public:
    TWebPredmet(uint8_t index, QString predmet, uint8_t questioncount)
        : index(index), predmet(std::move(predmet)), questioncount(questioncount) {}

    uint8_t index;
    QString predmet;
    uint8_t questioncount;
};

// An exam variant with its subjects.
class TWebExamParam {
public:
    TWebExamParam(QString section, QString class_, QString variant_, QString kind, QString foreignlang,
                  QString formats, QString tdata);

    // The first subject with that index, or nil.
    TWebPredmet* GetPredmet(uint8_t index) const;

    QString section;
    QString class_;
    QString variant_;
    QString kind;
    QString foreignlang;
    QString formats;
    QString tdata;
    std::vector<std::unique_ptr<TWebPredmet>> Predmets;
};

// A candidate's result in one subject.
class TWebExamlePredmetResult {
public:
    TWebExamlePredmetResult(uint8_t index, float right, float wrong, float unanswered, float score,
                            float percent, float mark)
        : index(index), right(right), wrong(wrong), unanswered(unanswered), score(score),
          percent(percent), mark(mark) {}

    uint8_t index;
    float right;
    float wrong;
    float unanswered;
    float score;
    float percent;
    float mark;
};

// A free name/value parameter of a candidate.
class TWebExampleAddtionalParam {
public:
    TWebExampleAddtionalParam(QString param, QString Value) : param(std::move(param)), Value(std::move(Value)) {}

    QString param;
    QString Value;
};

// A candidate's sheet: the variant written, the candidate, results and parameters.
class TWebExample {
public:
    TWebExample(TWebExamParam* examparam, QString worknumber, QString surname, QString name,
                QString farname, QString telephone, QString adata, QString rdata);

    // The first result of that subject index, or nil.
    TWebExamlePredmetResult* GetPredmetResult(uint8_t index) const;
    // The first parameter of exactly that name, or nil.
    TWebExampleAddtionalParam* GetAdditionalParam(const QString& param) const;

    TWebExamParam* examparam; // not owned: a variant of the same buffer
    QString worknumber;
    QString surname;
    QString name;
    QString farname;
    QString telephone;
    QString adata;
    QString rdata;
    std::vector<std::unique_ptr<TWebExamlePredmetResult>> PredmetResults;
    std::vector<std::unique_ptr<TWebExampleAddtionalParam>> AdditionalParams;
};

enum TUploadingError : uint8_t { ueSuccess, ueConnection, ueCancel, ueUnknown };
enum TWorkMode : uint8_t { wmRead, wmWrite };

class TWebExam;

// The transport of the web service. The program installs one when it has a service to talk to;
// without one nothing can be uploaded or removed.
class TWebExamUploader {
public:
    virtual ~TWebExamUploader() = default;
    // Sends the buffer, reporting progress through its transfer events and honouring Aborted().
    virtual TUploadingError Upload(TWebExam& Exam) = 0;
    virtual bool RemoveUploadExam(int64_t id) = 0;
    virtual bool RemoveUploadExam(const QString& examname, const QString& examdate) = 0;
};

// The web-exam buffer of one script run.
class TWebExam {
public:
    TWebExam(QString examname, double examdate, QString searchparam, uint8_t defaultlang,
             TWebExamUploader* Uploader = nullptr);

    // Transfer events for the upload dialog: start with the total count, progress with the count
    // done, end.
    std::function<void(TWebExam* Sender, TWorkMode WorkMode, int64_t WorkCountMax)> WorkBeginEvent;
    std::function<void(TWebExam* Sender, TWorkMode WorkMode)> WorkEndEvent;
    std::function<void(TWebExam* Sender, TWorkMode WorkMode, int64_t WorkCount)> WorkEvent;

    TWebExamParam* SelectionExamParam = nullptr; // not owned
    TWebExample* SelectionExample = nullptr;     // not owned
    QString examname;
    double examdate;
    QString searchparam;
    uint8_t defaultlang;
    std::vector<std::unique_ptr<TWebExamParam>> ExamParams;
    std::vector<std::unique_ptr<TWebExample>> Examples;

    // The first variant whose five texts equal the arguments exactly, or nil.
    TWebExamParam* GetExamParam(const QString& section, const QString& class_, const QString& variant_,
                                const QString& kind, const QString& foreignlang) const;
    // The first candidate of the selected variant whose five texts equal the arguments, or nil.
    TWebExample* GetExample(const QString& worknumber, const QString& surname, const QString& name,
                            const QString& farname, const QString& telephone) const;
    // The buffer itself, its variants, candidates, subjects and subject results.
    int64_t GetWillInsertingElementsCount() const;

    void Abort() { fAbort = true; }
    bool Aborted() const { return fAbort; }
    // Without an uploader nothing is sent: ueUnknown, and nothing is removed.
    TUploadingError Upload();
    bool RemoveUploadExam(int64_t id);
    bool RemoveUploadExam(const QString& examname, const QString& examdate);

private:
    bool fAbort = false;
    TWebExamUploader* fUploader;
};
