#pragma once
#include "engine/NVDialogHost.h"

#include <iostream>

// The answers of the small programs that make songs for the end-to-end
// tests: saving asks where (`target`); every other question is declined and
// printed to standard error.
struct NVSaveAnswers : NVDialogHost
{
    juce::File target;
    int showMessageBox(Icon, const juce::String& title, const juce::String& text, const juce::StringArray&) override
    {
        std::cerr << "asked: " << title << ": " << text << "\n";
        return -1;
    }
    juce::File chooseFile(bool, const juce::String&, const juce::File&, const juce::String&) override { return target; }
    void setBusy(bool) override {}
    void showProgress(const juce::String&, const juce::String&) override {}
    void setProgress(const juce::String&, double) override {}
    void hideProgress() override {}
    void letInterfaceRun(int) override {}
};
