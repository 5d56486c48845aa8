// The reference-equation engine: predicted values of lung-function parameters for one subject,
// from the equations of published authors. The user orders the authors and switches them on and
// off; a lookup asks the enabled authors in that order and takes the first that has an equation
// for the parameter and the subject.
//
// Parameters are addressed as in the parameter records: a test id (TID_FV, TID_SPIRO, ...) and the
// index of the parameter in that test's template.
#pragma once

#include "core/String.h"
#include "predict/Gli2012Tables.h"
#include "predict/PredictConfigureUi.h"

#include <vector>

class CPredict;

// One author in the engine's list: name as shown (Windows-1250), short code, enabled flag, and the
// equations (a member function of the engine).
struct CPredictAuthor {
    using Function = double (CPredict::*)(const char* testId, int paramIndex, double* pSD, double* pSR);

    CString name;
    CString code;
    bool enabled = true;
    Function function = nullptr;
};

class CPredict {
public:
    // The value of a parameter that has no predicted value (no equation for it or the subject).
    static constexpr double NoValue = -1e-100;
    // Age of a subject whose age is not known: no author answers for such a subject.
    static constexpr int UnknownAge = -1;

    virtual ~CPredict();
    CPredict(const CPredict&) = delete;
    CPredict& operator=(const CPredict&) = delete;

    // Subject: age in whole years (negative: unknown), height in cm and weight in kg (negative
    // taken as 0, which means unknown), male non-zero for a man; precision in decimals (at most 5)
    // to which components are rounded when an author derives a value from others.
    void SetData(int age, int height, double weight, int male, UINT precision);
    int GetAge() const { return m_age; }
    int GetHeight() const { return m_height; }
    double GetWeight() const { return m_weight; }
    int IsMale() const { return m_male; }
    UINT GetPrecision() const { return m_precision; }
    // v rounded to the engine's precision, as printing it with that many decimals and reading it
    // back would round it.
    double Round(double v) const;

    // The predicted value from the first enabled author that answers; author receives its short
    // code (unchanged when none answers). *pSD and *pSR receive what the authors wrote.
    double LookUp(const char* testId, int paramIndex, CString& author, double* pSD, double* pSR);
    // The standardised residual of a measured value against the answering author's equation;
    // NoValue when that author computes none.
    double GetSR(const char* testId, int paramIndex, double measured);
    // "(code) - name" of each author in list order (only the enabled ones when bEnabledOnly),
    // joined by separator (", " when null).
    CString GetAuthors(const char* separator, bool bEnabledOnly) const;

    // The author list in its current order. Its configuration (order and flags) is shared by the
    // maker's programs: loaded when the engine is built, changed and stored through Configure.
    int GetAuthorCount() const { return static_cast<int>(m_authors.size()); }
    const CPredictAuthor& GetAuthor(int i) const { return m_authors.at(static_cast<std::size_t>(i)); }
    // Position of the author of that name (byte comparison), -1 when there is none.
    int FindAuthor(const char* name) const;
    void EnableAuthor(int i, bool enabled);
    // Moves the author at position from to position to; the others keep their order.
    void MoveAuthor(int from, int to);
    // The built-in order and flags.
    void RestoreDefaultAuthors();

    // The configuration as check-list text: name and "1"/"0" of every author in list order,
    // separated by "\n".
    CString GetConfig() const;
    // Applies a configuration text; the authors it does not name follow in their present order.
    // A damaged text (an unknown or repeated name, a flag other than "0"/"1", a name without its
    // flag) changes nothing and gives false.
    bool SetConfig(const char* text);
    // The stored configuration: HKEY_CURRENT_USER\Software\<application's registry key>\
    // Predict Config, value "Package 1", shared by every program of the maker with that key.
    // LoadConfig is true when a stored configuration was applied; StoreConfig true on success.
    bool LoadConfig();
    bool StoreConfig() const;
    // Lets the user change the configuration, while no other program does: under the system-wide
    // mutex "PredictMutex", taken without waiting (when another program holds it, ui is asked
    // whether to retry, with message 41046; no means 0). The dialog edits a copy of the list; when
    // it confirms, the copy is applied and stored (a failed store is offered again, message
    // 41047). Non-zero when the user confirmed.
    int Configure(CPredictConfigureUi& ui);
    // The same with the library's dialog and message boxes.
    int Configure();

    // The GLI-2012 tables are read, when first needed, from a file of the system (a copy of the
    // published lookup table file); DefaultGliTableFile is its place in the maker's folder, where
    // the library puts the table it ships when no file is there.
    static CString DefaultGliTableFile();
    void SetGliTableFile(const CString& path);
    const CString& GetGliTableFile() const { return m_gliFile; }
    // Once per table file: the reasons why GLI-2012 values cannot be given (file missing or
    // damaged), for the application to tell the user; empty when all is well or already told.
    CString TakeGliNotice();

protected:
    CPredict();
    CPredict(int age, int height, double weight, int male, UINT precision);

    // Authors (see the list in Predict.cpp). Each returns NoValue when it has no equation for the
    // parameter or the subject, writes the equation's SD to *pSD (NoValue when it has none) and,
    // where it can, the standardised residual of the measured value to *pSR.
    double ECCS(const char* testId, int paramIndex, double* pSD, double* pSR);
    double ECCSOther(const char* testId, int paramIndex, double* pSD, double* pSR);
    double Zapletal(const char* testId, int paramIndex, double* pSD, double* pSR);
    double Cherniack(const char* testId, int paramIndex, double* pSD, double* pSR);
    double Macfie(const char* testId, int paramIndex, double* pSD, double* pSR);
    double Ulmer(const char* testId, int paramIndex, double* pSD, double* pSR);
    double KellerHerzog(const char* testId, int paramIndex, double* pSD, double* pSR);
    double Knudson(const char* testId, int paramIndex, double* pSD, double* pSR);
    double Morris(const char* testId, int paramIndex, double* pSD, double* pSR);
    double Forche(const char* testId, int paramIndex, double* pSD, double* pSR);
    double Billiet(const char* testId, int paramIndex, double* pSD, double* pSR);
    double Cotes(const char* testId, int paramIndex, double* pSD, double* pSR);
    double IMiDRabka(const char* testId, int paramIndex, double* pSD, double* pSR);
    double IGChPWawa(const char* testId, int paramIndex, double* pSD, double* pSR);
    double Hankinson(const char* testId, int paramIndex, double* pSD, double* pSR);
    double Hanes(const char* testId, int paramIndex, double* pSD, double* pSR);
    double HanesMexicanAmerican(const char* testId, int paramIndex, double* pSD, double* pSR);
    double HanesAfricanAmerican(const char* testId, int paramIndex, double* pSD, double* pSR);
    double HanesOther(const char* testId, int paramIndex, double* pSD, double* pSR);
    double Polgar(const char* testId, int paramIndex, double* pSD, double* pSR);
    double Crapo(const char* testId, int paramIndex, double* pSD, double* pSR);
    double HSE(const char* testId, int paramIndex, double* pSD, double* pSR);
    double Kuster(const char* testId, int paramIndex, double* pSD, double* pSR);
    double GLI2012(const char* testId, int paramIndex, double* pSD, double* pSR);
    double GLI2012Afr(const char* testId, int paramIndex, double* pSD, double* pSR);
    double GLI2012NEAsia(const char* testId, int paramIndex, double* pSD, double* pSR);
    double GLI2012SEAsia(const char* testId, int paramIndex, double* pSD, double* pSR);
    double GLI2012Other(const char* testId, int paramIndex, double* pSD, double* pSR);
    double BlackHyatt(const char* testId, int paramIndex, double* pSD, double* pSR);
    double Self(const char* testId, int paramIndex, double* pSD, double* pSR);

private:
    // 1/1.645: the lower limit of normal lies 1.645 SD below the predicted value.
    static constexpr double SdPerLowerLimit = 0.607902735562;

    enum NhanesGroup { NhanesCaucasian, NhanesMexicanAmerican, NhanesAfricanAmerican };
    enum GliGroup { GliCaucasian, GliAfrAm, GliNEAsia, GliSEAsia, GliOther };

    void Init();
    void BuildDefaultAuthors();
    void ApplyCheckArray(const CCheckArray& list);
    double Nhanes(NhanesGroup group, bool withRatios, const char* testId, int paramIndex, double* pSD);
    double Gli(GliGroup group, const char* testId, int paramIndex, double* pSD, double* pSR);
    const CGli2012Tables& GliTables();
    bool InstallGliTableFile();
    double EccsAdult(const char* testId, int paramIndex, double* pSD);
    // "DifSB" TLC (4) = VC + RV, RV % TLC (5) and FRC % TLC (6), from the author's own VC, RV and FRC.
    double TlcAndRatios(CPredictAuthor::Function author, int paramIndex);
    double EccsChild(const char* testId, int paramIndex, double* pSD);

    static bool Is(const char* testId, const CString& tid);
    // No answer: NoValue, and NoValue as SD.
    static double None(double* pSD);
    // The value v with its SD (NoValue as SD when v itself is absent).
    static double Answer(double v, double sd, double* pSD);

    bool AgeIn(int from, int to) const { return m_age >= from && m_age <= to; }
    bool HasHeight() const { return m_height > 0; }

    // Values derived from other authors' values, each component rounded to the precision first;
    // absent when a component is absent (or a divisor rounds to 0).
    double Ratio100(double x, double y) const;
    double Sum(double x, double y) const;
    double Difference(double x, double y) const;
    double Product(double x, double y) const;
    double Reciprocal(double x) const;

    double m_measured = NoValue;
    int m_age = UnknownAge;
    int m_height = 0;
    double m_weight = 0.0;
    int m_male = 1;
    UINT m_precision = 2;
    std::vector<CPredictAuthor> m_authors;

    CString m_gliFile = DefaultGliTableFile();
    CGli2012Tables m_gli;
    bool m_gliLoaded = false;
    bool m_gliNoticeTaken = false;
};
