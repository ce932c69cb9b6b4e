#pragma once
// The listener's channel in memory: a ring and a pulse that, like a pulsed manual-reset event,
// wakes only a listener waiting at that instant. Scripted to fail opening or waiting.
#include "RingWriter.h"
#include "service/CommandChannel.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class MemoryRing {
public:
    void Pulse()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++generation_;
        }
        pulsed_.notify_all();
    }

    // Producer duty: write, advance, pulse.
    void Send(const std::u16string& text)
    {
        RingProducer::Push(ring, text);
        Pulse();
    }

    Vornel::CommandChannelFactory Factory(bool opens = true)
    {
        return [this, opens] { return std::make_unique<Channel>(*this, opens); };
    }

    Vornel::CommandRing ring{};
    bool failWaits = false;       // set before the listener starts
    std::atomic<int> waits{0};    // the listener has taken its read index once this is positive

private:
    class Channel final : public Vornel::CommandChannel {
    public:
        Channel(MemoryRing& owner, bool opens) : owner_(owner), opens_(opens) {}
        bool Open() override { return opens_; }
        Wake Wait(std::uint32_t timeoutMs) override
        {
            ++owner_.waits;
            if (owner_.failWaits)
                return Wake::Failed;
            std::unique_lock<std::mutex> lock(owner_.mutex_);
            const unsigned long long seen = owner_.generation_;
            const bool woken = owner_.pulsed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                                       [&] { return owner_.generation_ != seen; });
            return woken ? Wake::Signalled : Wake::TimedOut;
        }
        const Vornel::CommandRing& Ring() override { return owner_.ring; }

    private:
        MemoryRing& owner_;
        bool opens_;
    };

    std::mutex mutex_;
    std::condition_variable pulsed_;
    unsigned long long generation_ = 0;
};
