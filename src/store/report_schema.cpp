/*
 * Declares, as plain data, the tables of the report store with the name and type of each column.
 * Small builders assemble the longer column lists by appending blocks, buildSchema gathers the
 * tables, and reportSchema keeps the list for the life of the process. The store code reads it to
 * create or complete the file and to check names before a write. ensureSchema only adds to an
 * existing file: a column renamed or dropped here stays in older files, and a changed type leaves
 * the existing column as it was.
 */
#include "store/report_store.h"

namespace gx {

namespace {

// The type picks the default in columnDecl and how SQLite converts what is written: a number put
// into a Text column is kept as text, so 10 becomes '10', while a Real column turns a whole 10
// into 10.0.
constexpr ColumnType T = ColumnType::Text;
constexpr ColumnType R = ColumnType::Real;
constexpr ColumnType I = ColumnType::Integer;
constexpr ColumnType A = ColumnType::Any;

// The columns the four PAYE printouts share, in the order they are written. `travel` and `dates`
// add what differs between the monthly, the weekly/fortnightly and the daily tables.
std::vector<ReportColumn> payeColumns(const std::vector<ReportColumn>& travel,
                                      const std::vector<ReportColumn>& dates) {
    // Labels and figures go in pairs such as Sal (Text) and SalNum (Real). The block stops at
    // TravAll because the travel columns of the particular table follow it directly.
    std::vector<ReportColumn> c = {
        {"TypeAM", T},  {"Employee", T},   {"Age", T},   {"AgeNum", I},   {"Sal", T},     {"SalNum", R},
        {"DirFees", T}, {"DirFeesNum", R}, {"Bonus", T}, {"BonusNum", R}, {"TravAll", T},
    };
    c.insert(c.end(), travel.begin(), travel.end());
    const std::vector<ReportColumn> middle = {
        {"MedExp", T}, {"MedExpNum", R}, {"PenCont", T}, {"PenContNum", R}, {"RACont", T}, {"RAContNum", R},
    };
    c.insert(c.end(), middle.begin(), middle.end());
    // An empty `dates`, as IRP5Day passes, appends nothing, and UIFEMPE then follows RAContNum
    // directly.
    c.insert(c.end(), dates.begin(), dates.end());
    const std::vector<ReportColumn> rest = {
        {"UIFEMPE", T},
        {"UIFEMPENum", R},
        {"UIFEMPR", T},
        {"UIFEMPRNum", R},
        {"SDL", T},
        {"SDLNum", R},
        {"EOE", T},
        {"Taxliability", T},
        {"Taxliabilitynum", R},
        {"TaxCredit", T},
        {"Taxcreditnum", R},
        {"TaxCreditCons", T},
        {"TaxcreditnumCons", R},
        {"EmpERMedAidCont", T},
        {"EmpERMedAidContnum", R},
        {"EmpEEMedAidCont", T},
        {"EmpEEMedAidContnum", R},
        {"AnnCalcBens3", T},
        {"AnnCalcBens3num", I},
        {"MedAidBens", T},
        {"TOTAL", T},
        {"TotalNum", R},
        {"TaxYear", T}, // "2024/2025": the year the printout was worked in, for its footer
    };
    // The blocks add up to 11 + 3 + 6 + 4 + 23 = 47 columns for IRP5Mon, 45 for IRP5Week and 41
    // for IRP5Day.
    c.insert(c.end(), rest.begin(), rest.end());
    return c;
}

// Stands apart from payeColumns: it has SITE and PAYE pairs, counts for twelve months instead of
// one, and no UIF or SDL columns. A column added to payeColumns does not reach this table, and
// checkNames refuses a row that names it until it is added here too.
std::vector<ReportColumn> annualColumns() {
    // SDateNum and EDateNum are Text in spite of their names: a day number such as 45352, bound as
    // an integer, is stored as the text '45352'.
    std::vector<ReportColumn> c = {
        {"TypeAM", T},
        {"Employee", T},
        {"Age", T},
        {"AgeNum", I},
        {"Sal", T},
        {"SalNum", R},
        {"DirFees", T},
        {"DirFeesNum", R},
        {"Bonus", T},
        {"BonusNum", R},
        {"TravAll", T},
        {"RecBefNum", R},
        {"MedExp", T},
        {"MedExpNum", R},
        {"PenCont", T},
        {"PenContNum", R},
        {"RACont", T},
        {"RAContNum", R},
        {"SDate", T},
        {"SDateNum", T},
        {"EDate", T},
        {"EDateNum", T},
        {"SITE", T},
        {"SITENum", R},
        {"PAYE", T},
        {"PAYENum", R},
        {"Taxliability", T},
        {"Taxliabilitynum", R},
        {"TaxCredit", T},
        {"Taxcreditnum", R},
        {"TaxCreditCons", T},
        {"TaxcreditnumCons", R},
        {"NumOFBens", T},
        {"EmpERMedAidCont", T},
        {"EmpERMedAidContnum", R},
        {"EmpEEMedAidCont", T},
        {"EmpEEMedAidContnum", R},
    };
    // Beneficiary counts month by month, March first as the tax year runs.
    static const char* const kMonths[][2] = {
        {"AnnCalcBens3", "AnnCalcBens3num"},   {"AnnCalcBens4", "AnnCalcBens4num"},
        {"AnnCalcBens5", "AnnCalcBens5num"},   {"AnnCalcBens6", "AnnCalcBens6num"},
        {"AnnCalcBens7", "AnnCalcBens7num"},   {"AnnCalcBens8", "AnnCalcBens8num"},
        {"AnnCalcBens9", "AnnCalcBens9num"},   {"AnnCalcBens10", "AnnCalcBens10num"},
        {"AnnCalcBens11", "AnnCalcBens11num"}, {"AnnCalcBens12", "AnnCalcBens12num"},
        {"AnnCalcBens1", "AnnCalcBens1num"},   {"AnnCalcBens2", "AnnCalcBens2num"},
    };
    // Each pair becomes a Text and an Integer column, 24 in all. ReportColumn keeps only the
    // pointer to its name, so a name has to be a literal or otherwise outlive the schema; one
    // joined together in a local string would dangle once this function returns.
    for (const auto& m : kMonths) {
        c.push_back({m[0], T});
        c.push_back({m[1], I});
    }
    const std::vector<ReportColumn> rest = {
        {"MedAidBens", T}, {"MedAidBensnum", I}, {"TOTAL", T}, {"TotalNum", R}, {"EOE", T}, {"TaxYear", T},
    };
    c.insert(c.end(), rest.begin(), rest.end());
    return c;
}

// Here the plain name is often the figure itself, unlike in the PAYE tables, where it is the text
// column and Num marks the figure: TravAll and TaxCredit are Real in this table and Text in those.
// A twin ending in CC, such as PenDeductCC, is Real as well.
std::vector<ReportColumn> salPackageColumns() {
    std::vector<ReportColumn> c = {
        {"MonAnn", T},       {"TPName", T},      {"TPAge", I},           {"MonAnnSal", T},
        {"NetMonSal", R},    {"CostToComp", R},  {"CompCar", R},         {"CompCarCC", R},
        {"TravAll", R},      {"TravAllCC", R},   {"MedAidCont", R},      {"MedAidContCC", R},
        {"PMems", I},        {"AddBens", I},     {"TaxFreeMedPrint", R}, {"OtherTaxFB", R},
        {"OtherTaxFBCC", R}, {"PenDeduct", R},   {"PenDeductCC", R},     {"ProvDeduct", R},
        {"ProvDeductCC", R}, {"RADirective", T}, {"RADeduct", R},        {"MedDeduct", R},
        {"UIFCont", R},      {"UIFContCC", R},   {"SkillLevy", R},       {"TaxDue", R},
        {"TaxCredit", R},    {"TaxDeduct", R},   {"PrinMembers", T},     {"BenMembers", T},
        {"OEXPTXT", T},
    };
    static const char* const kItems[][4] = {
        {"ODedTxt0", "ODedR0", "ODedNum0", "ODedNumCC0"},
        {"ODedTxt1", "ODedR1", "ODedNum1", "ODedNumCC1"},
        {"ODedTxt2", "ODedR2", "ODedNum2", "ODedNumCC2"},
        {"ODedTxt3", "ODedR3", "ODedNum3", "ODedNumCC3"},
    };
    for (const auto& item : kItems) {
        // The position in the kItems row decides the type: the first two names are Text, the last
        // two Real. Swapping names within a row would give a text column a default of 0 and a
        // figure an empty string.
        c.push_back({item[0], T});
        c.push_back({item[1], T});
        c.push_back({item[2], R});
        c.push_back({item[3], R});
    }
    const std::vector<ReportColumn> rest = {
        {"GSal", R},
        {"TotCostComp", R},
        {"PlusCompCar1", T},
        {"PlusCompCar2", T},
        {"TaxYear", T},
        {"TaxYearShown", T}, // the year's dates under the title; empty in the default year
    };
    c.insert(c.end(), rest.begin(), rest.end());
    return c;
}

std::vector<ReportColumn> bondCompColumns() {
    std::vector<ReportColumn> c = {{"PAmt", R}, {"IntRate", R}};
    static const char* const kTerms[][3] = {
        {"MonRep1", "IntPaid1", "Total1"}, {"MonRep2", "IntPaid2", "Total2"},
        {"MonRep3", "IntPaid3", "Total3"}, {"MonRep4", "IntPaid4", "Total4"},
        {"MonRep5", "IntPaid5", "Total5"}, {"MonRep6", "IntPaid6", "Total6"},
    };
    // Each row of kTerms becomes three Real columns side by side, so the table has 2 + 6 x 3 = 20
    // columns; a seventh term needs only another row.
    for (const auto& t : kTerms) {
        c.push_back({t[0], R});
        c.push_back({t[1], R});
        c.push_back({t[2], R});
    }
    return c;
}

// The flag after the table name is `listTable`. False is for a table meant to hold one row, which
// ensureSchema seeds and a print overwrites; true is for one that is emptied and refilled and may
// stand empty. Only compcar and Amort are lists. writeJob refuses a job that gives a single-row
// table any number of rows but one.
std::vector<ReportTable> buildSchema() {
    std::vector<ReportTable> s;
    s.push_back({"IRP5Ann", false, annualColumns()});
    s.push_back({"IRP5Mon", false,
                 payeColumns({{"TravOne", R}, {"TravTwo", R}, {"TravTaxable", T}},
                             {{"SDate", T}, {"SDateNum", T}, {"EDate", T}, {"EDateNum", T}})});
    // EDateNum receives the day count as text from the English printout and as a number from the
    // Afrikaans one; it is declared without a type so that both are kept as written.
    s.push_back(
        {"IRP5Week", false,
         payeColumns({{"RecBefNum", R}}, {{"SDate", T}, {"SDateNum", T}, {"EDate", T}, {"EDateNum", A}})});
    s.push_back({"IRP5Day", false, payeColumns({{"RecBefNum", R}}, {})});
    // TAXCOM4/2 is not a plain SQL identifier: unquoted, SQLite would read the slash as a
    // division. The store code passes column names through sql::quoteIdent, and new SQL on these
    // tables has to do the same.
    s.push_back({"darorud",
                 false,
                 {{"AGE", I},
                  {"TAXINCOME", R},
                  {"TAXTOPAY", R},
                  {"MARGRATE", R},
                  {"PORTION", R},
                  {"TOTTAX", R},
                  {"REBATE", R},
                  {"TAXCOM4", R},
                  {"AVRATE", R},
                  {"AVRATEAFT", R},
                  {"TAXCOM4/2", R},
                  {"TaxYearPeriod", T}}}); // "1 March 2024 to 28 February 2025", under the heading
    s.push_back({"SalPackage", false, salPackageColumns()});
    s.push_back(
        {"traveldeduction",
         false,
         {{"TPName", T}, {"CARNO", I},       {"mta01", T}, {"mta04", R}, {"mta05", R},     {"mta06", R},
          {"mta07", R},  {"tadeduction", R}, {"MTD", R},   {"MBD", R},   {"mpd", R},       {"mta08", R},
          {"mta09", R},  {"mta10", R},       {"mta11", R}, {"mta12", R}, {"mta13", R},     {"totcost", R},
          {"pu", R},     {"mta03", R},       {"mta14", R}, {"cv", R},    {"fce", R},       {"fc", R},
          {"mc", R},     {"tatc", R},        {"FCDet", T}, {"MCDet", T}, {"DateStart", T}, {"DateEnd", T},
          // The year's dates under the heading; empty in the default year, whose printout names none.
          {"TaxYearShown", T}}});
    // The register's heading: one row, also when the register holds no car.
    s.push_back({"compcarhead", false, {{"TaxYearPeriod", T}, {"CMVMaxNum", I}, {"Actual3802", R}}});
    // CMVMaxNum and Actual3802 also stand in compcarhead, so they can be printed when this list is
    // empty.
    s.push_back({"compcar",
                 true,
                 {{"CarNum", I},
                  {"CMVMaxNum", I},
                  {"CCRegNumber", T},
                  {"CCMake", T},
                  {"CCModel", T},
                  {"CCPrice", R},
                  {"MaintIncluded", T},
                  {"CCMonths", R},
                  {"EndMileage", R},
                  {"StartMileage", R},
                  {"TotalDistance", R},
                  {"BusDistance", R},
                  {"ActualExpEmployee", R},
                  {"SARSTable", T},
                  {"FuelReimbEmployer", R},
                  {"EmpPaidInsurance", R},
                  {"EmpPaidLicence", R},
                  {"EmpPaidMaintenance", R},
                  {"Actual3802", R},
                  {"FB3802ThisCar", R},
                  {"AdjustTaxableInc", R},
                  {"SARSDeductionClaim", R},
                  {"TrueInclusion", R},
                  {"PrivateDistance", R},
                  {"FuelComponent", R},
                  {"Arr_FuelClaim", R},
                  {"TotAddExpense", R},
                  {"FuelExp", R},
                  {"BussMilage", T},
                  {"YearOfManfact", T},
                  {"CCStartDate", T},
                  {"CCEndDate", T},
                  {"IRP53802", R},
                  {"MonFB80", R},
                  {"MonFB20", R},
                  {"FortFB80", R},
                  {"FortFB20", R},
                  {"WeekFB80", R},
                  {"WeekFB20", R}}});
    s.push_back({"Loans",
                 false,
                 {{"Heading", T},
                  {"Num1", R},
                  {"Num2", R},
                  {"Num3", R},
                  {"Num4", R},
                  {"FinText1", T},
                  {"FinText1A", T},
                  {"FinNum1", R},
                  {"FinText2", T},
                  {"FinNum2", R},
                  {"YearMon", T}}});
    // The schedule has no fixed length, so it is a list: a shorter loan printed after a longer one
    // leaves no old years behind, because the table is emptied first.
    s.push_back({"Amort", true, {{"Year", I}, {"Capital", R}, {"Interest", R}, {"Required", R}}});
    s.push_back({"BondBust",
                 false,
                 {{"PAmt", R},
                  {"Period", I},
                  {"IntRate", R},
                  {"MonRep", R},
                  {"TotIntPaid", R},
                  {"TotRep", R},
                  {"XtraPay", R},
                  {"Xper", I},
                  {"XMonRep", R},
                  {"XTotIntPaid", R},
                  {"XTotRep", R},
                  {"XTotSavings", R}}});
    s.push_back({"BondComp", false, bondCompColumns()});
    s.push_back(
        {"Inflation", false, {{"PresCost", R}, {"Period", R}, {"InflaRate", R}, {"Ans1", R}, {"ANS2", R}}});
    // The two dates are day numbers (day 0 = 30/12/1899), as the window holds them.
    s.push_back(
        {"DailyBal",
         false,
         {{"CapAmount", R}, {"StartDate", I}, {"EndDate", I}, {"IntRate", R}, {"ANS1", R}, {"ANS2", I}}});
    return s;
}

} // namespace

// Built on the first call; C++ runs the initialisation of a local static once even when threads
// race to it. findReportTable and findColumn hand out pointers into this list, so it has to stay
// unchanged after it is built.
const std::vector<ReportTable>& reportSchema() {
    static const std::vector<ReportTable> schema = buildSchema();
    return schema;
}

} // namespace gx
