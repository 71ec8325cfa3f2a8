#include "app/NVInstanceLink.h"

#include "engine/NVUserSettings.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <utility>

namespace
{
    constexpr juce::uint32 magic = 0x4e56494c; // "NVIL"
    const juce::String openPrefix { "open " };

    class Connection : public juce::InterprocessConnection
    {
    public:
        explicit Connection(std::function<void(const juce::String&)> onPath = {})
            : juce::InterprocessConnection(true, magic)
            , handler(std::move(onPath))
        {
        }
        ~Connection() override { disconnect(); }
        void connectionMade() override {}
        void connectionLost() override {}
        void messageReceived(const juce::MemoryBlock& message) override
        {
            const auto text = message.toString();
            if (handler && text.startsWith(openPrefix))
                handler(text.substring(openPrefix.length()));
        }

    private:
        std::function<void(const juce::String&)> handler;
    };
}

class NVInstanceLink::Server : public juce::InterprocessConnectionServer
{
public:
    ~Server() override { stop(); }
    juce::InterprocessConnection* createConnectionObject() override
    {
        // Connections live as long as the server; there are few.
        return connections.add(new Connection(
            [this](const juce::String& path)
            {
                if (handler)
                    handler(path);
                else
                    early.add(path); // the program is not ready yet: kept for it
            }));
    }
    PathHandler handler;
    juce::StringArray early;

private:
    juce::OwnedArray<Connection> connections;
};

NVInstanceLink::NVInstanceLink() = default;

NVInstanceLink::~NVInstanceLink()
{
    if (server != nullptr)
    {
        server->stop();
        getPortFile().deleteFile();
    }
    server.reset();
    lock.reset();
}

juce::File NVInstanceLink::getPortFile()
{
    return NVUserSettings::getSettingsFile().getSiblingFile("Nadavo Recorder.port");
}

bool NVInstanceLink::becomePrimaryOrForward(const juce::StringArray& paths)
{
    const auto portFile = getPortFile();
    const auto key = "NadavoRecorder_" + juce::String::toHexString(portFile.getFullPathName().hashCode64());
    lock = std::make_unique<juce::InterProcessLock>(key);
    // Started together with the running program, this launch may find the
    // lock taken before the port is written: it waits a few seconds for it
    // (and takes the lock itself if the other one ends meanwhile).
    Connection connection;
    bool connected = false;
    bool primary = false;
    for (int attempt = 0; !(primary = lock->enter(0)); ++attempt)
    {
        const int port = portFile.loadFileAsString().trim().getIntValue();
        connected = port > 0 && connection.connectToSocket("127.0.0.1", port, 1000);
        if (connected || attempt >= 50)
            break;
        juce::Thread::sleep(100);
    }
    if (!primary)
    {
        if (connected)
        {
            // Each message is "open " and a path; with no song, an empty path
            // brings the running window to the front.
            for (const auto& path : paths.isEmpty() ? juce::StringArray { juce::String() } : paths)
            {
                const auto text = openPrefix + path;
                connection.sendMessage(juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()));
            }
            connection.disconnect();
            return false;
        }
        // A running program holds the lock but does not answer: a second one
        // must not work in the same song folder, so this launch ends.
        std::cerr << "Nadavo Recorder is already running for this user folder but does not answer.\n";
        answered = false;
        return false;
    }
    server = std::make_unique<Server>();
    if (server->beginWaitingForSocket(0, "127.0.0.1"))
    {
        portFile.getParentDirectory().createDirectory();
        portFile.replaceWithText(juce::String(server->getBoundPort()));
    }
    return true;
}

void NVInstanceLink::setPathHandler(PathHandler handler)
{
    if (server == nullptr)
        return;
    server->handler = std::move(handler);
    // Songs handed over before the program was ready.
    const auto early = std::exchange(server->early, {});
    if (server->handler)
        for (const auto& path : early)
            server->handler(path);
}
