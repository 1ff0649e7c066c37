#pragma once
// The label columns of the payroll printouts (IRP5Ann, IRP5Mon, IRP5Week, IRP5Day) in both
// languages, each written once. A printout puts a label's text in its column, next to the figure
// column that follows it; the texts are the templates' and stay byte for byte as they are.
#include <cstdint>
#include <string>
#include <utility>

#include "core/tax_years.h"
#include "store/report_store.h"

namespace gx {

inline constexpr int kEnglishPrint = 0;
inline constexpr int kAfrikaansPrint = 1;

struct PrintLabel {
    const char* column;
    const char* english;
    const char* afrikaans;

    const char* text(int language) const { return language == kAfrikaansPrint ? afrikaans : english; }
    // The report column with the text in the language.
    std::pair<std::string, sql::Value> cell(int language) const {
        return {column, sql::Value{std::string(text(language))}};
    }
};

namespace printlabel {

// Every payroll printout.
inline constexpr PrintLabel kAge{"Age", "Age : ", "Ouderdom : "};
inline constexpr PrintLabel kSalary{"Sal", "Remuneration/salary", "Besoldiging"};
inline constexpr PrintLabel kCommissions{"DirFees", "Commissions", "Kommissie"};
inline constexpr PrintLabel kBonus{"Bonus", "Bonus", "Bonus"};
inline constexpr PrintLabel kMedicalExpenses{"MedExp", "Medical expenses", "Mediese onkoste"};
inline constexpr PrintLabel kEmployerFund{"PenCont", "Employer's R/Fund contributions ", "Toelaatbare pension bydrae"};
inline constexpr PrintLabel kEmployeeFund{"RACont", "Employee's R/Fund contributions", "Toelaatbare U/T bydrae"};
inline constexpr PrintLabel kTaxLiability{"Taxliability", "Tax liability", "Belasting verpligting"};
inline constexpr PrintLabel kMedicalCredit{"TaxCredit", "Tax credits for beneficiaries",
                                           "Belastingkrediete vir begunstigdes"};
inline constexpr PrintLabel kAdditionalMedicalCredit{"TaxCreditCons", "Tax credits for contributions",
                                                     "Belastingkrediete vir bydraes"};
inline constexpr PrintLabel kEmployerMedical{"EmpERMedAidCont", "Employer's med aid contrib.",
                                             "Werkgewer se bydrae aan mediesefonds"};
inline constexpr PrintLabel kEmployeeMedical{"EmpEEMedAidCont", "Employee's med aid contrib.",
                                             "Werknemer se bydrae aan mediesefonds"};
inline constexpr PrintLabel kMedicalAidDeduction{"MedAidBens", "Med Aid contribution deduction",
                                                 "Mediesfondsbydrae afrekking"};
inline constexpr PrintLabel kErrorsExcepted{"EOE", "(E.& O.E.)", "(B.& F.W.)"};

// The annual and the monthly printout's dates.
inline constexpr PrintLabel kStartDate{"SDate", "Start date", "Begin datum"};
inline constexpr PrintLabel kEndDate{"EDate", "End date", "Eind datum"};

// The annual printout.
inline constexpr PrintLabel kTravelAllowanceReceived{"TravAll", "Travel allowance received", "Reistoelae ontvang"};
inline constexpr PrintLabel kSite{"SITE", "SITE", "SIBW"};
inline constexpr PrintLabel kPaye{"PAYE", "PAYE", "LBS"};
inline constexpr PrintLabel kBeneficiaryCounts{"NumOFBens", "Number of Medical Aid Beneficiaries",
                                               "Getal mediesefondslede en afhanklikes"};
inline constexpr PrintLabel kAnnualTotal{"TOTAL", "Total tax deduction", "Totaal"};

// The periodic printouts (monthly, fortnightly, weekly, daily).
inline constexpr PrintLabel kTaxableTravel{"TravTaxable", "taxable", "belasbaar"};
inline constexpr PrintLabel kUifEmployee{"UIFEMPE", "U.I.F. contribution employee", "U.I.F. bydrae werknemer"};
inline constexpr PrintLabel kUifEmployer{"UIFEMPR", "U.I.F. contribution employer", "U.I.F. bydrae werkgewer"};
inline constexpr PrintLabel kSkillsLevy{"SDL", "S.D.L.", "S.D.L."};
inline constexpr PrintLabel kBeneficiaries{"AnnCalcBens3", "Medical aid fund beneficiaries",
                                           "Getal mediesefondslede en afhanklikes"};
inline constexpr PrintLabel kPeriodicTotal{"TOTAL", "Total tax deduction", "Totaal belasting"};

} // namespace printlabel

// The printed total tax deduction, worked out again from the printed figures: a total that is not
// above 0 prints as the integer 0.
inline sql::Value printedTotal(double taxLiability, double medicalCredit, double additionalMedicalCredit) {
    const double total = taxLiability - (medicalCredit + additionalMedicalCredit);
    return total > 0 ? sql::Value{total} : sql::Value{std::int64_t{0}};
}

// The printout type's title (TypeAM): another year than the default one is named after it; the
// default's title stands as it is.
inline std::string printoutType(const char* english, const char* afrikaans, int language, int taxYear) {
    const bool af = language == kAfrikaansPrint;
    std::string type = af ? afrikaans : english;
    if (taxYear != kDefaultTaxYear)
        type += " - " + std::to_string(taxYear) + (af ? "-belastingjaar" : " tax year");
    return type;
}

} // namespace gx
