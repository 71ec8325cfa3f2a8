#pragma once
#include "engine/NVDialogHost.h"

// The dialog host of an engine nobody answers for: every question is
// declined (as if its box were dismissed) and written to the log, and every
// file chooser is cancelled.
class NVDecliningDialogs : public NVDialogHost
{
public:
    int showMessageBox(Icon icon, const juce::String& title, const juce::String& text,
                       const juce::StringArray& buttons) override;
    juce::File chooseFile(bool forSaving, const juce::String& title, const juce::File& startFolder,
                          const juce::String& patterns) override;
    void setBusy(bool) override {}
    void showProgress(const juce::String&, const juce::String&) override {}
    void setProgress(const juce::String&, double) override {}
    void hideProgress() override {}
    void letInterfaceRun(int) override {}
};

// Hands everything to another host, and writes every warning the user is
// shown into the log first, so that failures are kept beside the session.
class NVLoggedDialogs : public NVDialogHost
{
public:
    void setTarget(NVDialogHost* host) { target = host; }

    int showMessageBox(Icon icon, const juce::String& title, const juce::String& text,
                       const juce::StringArray& buttons) override;
    juce::File chooseFile(bool forSaving, const juce::String& title, const juce::File& startFolder,
                          const juce::String& patterns) override
    {
        return target->chooseFile(forSaving, title, startFolder, patterns);
    }
    void setBusy(bool busy) override { target->setBusy(busy); }
    void showProgress(const juce::String& title, const juce::String& message) override
    {
        target->showProgress(title, message);
    }
    void setProgress(const juce::String& message, double fraction) override { target->setProgress(message, fraction); }
    void hideProgress() override { target->hideProgress(); }
    void letInterfaceRun(int milliseconds) override { target->letInterfaceRun(milliseconds); }
    void runLongWork(const std::function<void(const Report&)>& work) override { target->runLongWork(work); }

private:
    NVDialogHost* target = nullptr;
};
