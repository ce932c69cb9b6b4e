/*
 * Windows command channel: Open creates or takes over the ring mapping through CIridelicData and
 * creates the named manual-reset event, Wait blocks on that event with a timeout, and Ring returns
 * the mapped ring. Wait and Ring rely on the handle and the mapping that Open sets up.
 */
#include "service/SharedMemoryChannel.h"

#include "service/CIridelicData.h"
#include "service/EveryoneSecurity.h"

#include <windows.h>
#include <conio.h>

#include <iostream>

namespace Vornel {

namespace {

class SharedMemoryChannel final : public CommandChannel {
public:
    ~SharedMemoryChannel() override
    {
        if (m_event != nullptr)
            CloseHandle(m_event);
    }

    bool Open() override
    {
        // Wide messages are flushed at once, or they come out of order with the narrow ones.
        std::wcout << L"Creating File Object...\n" << std::flush;
        const DWORD created = m_data.Create();
        if (created != ERROR_SUCCESS && created != ERROR_ALREADY_EXISTS) {
            std::cout << "Communication error ! Try to launch it as administrator" << std::endl;
            // _getch keeps the message on screen until a key is pressed, and only then does Open
            // report the failure.
            _getch();
            return false;
        }
        if (created == ERROR_ALREADY_EXISTS)
            std::wcout << L"WARNING: taking an already existing file\n" << std::flush;

        SECURITY_ATTRIBUTES attributes;
        // The security attributes are needed only during CreateEventW, so they are freed right
        // after it, whether or not the event was made.
        CreateEveryoneSecurityDescriptor(&attributes);
        m_event = CreateEventW(&attributes, TRUE, FALSE, kRingEventName);
        FreeEveryoneSecurityDescriptor(&attributes);
        return m_event != nullptr;
    }

    Wake Wait(std::uint32_t timeoutMs) override
    {
        switch (WaitForMultipleObjects(1, &m_event, FALSE, timeoutMs)) {
        case WAIT_OBJECT_0:
            return Wake::Signalled;
        case WAIT_TIMEOUT:
            return Wake::TimedOut;
        // Any other result, such as WAIT_FAILED, is reported as Failed.
        default:
            return Wake::Failed;
        }
    }

    const CommandRing& Ring() override { return *m_data.GetData(); }

private:
    CIridelicData m_data;
    HANDLE m_event = nullptr;
};

} // namespace

std::unique_ptr<CommandChannel> MakeSharedMemoryChannel()
{
    return std::make_unique<SharedMemoryChannel>();
}

} // namespace Vornel
