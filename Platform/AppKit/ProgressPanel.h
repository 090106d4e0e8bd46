#pragma once
// The window of a progress display: a title line, a subtitle line, a bar
// (determinate or indeterminate) and a Cancel button (Escape and
// Command-period press it while it is enabled), shown application-modal
// while a long operation runs on the main thread. The controller that drives
// it (windows/XQProgressController) decides when to show it and what the
// button means. Main thread.

#include "CoreFoundation/CFString.h"

#include <functional>
#include <memory>
#include <string>

class ProgressPanel {
public:
    ProgressPanel();
    ~ProgressPanel();
    ProgressPanel(const ProgressPanel&) = delete;
    ProgressPanel& operator=(const ProgressPanel&) = delete;

    void SetWindowTitle(CFStringRef title);
    void SetTaskTitle(CFStringRef title);
    void SetSubtitle(CFStringRef subtitle);
    // A line under the bar (the counts of a results progress); nil hides it.
    void SetResultsLine(CFStringRef line);
    // An indeterminate bar animates while the window is shown.
    void SetIndeterminate(bool indeterminate);
    void SetMaximum(double maximum);
    void SetValue(double value);
    void SetCancelEnabled(bool enabled);
    void SetCancelTitle(CFStringRef title);
    // Called when the user clicks the button or closes the window.
    void SetCancelAction(std::function<void()> action);
    // A window without a button (the bar alone under the lines).
    void SetCancelVisible(bool visible);
    // Application-modal (the default) or an ordinary window in front.
    void SetModal(bool modal);
    // Marks the window's contents to be drawn again.
    void Redraw();

    // Brings the window to the front (application-modal unless SetModal
    // said otherwise) as the key window.
    void Show();
    // Closes the window (not a cancellation).
    void Close();
    bool IsVisible() const;

    // What the window shows.
    std::string TaskTitle() const;
    std::string Subtitle() const;
    std::string ResultsLine() const;
    std::string WindowTitle() const;
    std::string CancelTitle() const;
    bool CancelEnabled() const;
    bool CancelVisible() const;
    bool IsIndeterminate() const;
    double Maximum() const;
    double Value() const;

    // Clicks the Cancel button as the user would (nothing when it is disabled).
    void ClickCancelButton();

private:
    struct Impl;
    std::unique_ptr<Impl> fImpl;
};
