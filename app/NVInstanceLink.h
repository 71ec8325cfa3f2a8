#pragma once
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

// One running program per user folder: the first instance listens on a
// local socket whose port it writes next to the settings file; a later
// launch hands its song paths to that instance and ends without touching
// the first one's files.
class NVInstanceLink
{
public:
    // Called on the message thread with each path another launch hands over.
    using PathHandler = std::function<void(const juce::String&)>;

    NVInstanceLink();
    ~NVInstanceLink();

    // True when this is the first instance (it then listens); false when a
    // program runs already: the paths were handed to it, or it did not answer
    // (wasAnswered() is then false). This launch then ends.
    bool becomePrimaryOrForward(const juce::StringArray& paths);
    bool wasAnswered() const { return answered; }
    void setPathHandler(PathHandler handler);

    // Where the listening port is written.
    static juce::File getPortFile();

private:
    class Server;
    std::unique_ptr<juce::InterProcessLock> lock;
    std::unique_ptr<Server> server;
    bool answered = true;
};
