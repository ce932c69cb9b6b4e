/*
 * Manages one actuator cell's three output buffers. Rendering replaces or mixes the amplitude and
 * frequency samples and merges transient records into time order; each record is four doubles with
 * the time first. AdvanceTime turns wall-clock time since m_startTime into samples played, erases
 * them from the front and rebases the transient times. Call it between frames, before new data is
 * mixed in. The capability and frame-size queries dereference the shared characteristics without a
 * null check, so a default-constructed placeholder must not reach them.
 */
#include "engine/runtime/Actuator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Pellora { namespace HapticRenderer {

namespace {

constexpr std::size_t kRecord = 4;          // time, amplitude, frequency, type
constexpr std::size_t kMaxReserved = 4096;  // doubles reserved up front per buffer
// Room for four transient records.
constexpr std::size_t kReservedTransients = 4 * kRecord;

} // namespace

// m_startTime stays empty, so the first AdvanceTime call starts the clock at its own time.
Actuator::Actuator(double sampleRate, bool hd, bool frequency, bool transients, int protocol)
{
    auto c = std::make_shared<ActuatorCharacteristics>();
    c->m_protocol = protocol;
    c->m_sampleRate = sampleRate;
    c->m_hdCapable = hd;
    c->m_frequencyCapable = frequency;
    c->m_transientCapable = transients;
    m_characteristics = std::move(c);
    m_referenceTime = Clock::Now();
}

// m_referenceTime keeps its value-initialised default here, unlike in the other constructor.
Actuator::Actuator(std::shared_ptr<const ActuatorCharacteristics> characteristics)
    : m_characteristics(std::move(characteristics))
{
}

Actuator::Buffer& Actuator::GetBuffer(int type)
{
    if (!IsBufferType(type))
        throw std::out_of_range("buffer type");
    return m_buffers[static_cast<std::size_t>(type)];
}

const Actuator::Buffer& Actuator::GetBuffer(int type) const
{
    if (!IsBufferType(type))
        throw std::out_of_range("buffer type");
    return m_buffers[static_cast<std::size_t>(type)];
}

bool Actuator::SetBuffer(int index, std::vector<double> samples)
{
    if (!IsBufferType(index))
        return false;
    m_buffers[static_cast<std::size_t>(index)] = std::move(samples);
    return true;
}

// Amplitude and frequency data replace the buffer outright. Transient data must be whole records;
// otherwise the call returns false and leaves the buffer untouched, as it does for empty input or
// a bad type.
bool Actuator::MergeRendered(const std::vector<double>& samples, int type)
{
    if (samples.empty() || !IsBufferType(type))
        return false;
    Buffer& buffer = m_buffers[static_cast<std::size_t>(type)];
    if (type != TransientBuffer) {
        buffer.assign(samples.begin(), samples.end());
        return true;
    }
    if (samples.size() % kRecord != 0)
        return false;

    // Forward merge by time, a buffer record first on equal times. The old records are moved to
    // the back first; the write position never overtakes the next unread old record.
    const std::size_t oldRecords = buffer.size() / kRecord;
    const std::size_t newRecords = samples.size() / kRecord;
    buffer.resize(oldRecords * kRecord); // an incomplete trailing record is no record
    buffer.resize(buffer.size() + samples.size());
    // The old records shift to the tail so the merge can write from the front in place. Example:
    // old times [1, 3] and new [2] give [_, 1, 3]; 1 is copied to slot 0, 2 to slot 1, and 3 stays
    // in slot 2.
    std::move_backward(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(oldRecords * kRecord), buffer.end());
    std::size_t j = newRecords; // next old record, in records from the front of the grown buffer
    std::size_t k = 0;          // next new record
    std::size_t w = 0;          // next record written
    const std::size_t end = oldRecords + newRecords;
    while (k < newRecords) {
        const double* source;
        // The output is in time order only when both inputs are; <= puts an old record ahead of a
        // new one with the same time.
        if (j < end && buffer[j * kRecord] <= samples[k * kRecord]) {
            source = &buffer[j * kRecord];
            ++j;
        } else {
            source = &samples[k * kRecord];
            ++k;
        }
        if (source != &buffer[w * kRecord])
            std::copy(source, source + kRecord, buffer.begin() + static_cast<std::ptrdiff_t>(w * kRecord));
        ++w;
    }
    // Once every new record is placed, w equals j: the old records left are already in place.
    return true;
}

// Checks only that the data is whole records; no buffer changes.
bool Actuator::DiscardRendered(const std::vector<double>& samples)
{
    return samples.size() % kRecord == 0;
}

bool Actuator::AddRendered(const std::vector<double>& samples, int type, bool playing)
{
    // The merge or discard result is ignored; the call always reports true.
    if (playing)
        MergeRendered(samples, type);
    else
        DiscardRendered(samples);
    return true;
}

void Actuator::Clear()
{
    for (Buffer& b : m_buffers)
        b.clear();
    // -1 marks the cell free for the next frame.
    m_priority = -1;
}

void Actuator::ClearOutputBuffers(bool force)
{
    // An event-render cell keeps its data, positioned by m_startTime, across frames unless forced;
    // a cell without characteristics is always cleared.
    if (force || !m_characteristics || m_characteristics->m_protocol != EventRender) {
        for (Buffer& b : m_buffers)
            b.clear();
    }
    m_priority = -1;
}

int Actuator::EraseSamples(int count)
{
    Buffer& amplitude = m_buffers[AmplitudeBuffer];
    Buffer& frequency = m_buffers[FrequencyBuffer];
    // A count of 0 or fewer drops nothing, whatever the buffers hold.
    if (count <= 0)
        return static_cast<int>(std::min<std::size_t>(amplitude.size(), std::numeric_limits<int>::max()));
    const std::size_t n = static_cast<std::size_t>(count);
    // The frequency buffer may be shorter than the amplitude one; it loses the same count or is
    // emptied.
    if (n < amplitude.size()) {
        amplitude.erase(amplitude.begin(), amplitude.begin() + static_cast<std::ptrdiff_t>(n));
        if (n < frequency.size())
            frequency.erase(frequency.begin(), frequency.begin() + static_cast<std::ptrdiff_t>(n));
        else
            frequency.clear();
    } else {
        amplitude.clear();
        frequency.clear();
    }
    // Capped at the int maximum so that a huge buffer cannot overflow the return value.
    return static_cast<int>(std::min<std::size_t>(amplitude.size(), std::numeric_limits<int>::max()));
}

void Actuator::ShiftTransients(double elapsed)
{
    Buffer& records = m_buffers[TransientBuffer];
    // A buffer that is not whole records cannot be split into records, so it is dropped entirely.
    if (records.size() % kRecord != 0) {
        records.clear();
        return;
    }
    std::size_t w = 0;
    for (std::size_t r = 0; r < records.size(); r += kRecord) {
        // Records timed before elapsed have already played. Example: times 0.02 and 0.10 with
        // elapsed 0.05 leave one record, at 0.05, compacted to the front.
        if (records[r] < elapsed)
            continue;
        if (w != r)
            std::copy(records.begin() + static_cast<std::ptrdiff_t>(r),
                      records.begin() + static_cast<std::ptrdiff_t>(r + kRecord),
                      records.begin() + static_cast<std::ptrdiff_t>(w));
        records[w] -= elapsed;
        w += kRecord;
    }
    records.resize(w);
}

void Actuator::AdvanceTime(Clock::TimePoint now)
{
    const std::int64_t nowUs = Clock::MicrosecondsBetween(m_referenceTime, now);
    // Without a start time this call counts as the start, so elapsed is 0.
    const std::int64_t startUs = m_startTime ? *m_startTime : nowUs;
    // A start later than now counts as no elapsed time.
    const double elapsed = startUs > nowUs ? 0.0 : static_cast<double>(nowUs - startUs) / 1e6;

    // Without a usable sample rate nothing counts as played.
    const double rate = m_characteristics && m_characteristics->m_sampleRate ? *m_characteristics->m_sampleRate : 0.0;
    const bool usableRate = rate > 0.0 && std::isfinite(rate);
    int n = 0;
    if (usableRate) {
        // Only whole samples count, and the start moves by n samples rather than by elapsed, so
        // the fraction carries over. Example: rate 1000 Hz and 12.5 ms elapsed erase 12 samples
        // and move the start by 12000 µs, leaving 0.5 ms for the next call.
        const double samples = std::trunc(elapsed * rate);
        n = samples >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                : static_cast<int>(samples);
    }
    const int left = EraseSamples(n);
    const double leftTime = usableRate ? std::max(0.0, left / rate) : 0.0;
    ShiftTransients(elapsed);

    // The start resets to now when no samples are left, nothing was erased or no start was set.
    if (leftTime == 0.0 || n < 1 || !m_startTime)
        m_startTime = nowUs;
    else
        *m_startTime += static_cast<std::int64_t>(n / rate * 1e6);
}

std::int64_t Actuator::FrameTransients() const
{
    // Dereferences the characteristics, so it needs a cell that has them.
    return FrameTransientCount(m_characteristics->m_maxTransients);
}

std::int64_t Actuator::FrameBits64() const
{
    const ActuatorCharacteristics& c = *m_characteristics;
    // A missing point count counts as 0; bands and transients still count.
    return CellFrameBits(c.m_points ? *c.m_points : 0, c.m_bands, FrameTransients());
}

int Actuator::FrameBits() const
{
    const std::int64_t bits = FrameBits64();
    // The 64-bit count is clamped to the int maximum instead of being truncated.
    return bits > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(bits);
}

bool Actuator::RendersWaveform() const
{
    // HD without frequency control renders a waveform, and HD with it renders frequency; without
    // HD neither holds.
    return m_characteristics->m_hdCapable && !m_characteristics->m_frequencyCapable;
}

bool Actuator::RendersFrequency() const
{
    return m_characteristics->m_hdCapable && m_characteristics->m_frequencyCapable;
}

bool Actuator::RendersTransients() const
{
    return m_characteristics->m_transientCapable;
}

// m_listed is not carried over and stays false in the new cell.
Actuator::Actuator(Actuator&& other) noexcept
    : m_startTime(other.m_startTime), m_referenceTime(other.m_referenceTime),
      m_temporalStep(other.m_temporalStep), m_priority(other.m_priority),
      m_buffers(std::move(other.m_buffers)), m_characteristics(other.m_characteristics)
{
}

// The target's m_listed keeps its own value.
Actuator& Actuator::operator=(Actuator&& other) noexcept
{
    m_startTime = other.m_startTime;
    m_referenceTime = other.m_referenceTime;
    m_temporalStep = other.m_temporalStep;
    m_priority = other.m_priority;
    m_buffers = std::move(other.m_buffers);
    m_characteristics = other.m_characteristics;
    return *this;
}

int Actuator::RenderingNeed() const
{
    // Codes: without HD 1, or 2 with transients; HD without frequency 3 or 4; HD with frequency 11
    // or 22.
    const bool transients = RendersTransients();
    if (!m_characteristics->m_hdCapable)
        return transients ? 2 : 1;
    if (!m_characteristics->m_frequencyCapable)
        return transients ? 4 : 3;
    return transients ? 22 : 11;
}

void Actuator::ReserveOutput(std::int64_t maxDoubles)
{
    if (!m_characteristics)
        return;
    const ActuatorCharacteristics& c = *m_characteristics;
    std::int64_t perFrame = 0;
    // Point streams reserve their point count per band. Other cells reserve 0.1 s of samples, but
    // only for a rate in (0, 1e6).
    if (c.m_protocol == PointStream && c.m_points)
        perFrame = *c.m_points;
    else if (c.m_sampleRate && *c.m_sampleRate > 0.0 && *c.m_sampleRate < 1e6)
        perFrame = static_cast<std::int64_t>(std::ceil(*c.m_sampleRate * 0.1)); // a frame spans under 0.1 s
    // Example: 8000 Hz and 2 bands give 800 x 2 = 1600 doubles, under the 4096 cap; maxDoubles may
    // lower it further.
    const std::int64_t doubles = std::min<std::int64_t>({SaturatedProduct(perFrame, c.m_bands), std::int64_t(kMaxReserved), maxDoubles});
    if (doubles > 0) {
        m_buffers[AmplitudeBuffer].reserve(static_cast<std::size_t>(doubles));
        // The frequency buffer is reserved only for cells that render frequency.
        if (RendersFrequency())
            m_buffers[FrequencyBuffer].reserve(static_cast<std::size_t>(doubles));
    }
    if (c.m_transientCapable)
        m_buffers[TransientBuffer].reserve(kReservedTransients);
}

}} // namespace Pellora::HapticRenderer
