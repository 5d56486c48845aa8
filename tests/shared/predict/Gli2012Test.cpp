// GLI-2012: values from the published lookup table (coefficients and splines), the age limits, the
// standardised residual, the checks of the table file and the table the library ships. Expected
// values were worked out by hand from the project's copy of the lookup table file (the coefficients
// and the row at the subject's age).

#include "PredictAccess.h"

#include "core/Paths.h"
#include "parameters/TestIds.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

// The engine returns this sentinel in place of a prediction. It is handed back unchanged rather
// than calculated, so the tests compare it with plain == and != and need no tolerance.
constexpr double None = CPredict::NoValue;

// The project's copy of the published lookup table, which the library ships.
std::string LookupFile()
{
    // ReadWhole, EditedCopy and the engine all open this as a path, so the macro has to name a
    // readable file when the tests run.
    return VAMBER_GLI2012_TABLE;
}

// Reads in binary mode so that line endings stay as they are on disk; the comparisons with the
// shipped table are byte for byte. A file that cannot be opened gives an empty string, not an
// error.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only the named author enabled, so that the engine's lookups go to it.
void OnlyAuthor(CPredict& engine, const char* name)
{
    // Sets each author on or off instead of only enabling the wanted one, so the result does not
    // depend on which authors the engine enables by default. A name that matches none leaves them
    // all off.
    for (int i = 0; i < engine.GetAuthorCount(); ++i)
        engine.EnableAuthor(i, engine.GetAuthor(i).name == name);
}

// One subject, one parameter and the expected answers. The ages lean on the limits: 3, 90 and 95.
// FV 23 and 30 stop at 90 here because the model ends there for them, as AgeLimits checks.
struct GliCase {
    const char* author;
    int male;
    int age;
    int height;
    int param;
    double value;
    // Passed to GetSR as the subject's own result. It is in the same unit as value, so the ratio
    // parameter 16 is in percent in both fields.
    double measured;
    // The z-score is ((measured / predicted)^L - 1) / (L * S). In the first row 0.85^1.2477 is
    // about 0.8165, which gives -0.1835 / 1.2477 = -0.1471; with S near 0.1624 that is the -0.906
    // listed.
    double z;
};

// Measured values are 85 % of the predicted value. Men's FEV 1 has L = 0.8866 + 0.085 ln A, so its
// z-scores depend on the age also through L (a man of 70: L = 1.24772209557).
const GliCase GliCases[] = {
    {"GLI: Caucasian", 1, 70, 175, 1, 3.10440656462, 2.63874557993, -0.906044157242},
    {"GLI: Caucasian", 1, 3, 96, 1, 0.770117322507, 0.654599724131, -1.13802442941},
    {"GLI: Afr. Am.", 1, 11, 145, 1, 1.90331557215, 1.61781823633, -1.19016067595},
    {"GLI: N East Asia", 1, 40, 178, 1, 4.08870563331, 3.47539978832, -1.7796689121},
    {"GLI: S East Asia", 1, 90, 170, 1, 2.15762328734, 1.83397979424, -0.733961397984},
    {"GLI: Other/mixed", 1, 95, 168, 1, 2.04182288974, 1.73554945628, -0.721896139703},
    {"GLI: Caucasian", 1, 3, 96, 7, 0.809923340686, 0.688434839583, -1.02614164852},
    {"GLI: Afr. Am.", 1, 11, 145, 7, 2.20662638907, 1.87563243071, -1.20927049119},
    {"GLI: N East Asia", 1, 40, 178, 7, 5.05724905991, 4.29866170092, -1.91271675019},
    {"GLI: S East Asia", 1, 90, 170, 7, 2.86418277258, 2.43455535669, -0.796522281473},
    {"GLI: Other/mixed", 1, 95, 168, 7, 2.77790602485, 2.36122012112, -0.838046071337},
    {"GLI: Caucasian", 1, 3, 96, 16, 95.1207787793, 80.8526619624, -2.00383178463},
    {"GLI: Afr. Am.", 1, 11, 145, 16, 86.5756144076, 73.5892722464, -2.01001573904},
    {"GLI: N East Asia", 1, 40, 178, 16, 81.1957350437, 69.0163747872, -2.34432725484},
    {"GLI: S East Asia", 1, 90, 170, 16, 76.189015697, 64.7606633425, -1.31865653097},
    {"GLI: Other/mixed", 1, 95, 168, 16, 74.4796576961, 63.3077090417, -1.19140729989},
    {"GLI: Caucasian", 1, 3, 96, 23, 0.769723861553, 0.65426528232, -0.452373310037},
    {"GLI: Afr. Am.", 1, 11, 145, 23, 0.88507475816, 0.752313544436, -0.421068533939},
    {"GLI: N East Asia", 1, 40, 178, 23, 1.75524637092, 1.49195941528, -0.473374080552},
    {"GLI: S East Asia", 1, 90, 170, 23, 0.405537731164, 0.344707071489, -0.270872680505},
    // Men's FEF 25/75 from the published rows (at age 3: Mspline -0.352139, Sspline 0.5220912).
    {"GLI: Caucasian", 1, 3, 96, 30, 1.32826691139, 1.12902687468, -0.578982749799},
    {"GLI: Afr. Am.", 1, 40, 178, 30, 3.58509361258, 3.0473295707, -0.462682929125},
    {"GLI: Other/mixed", 1, 90, 170, 30, 1.50880912597, 1.28248775707, -0.298177506609},
    {"GLI: S East Asia", 0, 3, 96, 1, 0.671109086048, 0.570442723141, -0.953177455795},
    {"GLI: Other/mixed", 0, 11, 145, 1, 2.02325331669, 1.71976531919, -1.25904753289},
    {"GLI: Caucasian", 0, 40, 165, 1, 3.11404087469, 2.64693474348, -1.21880618942},
    {"GLI: Afr. Am.", 0, 90, 158, 1, 1.38413509366, 1.17651482961, -0.690561274597},
    {"GLI: N East Asia", 0, 95, 155, 1, 1.43355065087, 1.21851805324, -0.742519679323},
    {"GLI: S East Asia", 0, 3, 96, 7, 0.675431717755, 0.574116960092, -0.946230982737},
    {"GLI: Other/mixed", 0, 11, 145, 7, 2.2665349887, 1.92655474039, -1.35363605864},
    {"GLI: Caucasian", 0, 40, 165, 7, 3.80876949699, 3.23745407245, -1.21300561302},
    {"GLI: Afr. Am.", 0, 90, 158, 7, 1.83559170494, 1.5602529492, -0.679450873749},
    {"GLI: N East Asia", 0, 95, 155, 7, 1.90492909304, 1.61918972909, -0.844450649436},
    {"GLI: S East Asia", 0, 3, 96, 16, 98.3142462053, 83.5671092745, -2.48942651532},
    {"GLI: Other/mixed", 0, 11, 145, 16, 89.705563066, 76.2497286061, -2.1196229125},
    {"GLI: Caucasian", 0, 40, 165, 16, 82.2344423996, 69.8992760397, -1.81559041533},
    {"GLI: Afr. Am.", 0, 90, 158, 16, 76.7023844091, 65.1970267477, -1.16311568631},
    {"GLI: N East Asia", 0, 95, 155, 16, 76.6659793704, 65.1660824648, -1.35208701449},
    // The AfrAm S term of the published table, 0.03072.
    {"GLI: Afr. Am.", 0, 40, 165, 16, 82.6879779122, 70.2847812254, -1.76066347513},
    {"GLI: S East Asia", 0, 3, 96, 23, 0.79072677529, 0.672117758997, -0.462067130963},
    {"GLI: Other/mixed", 0, 11, 145, 23, 1.29211296791, 1.09829602272, -0.507191940809},
    {"GLI: Caucasian", 0, 40, 165, 23, 1.25817990508, 1.06945291932, -0.385556823045},
    {"GLI: Afr. Am.", 0, 90, 158, 23, 0.182841778497, 0.155415511722, -0.198005050538},
    {"GLI: N East Asia", 0, 3, 96, 30, 1.22948510626, 1.04506234032, -0.609146118659},
    {"GLI: S East Asia", 0, 11, 145, 30, 2.69205461555, 2.28824642322, -0.729671722301},
    {"GLI: Other/mixed", 0, 40, 165, 30, 3.07859788903, 2.61680820567, -0.585984565452},
    {"GLI: Caucasian", 0, 90, 158, 30, 1.25998019396, 1.07098316487, -0.321405170323},
};

// Goes through LookUp and GetSR, which choose among the enabled authors, and not through the
// GLI2012 methods directly. The choice of author and the code it reports are therefore tested
// along with the numbers.
TEST(PredictGli, GivesThePublishedValueAndZScoreForEachSetAndGroup)
{
    // Age, height and sex are constructor arguments, so each case needs its own engine.
    for (const GliCase& c : GliCases) {
        TestPredict engine(c.age, c.height, 70, c.male);
        // Names the table explicitly. Without this call the engine turns to the default file on
        // drive C:, and the result would depend on what another test left there.
        engine.SetGliTableFile(CString(LookupFile()));
        OnlyAuthor(engine, c.author);
        const std::string what = std::string(c.author) + (c.male ? " man " : " woman ") + std::to_string(c.age) +
                                 " y " + std::to_string(c.height) + " cm, FV " + std::to_string(c.param);
        // Starts as a value no author reports, so the check for "G" proves that LookUp wrote it.
        CString author = "?";
        // Starts at 0, so finding None afterwards shows that the call wrote it. GLI describes the
        // spread with L and S, which feed the z-score, and reports no standard deviation.
        double sd = 0;
        ExpectValue(c.value, engine.LookUp(TID_FV, c.param, author, &sd, nullptr), what);
        EXPECT_EQ(author, "G") << what;
        EXPECT_EQ(sd, None) << what;
        // The z-score is asked for separately from the prediction, because it also needs the
        // measured value.
        ExpectValue(c.z, engine.GetSR(TID_FV, c.param, c.measured), what + " (z)");
    }
}

TEST(PredictGli, FortyYearOldManOf175Cm)
{
    TestPredict engine(40, 175, 75, 1);
    engine.SetGliTableFile(CString(LookupFile()));
    // exp(-10.342 + 2.2196 ln 175 + 0.0574 ln 40 + Mspline(40) -0.1665)
    EXPECT_NEAR(engine.GLI2012(TID_FV, 1, nullptr, nullptr), 4.0779753536, 1e-9);
    // FEV 1 % FVC EX in percent; a measured 75 % is the ratio 0.75 in the z-score.
    EXPECT_NEAR(engine.GLI2012(TID_FV, 16, nullptr, nullptr), 80.9696048211, 1e-8);
    // The calls above name their method, but GetSR works from the enabled authors, so the others
    // must be off before it is called.
    OnlyAuthor(engine, "GLI: Caucasian");
    EXPECT_NEAR(engine.GetSR(TID_FV, 16, 75.0), -0.975924270544, 1e-9);
}

// Both limits are inclusive and depend on the parameter: 3 to 95 years for FV 1, 7 and 16, and 3
// to 90 years for FV 23 and 30. A woman of 91 thus still gets FV 1 but no FV 23.
TEST(PredictGli, AgeLimits)
{
    struct Limit {
        int age;
        int param;
        bool answers;
    };
    // Each limit is tried on both sides, 2 and 3, 90 and 91, 95 and 96. The age of -1 checks that
    // a negative age is refused before a logarithm or a row lookup can matter.
    const Limit limits[] = {
        {2, 1, false},  {3, 1, true},   {3, 23, true},  {3, 30, true},  {90, 23, true}, {90, 30, true},
        {91, 23, false}, {91, 30, false}, {91, 1, true}, {95, 1, true},  {95, 7, true},  {95, 16, true},
        {95, 23, false}, {95, 30, false}, {96, 1, false}, {96, 7, false}, {96, 16, false}, {-1, 1, false},
    };
    for (const Limit& l : limits) {
        TestPredict engine(l.age, 160, 60, 0);
        engine.SetGliTableFile(CString(LookupFile()));
        // The five ethnic groups have their own methods, so the limits are checked on each through
        // a member pointer. Only whether a value comes back is compared, not its size.
        for (auto f : {&TestPredict::GLI2012, &TestPredict::GLI2012Afr, &TestPredict::GLI2012NEAsia,
                       &TestPredict::GLI2012SEAsia, &TestPredict::GLI2012Other})
            EXPECT_EQ(engine.Call(f, TID_FV, l.param) != None, l.answers) << "age " << l.age << " FV " << l.param;
    }
}

TEST(PredictGli, AnswersOnlyTheFiveModelledParametersOfTheFlowVolumeTest)
{
    TestPredict engine(40, 165, 60, 0);
    engine.SetGliTableFile(CString(LookupFile()));
    // Runs through the parameter numbers 0 to 60, so a number that starts to answer by mistake
    // shows up as well as one that stops.
    for (int p = 0; p < 61; ++p) {
        const bool modelled = p == 1 || p == 7 || p == 16 || p == 23 || p == 30;
        EXPECT_EQ(engine.GLI2012(TID_FV, p, nullptr, nullptr) != None, modelled) << p;
        // The same numbers under another test id must give nothing, the five modelled ones
        // included.
        EXPECT_EQ(engine.GLI2012(TID_NFV, p, nullptr, nullptr), None) << p;
    }
}

TEST(PredictGli, TheShippedTableIsTheProjectsCopyAndWhollyUsable)
{
    // ShippedFile returns the contents of the table, not a path. The comparison is exact, so a
    // change to the project's copy that does not reach the library, even in line endings alone,
    // fails here.
    EXPECT_EQ(CGli2012Tables::ShippedFile(), ReadWhole(LookupFile()));
    CGli2012Tables tables;
    // Load returns true only when no table is refused, as DamagedTablesAreRefused shows; the
    // problem text is printed to say which one was.
    EXPECT_TRUE(tables.Load(LookupFile())) << tables.GetProblems().GetString();
    EXPECT_TRUE(tables.GetProblems().IsEmpty());
    // Usability is kept for each pair of sex and set, so both sexes are run through all SetCount
    // sets.
    for (bool male : {true, false})
        for (int set = 0; set < CGli2012Tables::SetCount; ++set)
            EXPECT_TRUE(tables.IsUsable(male, static_cast<CGli2012Tables::Set>(set))) << male << " " << set;
    // The coefficients come from the file: men's FEV 1 L has its age term.
    const CGli2012Tables::Coefficients& fev1 = tables.GetCoefficients(true, CGli2012Tables::FEV1);
    // Exact comparison is right here: the decimal text in the file and the literal in the code
    // should give the same double, with no arithmetic in between.
    EXPECT_EQ(fev1.L[0], 0.8866);
    EXPECT_EQ(fev1.L[1], 0.085);
    EXPECT_EQ(tables.GetCoefficients(false, CGli2012Tables::FEV1FVC).S[2], 0.03072);
}

// A copy of the lookup table file with its lines changed by edit (line 0 is the header).
std::string EditedCopy(const TempDir& dir, const std::function<void(std::vector<std::string>&)>& edit)
{
    // Works on a copy in memory, so the project's own table is not touched.
    std::ifstream in(LookupFile());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The edit gets the whole vector, so it can remove and append lines as well as change them.
    edit(lines);
    // The name is fixed, so a second copy in the same directory would overwrite the first. Each
    // caller needs its own TempDir if it wants to keep both.
    const std::string path = dir.file("gli2012.csv");
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& line : lines)
        out << line << "\n";
    // The output stream closes as the function ends, so the file is complete when the caller loads
    // it.
    return path;
}

// Index of the line of a table's row at an age ("1,FEV1," and "3.25" for instance).
std::size_t LineOf(const std::vector<std::string>& lines, const std::string& prefix, const std::string& age)
{
    // Starts at 1 to pass over the header.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // A search that may only begin at position 0 is a test for a prefix. The closing comma in
        // the prefix matters: "1,FEV1," does not match a line that begins "1,FEV1FVC,".
        if (lines[i].rfind(prefix, 0) != 0)
            continue;
        // Reads up to column 17, the age, and compares it as text. The age must be spelled as in
        // the file, so "50" would not find "50.0".
        std::stringstream fields(lines[i]);
        std::string field;
        for (int c = 0; c <= 17 && std::getline(fields, field, ','); ++c)
            if (c == 17 && field == age)
                return i;
    }
    // Records a failure without stopping the test. The caller then goes on with index 0, the
    // header, so later failures in the same case may only follow from this one.
    ADD_FAILURE() << "no row " << prefix << age;
    return 0;
}

// Replaces column c of a line.
void SetField(std::string& line, int column, const std::string& value)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, ',');)
        fields.push_back(f);
    // at() throws when the line has too few columns, so a wrong column number stops the test
    // instead of writing outside the vector.
    fields.at(static_cast<std::size_t>(column)) = value;
    // Safe to clear at this point because the stream took its own copy of the line and the fields
    // are already split.
    line.clear();
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? "," : "") + fields[i];
}

// Each damage hits one table of one sex. That table must be refused as a whole while the others go
// on working, and the engine must answer nothing from it and leave a notice.
TEST(PredictGli, DamagedTablesAreRefused)
{
    // Columns: 2..8 a0..a6, 9..14 p0..p5, 15 q0, 16 q1, 17 agebound, 18 l0, 20 m0, 22 s0.
    struct Damage {
        const char* what;
        std::function<void(std::vector<std::string>&)> edit;
        // Together with set, names the table the edit damages. It must agree with the prefix used
        // in the edit, where "1," stands for men and "2," for women.
        bool male;
        CGli2012Tables::Set set;
    };
    const Damage damages[] = {
        {"table missing",
         [](auto& l) { std::erase_if(l, [](const std::string& s) { return s.rfind("2,FVC,", 0) == 0; }); }, false,
         CGli2012Tables::FVC},
        {"a row missing", [](auto& l) { l.erase(l.begin() + static_cast<long>(LineOf(l, "1,FVC,", "50"))); }, true,
         CGli2012Tables::FVC},
        {"a row too many", [](auto& l) { l.push_back(l[LineOf(l, "2,FEF75,", "90")]); }, false,
         CGli2012Tables::FEF75},
        {"an age out of step", [](auto& l) { SetField(l[LineOf(l, "2,FEV1,", "40")], 17, "40.5"); }, false,
         CGli2012Tables::FEV1},
        {"not a number", [](auto& l) { SetField(l[LineOf(l, "1,FEV1FVC,", "60")], 20, "NA"); }, true,
         CGli2012Tables::FEV1FVC},
        {"published first row changed", [](auto& l) { SetField(l[LineOf(l, "1,FEV1,", "3")], 20, "-0.1134"); },
         true, CGli2012Tables::FEV1},
        {"published last row changed", [](auto& l) { SetField(l[LineOf(l, "2,FEF75,", "90")], 22, "3.6897"); },
         false, CGli2012Tables::FEF75},
        {"women's FEF 25/75 with an L spline", [](auto& l) { SetField(l[LineOf(l, "2,FEF2575,", "50")], 18, "0.01"); },
         false, CGli2012Tables::FEF2575},
        {"men's FEF 25/75 rows as once quoted",
         [](auto& l) {
             // Only the row for age 3 differs, in M and S. The published values are -0.352139 and
             // 0.5220912, so a difference of 0.000139 in M already counts as a deviation.
             SetField(l[LineOf(l, "1,FEF2575,", "3")], 20, "-0.352");
             SetField(l[LineOf(l, "1,FEF2575,", "3")], 22, "0.5568");
         },
         true, CGli2012Tables::FEF2575},
        {"a coefficient not the published one",
         [](auto& l) {
             // Changes the coefficient in all rows of the table alike. A check that rows agree
             // with each other would pass this, so only a comparison with the published value can
             // catch it.
             for (std::string& line : l)
                 if (line.rfind("1,FVC,", 0) == 0)
                     SetField(line, 3, "2.4235");
         },
         true, CGli2012Tables::FVC},
        {"men's FEV 1 L as the constant once printed",
         [](auto& l) {
             for (std::string& line : l)
                 if (line.rfind("1,FEV1,", 0) == 0) {
                     // Replaces both parts of L. The published terms give 0.8866 + 0.085 ln 40 =
                     // 1.2002 at age 40, against a flat 1.154 here, so z-scores would shift
                     // without any row looking out of place.
                     SetField(line, 15, "1.154");
                     SetField(line, 16, "0");
                 }
         },
         true, CGli2012Tables::FEV1},
        {"coefficients changing from row to row",
         [](auto& l) { SetField(l[LineOf(l, "2,FEF75,", "50")], 2, "-8.27112"); }, false, CGli2012Tables::FEF75},
    };
    for (const Damage& d : damages) {
        TempDir dir;
        const std::string path = EditedCopy(dir, d.edit);
        CGli2012Tables tables;
        // One bad table is enough for Load to return false; IsUsable then tells which tables may
        // still be used.
        EXPECT_FALSE(tables.Load(path)) << d.what;
        EXPECT_FALSE(tables.IsUsable(d.male, d.set)) << d.what;
        // The other sex's FEV 1 table is untouched in each case, so it serves as the control.
        EXPECT_TRUE(tables.IsUsable(!d.male, CGli2012Tables::FEV1)) << d.what << ": other tables stay usable";

        // The subject is 40, while most damage to single rows sits at other ages, such as 3, 50,
        // 60 or 90. Getting no value at 40 shows that the whole table is refused and not just the
        // bad row.
        TestPredict engine(40, 170, 65, d.male);
        engine.SetGliTableFile(CString(path));
        // Turns a Set into its FV number by position, so the order must follow the enum: FEV1,
        // FVC, FEV1FVC, FEF2575, FEF75. Reordering the enum means reordering this list.
        const int param[] = {1, 7, 16, 30, 23};
        EXPECT_EQ(engine.GLI2012Other(TID_FV, param[d.set], nullptr, nullptr), None) << d.what;
        EXPECT_FALSE(engine.TakeGliNotice().IsEmpty()) << d.what;
    }
}

TEST(PredictGli, AnAgeWithoutARowHasZeroSplines)
{
    CGli2012Tables tables;
    tables.Load(LookupFile());
    // No row has the age 40.1. Find neither interpolates nor takes the nearest row; it gives
    // zeros, which drop the spline terms from the equations.
    const CGli2012Tables::Spline between = tables.Find(false, CGli2012Tables::FEF75, 40.1);
    EXPECT_EQ(between.L, 0.0);
    EXPECT_EQ(between.M, 0.0);
    EXPECT_EQ(between.S, 0.0);
    // An age that has a row gives that row's values unchanged, which shows that the zeros above
    // come from the missing row and not from an unloaded table.
    const CGli2012Tables::Spline at3 = tables.Find(false, CGli2012Tables::FEF75, 3.0);
    EXPECT_EQ(at3.L, -0.5235);
    EXPECT_EQ(at3.M, -0.6278);
    EXPECT_EQ(at3.S, -3.1701);
}

// The default table file on this process's drive C:, removed so that each test starts afresh.
std::string FreshDefaultFile()
{
    // The default path is on drive C:, and ToHost turns it into one that the standard file
    // functions can open.
    const std::string host = Paths::ToHost(CPredict::DefaultGliTableFile());
    // Removes the whole folder, not only the table, so creating the folder is tested too. A folder
    // that does not exist is no error. Call this before the engine first needs its table.
    std::filesystem::remove_all(std::filesystem::path(host).parent_path());
    return host;
}

TEST(PredictGli, AFreshInstallationGetsTheShippedTableInTheMakersFolder)
{
    const std::string host = FreshDefaultFile();
    // No SetGliTableFile here, so the engine falls back on the default path, which was just
    // emptied.
    TestPredict engine(40, 175, 75, 1);
    EXPECT_NEAR(engine.GLI2012(TID_FV, 1, nullptr, nullptr), 4.0779753536, 1e-9);
    EXPECT_TRUE(engine.TakeGliNotice().IsEmpty());
    // Read after the prediction, since it is the engine's use of the table that puts the file
    // there. The copy must match byte for byte.
    EXPECT_EQ(ReadWhole(host), ReadWhole(LookupFile()));
    std::filesystem::remove(host);
}

TEST(PredictGli, AUsersFileInTheMakersFolderIsReadAndNeverReplaced)
{
    const std::string host = FreshDefaultFile();
    // FreshDefaultFile removed the folder, and an output stream does not create one.
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    {
        // The published table with men's FEV 1 M intercept changed: that set is refused.
        std::ifstream in(LookupFile());
        std::ofstream out(host);
        for (std::string line; std::getline(in, line);) {
            // Column 2 holds the intercept. It changes in all men's FEV 1 rows, so the file stays
            // consistent and is refused only for differing from the published value.
            if (line.rfind("1,FEV1,", 0) == 0)
                SetField(line, 2, "-10.3");
            out << line << "\n";
        }
    }
    // Taken before the engine exists, and compared at the end to prove that the engine did not
    // write to the file.
    const std::string users = ReadWhole(host);
    TestPredict engine(40, 175, 75, 1);
    EXPECT_EQ(engine.GLI2012(TID_FV, 1, nullptr, nullptr), None);
    // FVC comes from the same file and is still answered: the refusal covers one table, and the
    // user's other tables stay in use.
    EXPECT_NE(engine.GLI2012(TID_FV, 7, nullptr, nullptr), None);
    // The notice has to name the refused table; Find gives -1 when the text is absent.
    EXPECT_NE(engine.TakeGliNotice().Find("men FEV 1"), -1);
    EXPECT_TRUE(engine.TakeGliNotice().IsEmpty()) << "the notice is given once";
    EXPECT_EQ(ReadWhole(host), users);
    std::filesystem::remove(host);
}

TEST(PredictGli, AMakersFolderThatCannotBeWrittenStillGivesTheShippedValues)
{
    const std::string host = FreshDefaultFile();
    const std::filesystem::path folder = std::filesystem::path(host).parent_path();
    // Puts a plain file where the folder belongs, so neither the folder nor a table inside it can
    // be created. This works without changing permissions, which would not stop a privileged user.
    std::ofstream(folder.string()) << "a file where the folder should be";
    TestPredict engine(40, 175, 75, 1);
    // The value equals that of a fresh installation, so the engine falls back on the table held in
    // the library when it cannot write a copy.
    EXPECT_NEAR(engine.GLI2012(TID_FV, 1, nullptr, nullptr), 4.0779753536, 1e-9);
    EXPECT_TRUE(engine.TakeGliNotice().IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(host));
    // Clears the obstacle so that the folder can be created again later in this process.
    std::filesystem::remove(folder);
}

TEST(PredictGli, AMissingOrForeignFileGivesNoValuesAndOneNotice)
{
    TempDir dir;
    {
        // Both streams are temporaries that close at the end of their statement, so the files are
        // complete before the loop. The third name, absent.csv, is deliberately not created.
        std::ofstream(dir.file("foreign.csv")) << "a,b,c\n1,2,3\n";
        std::ofstream(dir.file("empty.csv"));
    }
    for (const std::string& path : {dir.file("absent.csv"), dir.file("foreign.csv"), dir.file("empty.csv")}) {
        TestPredict engine(40, 175, 75, 1);
        engine.SetGliTableFile(CString(path));
        // Five requests fail, yet only one notice may result: the notice belongs to the file, not
        // to each lookup.
        for (int p : {1, 7, 16, 23, 30})
            EXPECT_EQ(engine.GLI2012(TID_FV, p, nullptr, nullptr), None) << path;
        // Taking the notice also clears it, so it is kept in a variable for the check, and the
        // second call must come back empty.
        const CString notice = engine.TakeGliNotice();
        EXPECT_FALSE(notice.IsEmpty()) << path;
        EXPECT_TRUE(engine.TakeGliNotice().IsEmpty()) << path;
        // Another file: its own notice.
        engine.SetGliTableFile(CString(dir.file("other-absent.csv")));
        // No prediction is requested after the change of file, so naming an unreadable file is
        // enough to bring up its notice.
        EXPECT_NE(engine.TakeGliNotice().Find("other-absent.csv"), -1);
    }
}

} // namespace
