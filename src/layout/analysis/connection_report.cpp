/*
 * Collects the report text in memory and writes the file only on close. open clears the text and
 * the attention flag; write, append and appendNumber add text only while the file is open; close
 * rewrites the file with all of it.
 */
#include "layout/analysis/connection_report.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>

#include "platform/desktop.h"
#include "platform/paths.h"

bool ConnectionReport::open(const std::string& path) {
    // Closing first writes out a report that is still open, so its text is not lost.
    close();
    attention_ = false;
    text_.clear();
    return file_.open(path);
}

void ConnectionReport::write(const char* format, ...) {
    if (!file_.isOpen()) return;
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof line) {
        text_.append(line, static_cast<size_t>(n));
        return;
    }
    // vsnprintf returned the full length n; a text of 512 characters or more is formatted again
    // into n+1 bytes, with the arguments restarted.
    std::string longer(static_cast<size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(longer.data(), longer.size(), format, args);
    va_end(args);
    text_.append(longer.data(), static_cast<size_t>(n));
}

void ConnectionReport::appendNumber(int value) {
    if (!file_.isOpen()) return;
    char digits[12];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    text_.append(digits, r.ptr);
}

void ConnectionReport::close() {
    if (!file_.isOpen()) return;
    file_.rewrite(text_.data(), text_.size());
    text_.clear();
}

std::string connectionReportName(const std::string& layoutFileName) {
    // For example, "plan.lay" becomes "plan.log", and a name shorter than three characters becomes
    // just "log".
    size_t keep = layoutFileName.size() >= 3 ? layoutFileName.size() - 3 : 0;
    return layoutFileName.substr(0, keep) + "log";
}

std::string connectionReportPath(const std::string& reportName) {
    std::string local = vestrel::resolvePath(reportName);
    if (local.empty() || local[0] != '/') local = vestrel::currentDirectory() + "/" + local;
    return local;
}

bool showConnectionReport(const std::string& reportName) { return vestrel::openWithDesktop(connectionReportPath(reportName)); }
