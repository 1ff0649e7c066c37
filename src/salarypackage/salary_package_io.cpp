// The four salary-package windows from the command line. Keys left out keep the window's
// values after loading (zeros); the settings keys override the Setup row for this calculation,
// as values loaded from the store: the fund percentages are not put through the panel's
// check against the year's limit, which only a change on the panel makes.
#include "salarypackage/salary_package_chart.h"
#include "salarypackage/calculators.h"
#include "salarypackage/salary_package.h"

namespace gx::io {

namespace {

enum In : std::size_t {
    kAge,
    kTarget,
    kCarValue,
    kCarCost,
    kTravel,
    kMedical,
    kEmployerMedical,
    kBeneficiaries,
    kOtherFB,
    kEmployeeFund,
    kEmployerFund,
    kMedDeduct,
    kFirstOther, // description, amount for each of the four
    kFirstSetting = kFirstOther + 2 * kOtherExpenses,
};
// After the tax windows' five settings keys: the salary-package window's own four.
enum Setting : std::size_t {
    kPension = kFirstSetting + 5,
    kEmployerPension,
    kCarRate,
    kMaintenance,
};
enum Out : std::size_t {
    kCarFB,
    kRebate,
    kMedCredit,
    kAddMedCredit,
    kEmpFund,
    kErFund,
    kAllowRF,
    kUifEmployee,
    kUifEmployer,
    kSdl,
    kTaxDue,
    kTaxCredit,
    kTaxDeduction,
    kResult,
    kTotal,
    kOnceOff,
    kOverLimit,
    kTrial,
};

std::vector<FieldSpec> specsFor(const SalaryPackageForm& form) {
    SharedState scratch;
    std::vector<FieldSpec> f = SalaryPackageModel(scratch, form).fields();
    const auto& tax = taxSettingsSpecs();
    f.insert(f.end(), tax.begin(), tax.end());
    const auto& setup = SalaryPackageModel::setupFields();
    f.push_back(setup[0]);
    f.push_back(setup[1]);
    f.push_back({.key = "carFringeRate", .control = "optCompCarFBRate80", .kind = FieldKind::Choice,
                 .choices = {"0.8", "0.2"}});
    f.push_back({.key = "maintenancePlan", .control = "optCompCarMPYes", .kind = FieldKind::Boolean});
    return f;
}

// Loads the window with the run's settings, types the inputs and presses Calculate.
SalaryPackageModel::Outcome run(SalaryPackageModel& m, const Row& in, const CalcContext& ctx) {
    Settings setup = ctx.settings; // a batch row's settings keys must not reach the next row
    applyTaxSettings(in, kFirstSetting, setup);
    setup.pensionPercent = in.number(kPension, setup.pensionPercent);
    setup.employerPensionPercent = in.number(kEmployerPension, setup.employerPensionPercent);
    setup.companyCarInclusionRate = in.number(kCarRate, setup.companyCarInclusionRate);
    setup.maintenancePlan = in.boolean(kMaintenance, setup.maintenancePlan);
    m.loadWith(setup);

    m.setAge(static_cast<int>(in.number(kAge, m.age())));
    m.setTarget(in.number(kTarget, m.target()));
    m.setCompanyCar(in.number(kCarValue, m.companyCar()));
    m.setCompanyCarCost(in.number(kCarCost, m.companyCarCost()));
    m.setTravelAllowance(in.number(kTravel, m.travelAllowance()));
    m.setMedical(in.number(kMedical, m.medical()));
    m.setEmployerMedical(in.number(kEmployerMedical, m.employerMedical()));
    m.setBeneficiaries(static_cast<int>(in.number(kBeneficiaries, m.beneficiaries())));
    m.setOtherFringeBenefits(in.number(kOtherFB, m.otherFringeBenefits()));
    m.setEmployeeFundAmount(in.number(kEmployeeFund, m.employeeFundAmount()));
    m.setEmployerFundAmount(in.number(kEmployerFund, m.employerFundAmount()));
    m.setMedicalDeduction(in.number(kMedDeduct, m.medicalDeduction()));
    for (int i = 0; i < kOtherExpenses; ++i) {
        const std::size_t at = kFirstOther + 2 * static_cast<std::size_t>(i);
        if (in.has(at))
            m.setOtherDescription(i, std::string(in.text(at, "")));
        if (in.has(at + 1))
            m.setOtherAmount(i, in.number(at + 1, 0));
    }
    return m.calculate();
}

// The window stays silent on a target of 0; the command line says why nothing was worked out.
std::optional<Message> refusalOf(const SalaryPackageModel::Outcome& o, const SalaryPackageForm& form) {
    if (!o.refused)
        return std::nullopt;
    if (o.message)
        return *o.message;
    return silentRefusal(form.back() ? "Nothing was calculated: the net salary required is 0."
                                     : "Nothing was calculated: the total package is 0.");
}

Calculator makeCalculator(const char* name, const char* summary, const SalaryPackageForm& form) {
    Calculator c;
    c.name = name;
    c.summary = summary;
    c.inputs = specsFor(form);
    c.outputs = {"carFringeBenefit",
                 "rebate",
                 "medicalCredit",
                 "additionalMedicalCredit",
                 "employeeFund",
                 "employerFund",
                 "allowableFundDeduction",
                 "uifEmployee",
                 "uifEmployer",
                 "sdl",
                 "taxDue",
                 "taxCredit",
                 "taxDeduction",
                 form.back() ? "grossSalary" : "netSalary",
                 "totalCostToCompany",
                 "onceOff",
                 "overLimit"};
    if (form.back())
        c.outputs.push_back("trialSalary");
    c.hasLanguage = false;
    c.hasName = true;
    const SalaryPackageForm* f = &form;
    c.calculateRow = [f](const Row& in, CalcContext& ctx, RowOut& out) -> RowOutcome {
        SalaryPackageModel m(ctx.shared, *f);
        if (auto refusal = refusalOf(run(m, in, ctx), *f))
            return {refusal, std::nullopt};
        const auto& r = m.results();
        out.number(kCarFB, r.carBenefit);
        out.number(kRebate, r.rebate);
        out.number(kMedCredit, r.medicalCredit);
        out.number(kAddMedCredit, r.additionalMedicalCredit);
        out.number(kEmpFund, m.employeeFundAmount());
        out.number(kErFund, m.employerFundAmount());
        out.number(kAllowRF, r.allowableFund);
        out.number(kUifEmployee, r.uifContribution);
        out.number(kUifEmployer, r.employerUifContribution);
        out.number(kSdl, r.employerSkillsLevy);
        out.number(kTaxDue, r.taxLiability);
        out.number(kTaxCredit, r.taxCredits);
        out.number(kTaxDeduction, r.taxDeduction);
        out.number(kResult, r.grossSalary);
        out.number(kTotal, r.costToCompany);
        out.number(kOnceOff, r.onceOffCar);
        out.boolean(kOverLimit, m.overLimitVisible());
        if (f->back())
            out.number(kTrial, r.trialSalary);
        return {};
    };
    c.print = [f](const json& input, CalcContext& ctx, int) -> PrintOutcome {
        const std::vector<FieldSpec> specs = specsFor(*f);
        if (auto e = checkInput(input, specs, {"name"}))
            return *e;
        Row row(specs.size());
        fillRow(input, specs, row);
        SalaryPackageModel m(ctx.shared, *f);
        // cmdPrint calculates first; the print panel then prints what the window shows.
        if (auto refusal = refusalOf(run(m, row, ctx), *f))
            return PrintResult{std::nullopt, refusal};
        if (m.overLimitVisible())
            return PrintResult{std::nullopt, Message{kProgramTitle,
                                                     std::string(kOverLimitText) + " Print is not available.",
                                                     Message::Icon::Warning, "cmdPrint"}};
        // Print calculates again, as the window's Print does, and the annual net-to-gross check
        // then sees the employee fund the first calculation found: a refusal there is told, not
        // handed on as a job with nothing in it.
        if (auto refusal = refusalOf(m.print(), *f))
            return PrintResult{std::nullopt, refusal};
        m.setName(text(input, "name", ""));
        return PrintResult{m.viewReport(), std::nullopt};
    };
    c.chart = [f](const json& input, CalcContext& ctx) -> ChartOutcome {
        const std::vector<FieldSpec> specs = specsFor(*f);
        if (auto e = checkInput(input, specs))
            return *e;
        Row row(specs.size());
        fillRow(input, specs, row);
        SalaryPackageModel m(ctx.shared, *f);
        if (auto refusal = refusalOf(run(m, row, ctx), *f))
            return ChartResult{ChartData{}, refusal};
        return ChartResult{salaryPackageChart(m), std::nullopt};
    };
    return c;
}

} // namespace

Calculator grossupMonthlyCalculator() {
    return makeCalculator("grossup-monthly", "Grossup monthly: the gross salary and cost to company for a net salary",
                          kGrossupMonthly);
}

Calculator grossupAnnualCalculator() {
    return makeCalculator("grossup-annual", "Grossup annual: the gross salary and cost to company for a net salary",
                          kGrossupAnnual);
}

Calculator forwardMonthlyCalculator() {
    return makeCalculator("forward-monthly", "ZidurevAva monthly: the net take-home salary of a total package",
                          kForwardMonthly);
}

Calculator forwardAnnualCalculator() {
    return makeCalculator("forward-annual", "ZidurevAva annual: the net take-home salary of a total package",
                          kForwardAnnual);
}

} // namespace gx::io
