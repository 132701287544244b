// hr_capture.h: collects the toolkit's error and warning reports while a
// test runs, so a test can check the exact texts.
#pragma once
#include <string>
#include <vector>

#include "src/hr/hr.h"

struct HrReport {
    std::string source;
    int line;
    std::string message;
};

class HrCapture {
public:
    HrCapture()
    {
        Errors().clear();
        Warnings().clear();
        saved_error_ = HR_ErrorHook;
        saved_warning_ = HR_WarningHook;
        HR_ErrorHook = [](const char* s, int l, const char* m) { Errors().push_back({s, l, m}); };
        HR_WarningHook = [](const char* s, int l, const char* m) {
            Warnings().push_back({s, l, m});
        };
    }
    ~HrCapture()
    {
        HR_ErrorHook = saved_error_;
        HR_WarningHook = saved_warning_;
    }
    HrCapture(const HrCapture&) = delete;
    HrCapture& operator=(const HrCapture&) = delete;

    static std::vector<HrReport>& Errors()
    {
        static std::vector<HrReport> v;
        return v;
    }
    static std::vector<HrReport>& Warnings()
    {
        static std::vector<HrReport> v;
        return v;
    }
    // The last error text, or "" when nothing was reported.
    std::string LastError() const { return Errors().empty() ? "" : Errors().back().message; }
    std::string LastWarning() const
    {
        return Warnings().empty() ? "" : Warnings().back().message;
    }

private:
    HR_ReportHook saved_error_;
    HR_ReportHook saved_warning_;
};
