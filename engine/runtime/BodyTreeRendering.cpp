// Rendering of haptic events into the cells of a body tree, and the transient windows it uses.
#include "engine/runtime/BodyTree.h"

#include "engine/materials/HMaterial.h"
#include "engine/materials/HMaterialManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Pellora { namespace HapticRenderer {

namespace {

// Transient records are flat runs of four doubles; every loop over them steps by kRecord and
// ignores a trailing partial record.
constexpr std::size_t kRecord = 4; // time, amplitude, frequency, type
constexpr double kMicroseconds = 1e6;

// Pads a per-band list with zeros up to the band count, or sums its surplus into the last band.
void FoldBands(std::vector<double>& values, int bands)
{
    const std::size_t b = static_cast<std::size_t>(bands);
    if (values.size() < b)
        values.resize(b, 0.0);
    // Surplus folds from the back: {1, 2, 3, 4} folded to 2 bands adds 4 into 3 giving {1, 2, 7},
    // then 7 into 2 giving {1, 9}, so the first bands stay and the rest sum into the last. Callers
    // reject band counts of zero or less before folding.
    while (values.size() > b) {
        values[values.size() - 2] += values.back();
        values.pop_back();
    }
}

std::int64_t SaturatedMicroseconds(double us)
{
    // A NaN fails this first test and gives the minimum; the ±9.2e18 limits stay below 2^63, so
    // the cast on the last line never gets an out-of-range value.
    if (!(us > -9.2e18))
        return us > 0.0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    if (!(us < 9.2e18))
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(us);
}

// Calls visit with the cells of every need-group whose first cell takes transients as records.
template <class Visit>
void ForEachTransientNeed(DiscretisationGroups& groups, Visit visit)
{
    for (std::size_t g = 0; g < groups.Size(); ++g) {
        DiscretisationGroup& group = groups[g];
        for (std::size_t j = 0; j < group.NeedCount(); ++j) {
            const CellList& cells = group.Need(j).m_cells;
            // A need group is judged by its first cell only; the visit receives every cell of that
            // group.
            if (!cells.empty() && cells.front()->RendersTransients())
                visit(cells);
        }
    }
}

double PerceptionLength(const HMaterial& material, int perception)
{
    const Perception* p = material.GetPerception(perception);
    // A missing perception counts as length 0.
    return p ? p->GetLength() : 0.0;
}

} // namespace

const HMaterial* BodyTree::FindMaterial(int materialId) const
{
    return m_materialManager->GetMaterial(materialId);
}

// Compacts the list in place, keeping order: a cell of lower priority is cleared and claimed, one
// of equal priority kept, one of higher priority dropped. With cell priorities {1, 3, 2} and
// priority 2 the first is cleared and set to 2, the second dropped, the third kept. The claim
// stays on the cell, so a later render of lower priority loses it.
void BodyTree::ArbitratePriority(int priority, CellList& cells)
{
    std::size_t kept = 0;
    for (Actuator* cell : cells) {
        if (cell->m_priority < priority) {
            cell->Clear();
            cell->m_priority = priority;
        } else if (cell->m_priority > priority) {
            continue;
        }
        cells[kept++] = cell;
    }
    cells.resize(kept);
}

void BodyTree::GroupByProtocol(const CellList& cells, ProtocolGroups& out)
{
    out.Clear();
    for (Actuator* cell : cells) {
        // The protocol value indexes the groups directly; values outside SampleRateStream to
        // PointStream are not kept and only set m_otherProtocol.
        const int protocol = cell->Characteristics().m_protocol;
        if (protocol >= SampleRateStream && protocol <= PointStream)
            out.m_cells[static_cast<std::size_t>(protocol)].push_back(cell);
        else
            out.m_otherProtocol = true;
    }
}

void BodyTree::GroupByDiscretisation(const CellList& cells, double maximum, DiscretisationGroups& out)
{
    out.Clear();
    for (Actuator* cell : cells)
        out.Add(cell, maximum);
}

std::vector<CellList> BodyTree::GroupBySampleRate(const CellList& cells, double maximumRate)
{
    std::vector<CellList> groups;
    std::vector<double> rates; // the rate of each list, in list order
    // Lists follow the order of first appearance, except that the list whose rate equals
    // maximumRate goes to the front; a cell without a sample rate counts as rate 0 and rates must
    // match exactly. Rates 100, 200, 100 with maximum 200 give [{200}, {100, 100}].
    for (Actuator* cell : cells) {
        const auto& rate = cell->Characteristics().m_sampleRate;
        const double r = rate ? *rate : 0.0;
        const auto seen = std::find(rates.begin(), rates.end(), r);
        if (seen != rates.end()) {
            groups[static_cast<std::size_t>(seen - rates.begin())].push_back(cell);
        } else if (r == maximumRate) {
            rates.insert(rates.begin(), r);
            groups.insert(groups.begin(), CellList{cell});
        } else {
            rates.push_back(r);
            groups.push_back(CellList{cell});
        }
    }
    return groups;
}

int BodyTree::RenderTargetAt(int materialId, int priority, int perception, double targetTime, double frameTime,
                             const std::vector<Command>& commands, TemporalTarget& clock, double intensity)
{
    // Targeting, priority arbitration and protocol grouping run before the material is looked up,
    // so cells can be cleared and claimed even when 1 is returned.
    GetActuators(commands.data(), commands.size(), m_renderCells);
    ArbitratePriority(priority, m_renderCells);
    GroupByProtocol(m_renderCells, m_protocolGroups);

    const CellList& rateCells = m_protocolGroups.Of(SampleRateStream);
    const CellList& pointCells = m_protocolGroups.Of(PointStream);
    // -1 means no cell of any protocol survived arbitration.
    if (rateCells.empty() && pointCells.empty() && !m_protocolGroups.m_otherProtocol)
        return -1;
    const HMaterial* material = FindMaterial(materialId);
    if (!material || !material->GetPerception(perception))
        return 1;
    // Cells of other protocols alone leave -1; when both streams render, the point stream's result
    // replaces the sample-rate one.
    int result = -1;
    if (!rateCells.empty())
        result = RenderSampleRateStream(*material, perception, targetTime, frameTime, clock, rateCells, intensity);
    if (!pointCells.empty())
        result = RenderPointStream(*material, perception, targetTime, frameTime, clock, pointCells, intensity);
    return result;
}

int BodyTree::RenderSampleRateStream(const HMaterial& material, int perception, double targetTime, double frameTime,
                                     TemporalTarget& clock, const CellList& cells, double intensity)
{
    return RenderStream(EvenTimes, material, perception, targetTime, frameTime, clock, cells, intensity);
}

int BodyTree::RenderPointStream(const HMaterial& material, int perception, double targetTime, double frameTime,
                                TemporalTarget& clock, const CellList& cells, double intensity)
{
    return RenderStream(PointTimes, material, perception, targetTime, frameTime, clock, cells, intensity);
}

int BodyTree::RenderStream(int mode, const HMaterial& material, int perception, double targetTime, double frameTime,
                           TemporalTarget& clock, const CellList& cells, double intensity)
{
    // For point streams the maximum is the largest point count of the cells, otherwise their
    // largest sample rate.
    const double maximum = mode == PointTimes ? static_cast<double>(MaxPoints(cells)) : MaxSampleRate(cells);
    double span = -1.0;
    // Read before UpdateTemporalTarget changes the clock, so the transients get the interval from
    // the previous frame to this one.
    const double lastTime = clock.m_lastTime;

    // Vibration aims at the target time and reports a span; the other perceptions use the frame
    // time with the flag set and report none, so span stays -1 and no cell's temporal step is
    // changed.
    const bool ok = perception == Vibration
        ? UpdateTemporalTarget(maximum, targetTime, false, mode, targetTime, clock, &span)
        : UpdateTemporalTarget(maximum, frameTime, true, mode, targetTime, clock, nullptr);
    if (!ok)
        return -1;
    if (span > 0.0)
        for (Actuator* cell : cells)
            cell->m_temporalStep = span;
    // The shared clock step: a span of 0.01 s over 10 points gives 0.001 s, and a 1000 Hz maximum
    // rate also gives 0.001 s.
    const double step = mode == PointTimes ? span / maximum : 1.0 / maximum;

    GroupByDiscretisation(cells, maximum, m_groups);
    // Transients go out before the samples, and the new last transient time is written back to the
    // clock for the next frame.
    clock.m_lastTransientTime = RenderTransientsStep(m_groups, material, perception, targetTime, lastTime,
                                                     clock.m_lastTransientTime, intensity);
    RenderSamples(m_groups, clock.m_sampleTimes, step, material, perception, true, intensity);
    return CompletedLoops(clock.m_sampleTimes.back(), PerceptionLength(material, perception));
}

// Every group starts its own virtual clock at 0 and advances it by its own period, taking at most
// one sample per shared time i * step. A 500 Hz group on a 1000 Hz shared step takes times[0],
// skips i = 1 (0.001 is before its clock at 0.002), then takes times[2].
void BodyTree::RenderSamples(DiscretisationGroups& groups, const std::vector<double>& times, double step,
                             const HMaterial& material, int perception, bool playing, double intensity)
{
    // Groups share no cell and keep their own clocks, so each one is rendered whole in turn.
    for (std::size_t g = 0; g < groups.Size(); ++g) {
        DiscretisationGroup& group = groups[g];
        group.m_clockTime = 0.0;
        group.m_sampleCount = 0;
        m_groupTimes.clear();
        for (std::size_t i = 0; i < times.size(); ++i) {
            const double ti = static_cast<double>(i) * step;
            const double c = group.m_clockTime;
            double s;
            // The group clock can trail the shared time or run ahead of it; a trailing clock takes
            // an interpolated time and one ahead skips this shared time.
            if (AlmostEqual(c, ti, kTimeTolerance)) {
                s = times[i];
            } else if (ti > c && i > 0) {
                // The sample time at virtual time c, between the two clock times around it.
                const double slope = (times[i] - times[i - 1]) / step;
                s = slope * c + (times[i] - slope * ti);
            } else {
                continue;
            }
            const ActuatorCharacteristics& pace = group.FirstCell().Characteristics();
            // The clock is set from the sample count times the period rather than added to, so
            // rounding does not build up over many samples. Without a sample rate the period is
            // the first cell's temporal step divided by its point count, or by 1.
            const double next = static_cast<double>(group.m_sampleCount) + 1.0;
            if (pace.m_sampleRate) {
                group.m_clockTime = next * (1.0 / *pace.m_sampleRate);
            } else {
                const double points = pace.m_points ? static_cast<double>(*pace.m_points) : 1.0;
                group.m_clockTime = next * (group.FirstCell().m_temporalStep / points);
            }
            // A playing render only gathers the times and renders them as one run after the loop;
            // a stop render renders each sample at once with its index.
            if (playing)
                m_groupTimes.push_back(s);
            else
                RenderMaterialAt(group, material, perception, s, group.m_sampleCount, playing, intensity);
            // The count stops at the int maximum instead of overflowing.
            if (group.m_sampleCount < std::numeric_limits<int>::max())
                ++group.m_sampleCount;
        }
        if (playing)
            RenderMaterialRun(group, material, perception, m_groupTimes, intensity);
    }
}

void BodyTree::RenderMaterialRun(DiscretisationGroup& group, const HMaterial& material, int perception,
                                 const std::vector<double>& sampleTimes, double intensity)
{
    const std::size_t n = sampleTimes.size();
    if (n == 0)
        return;
    for (std::size_t j = 0; j < group.NeedCount(); ++j) {
        const CellList& cells = group.Need(j).m_cells;
        if (cells.empty())
            continue;
        const Actuator& first = *cells.front();
        const int hdMode = first.RendersWaveform() ? HDOn : HDOff;
        const bool separateTransients = first.RendersTransients();
        const bool frequency = first.RendersFrequency();

        // Each cell folds the values the cell before it left, so cells in a row with one band
        // count share their values: one run of n samples per such row.
        m_runBands.clear();
        std::size_t usable = 0;
        bool stop = false;
        for (const Actuator* cell : cells) {
            const int bands = cell->Characteristics().m_bands;
            // No band to fold into: every sample ends here for every remaining cell.
            if (bands <= 0) {
                stop = true;
                break;
            }
            // Consecutive cells with one band count share an entry: band counts 2, 2, 4, 2 give
            // runs {2, 4, 2} and room for n * 8 values.
            if (m_runBands.empty() || m_runBands.back() != bands)
                m_runBands.push_back(bands);
            ++usable;
        }
        std::size_t total = 0;
        for (int bands : m_runBands)
            total += n * static_cast<std::size_t>(bands);
        // The run buffers only grow, so their memory is kept from render to render.
        if (m_runAmplitudes.size() < total)
            m_runAmplitudes.resize(total);
        if (frequency && m_runFrequencies.size() < total)
            m_runFrequencies.resize(total);

        // Melodies are evaluated once per sample and folded run after run; folding changes
        // m_amplitudes itself, so each run starts from the values the run before left. Three bands
        // folded to 2 give {a, b + c}, and then to 4 give {a, b + c, 0, 0}.
        for (std::size_t i = 0; i < n; ++i) {
            material.EvaluateMelodies(perception, sampleTimes[i], intensity, !separateTransients, hdMode,
                                      m_amplitudes);
            if (frequency) {
                // The frequencies are reset to one zero before GetFrequencies fills them.
                m_frequencies.assign(1, 0.0);
                material.GetFrequencies(perception, sampleTimes[i], !separateTransients, HDOn, m_frequencies);
            }
            std::size_t offset = 0;
            for (int bands : m_runBands) {
                const std::size_t b = static_cast<std::size_t>(bands);
                if (m_amplitudes.size() != b)
                    FoldBands(m_amplitudes, bands);
                // Each run takes n * b consecutive values, sample i at offset + i * b within it.
                std::copy(m_amplitudes.begin(), m_amplitudes.end(), m_runAmplitudes.begin() + (offset + i * b));
                if (frequency) {
                    if (m_frequencies.size() != b)
                        FoldBands(m_frequencies, bands);
                    std::copy(m_frequencies.begin(), m_frequencies.end(),
                              m_runFrequencies.begin() + (offset + i * b));
                }
                offset += n * b;
            }
        }

        std::size_t offset = 0;
        std::size_t row = 0;
        for (std::size_t c = 0; c < usable; ++c) {
            const int bands = cells[c]->Characteristics().m_bands;
            // The next run's block starts whenever the band count changes, matching how the runs
            // were built.
            if (bands != m_runBands[row]) {
                offset += n * static_cast<std::size_t>(m_runBands[row]);
                ++row;
            }
            cells[c]->MixRun(m_runAmplitudes.data() + offset, n * static_cast<std::size_t>(bands),
                             frequency ? m_runFrequencies.data() + offset : nullptr);
        }
        // Returning instead of continuing also leaves this group's later need groups unrendered.
        if (stop)
            return;
    }
}

void BodyTree::RenderMaterialAt(DiscretisationGroup& group, const HMaterial& material, int perception,
                                double sampleTime, int sampleIndex, bool playing, double intensity)
{
    for (std::size_t j = 0; j < group.NeedCount(); ++j) {
        NeedGroup& needs = group.Need(j);
        if (needs.m_cells.empty())
            continue;
        const Actuator& first = *needs.m_cells.front();
        const int hdMode = first.RendersWaveform() ? HDOn : HDOff;
        const bool separateTransients = first.RendersTransients();
        const bool frequency = first.RendersFrequency();

        material.EvaluateMelodies(perception, sampleTime, intensity, !separateTransients, hdMode, m_amplitudes);
        // A stop render writes silence: amplitudes are zeroed and the cells cleared before the
        // write, while frequencies are still evaluated.
        if (!playing) {
            std::fill(m_amplitudes.begin(), m_amplitudes.end(), 0.0);
            for (Actuator* cell : needs.m_cells)
                cell->Clear();
        }
        m_frequencies.assign(1, 0.0);
        if (frequency)
            material.GetFrequencies(perception, sampleTime, !separateTransients, HDOn, m_frequencies);

        for (Actuator* cell : needs.m_cells) {
            const int bands = cell->Characteristics().m_bands;
            // No band to fold into: this sample ends here for every remaining cell.
            if (bands <= 0)
                return;
            if (m_amplitudes.size() != static_cast<std::size_t>(bands))
                FoldBands(m_amplitudes, bands);
            if (m_frequencies.size() != static_cast<std::size_t>(bands))
                FoldBands(m_frequencies, bands);
            // Mixing into samples already there, the common case, needs no per-sample checks.
            const std::int64_t first = std::int64_t(sampleIndex) * bands;
            // With sampleIndex 3 and 2 bands the sample starts at 6 and fills 6 and 7; when the
            // fast mix does not take it, the bands are written one by one.
            if (first + bands <= std::numeric_limits<int>::max() &&
                cell->MixSamplesInside(static_cast<std::size_t>(first), static_cast<std::size_t>(bands),
                                       m_amplitudes.data(), frequency ? m_frequencies.data() : nullptr))
                continue;
            for (int b = 0; b < bands; ++b) {
                const std::int64_t at = std::int64_t(sampleIndex) * bands + b;
                // Past the int range an index only appends, as any index past the end does.
                const int index = at > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                      : static_cast<int>(at);
                cell->SetSample(index, m_amplitudes[static_cast<std::size_t>(b)], AmplitudeBuffer);
                if (frequency)
                    cell->SetSample(index, m_frequencies[static_cast<std::size_t>(b)], FrequencyBuffer);
            }
        }
    }
}

int BodyTree::RenderEvent(int materialId, int perception, Clock::TimePoint eventStart, Clock::TimePoint now,
                          const std::vector<Command>& commands, double intensity, bool playing)
{
    // Only event-render cells are kept; cells of other protocols in the selection are ignored
    // here.
    GetActuators(commands.data(), commands.size(), m_renderCells);
    GroupByProtocol(m_renderCells, m_protocolGroups);
    const CellList& cells = m_protocolGroups.Of(EventRender);
    if (cells.empty())
        return 1;

    double maxRate = 0.0;
    double maxLength = 0.0;
    std::int64_t lastStart = 0;
    std::int64_t lastEventUs = 0;
    for (Actuator* cell : cells) {
        const auto& sampleRate = cell->Characteristics().m_sampleRate;
        // A cell without a sample rate counts as 1 sample per second.
        const double rate = sampleRate ? *sampleRate : 1.0;
        maxRate = std::max(maxRate, rate);

        // Times are microseconds from each cell's own reference time, and a cell without a start
        // time counts as starting now.
        const std::int64_t nowUs = Clock::MicrosecondsBetween(cell->m_referenceTime, now);
        const std::int64_t eventUs = Clock::MicrosecondsBetween(cell->m_referenceTime, eventStart);
        const bool hadStart = cell->m_startTime.has_value();
        const std::int64_t startUs = hadStart ? *cell->m_startTime : nowUs;
        double elapsed = (static_cast<double>(nowUs) - static_cast<double>(startUs)) / kMicroseconds;
        if (elapsed < 0.0)
            elapsed = 0.0;
        int played = 0;
        // Elapsed seconds times rate gives the samples already played: 5000 us at 1000 Hz gives 5.
        if (!TruncToInt(elapsed * rate, played))
            played = std::numeric_limits<int>::max(); // more than any buffer holds

        // The played samples are erased from the cell and left is what remains.
        const int left = cell->EraseSamples(played);
        maxLength = std::max(maxLength, left / rate);
        cell->ShiftTransients(elapsed);
        // The start moves on by the played samples' duration, 5 samples at 1000 Hz adding 5000 us,
        // when the running maximum length is not 0, samples were played and the cell had a start;
        // otherwise it restarts now. The test uses the maximum over the cells so far, not this
        // cell's own length.
        if (maxLength != 0.0 && played > 0 && hadStart)
            *cell->m_startTime += SaturatedMicroseconds(played / rate * kMicroseconds);
        else
            cell->m_startTime = nowUs;
        // Only the last cell's start and event offset are kept for the sample times below.
        lastStart = *cell->m_startTime;
        lastEventUs = eventUs;
    }

    // The cells are already trimmed and restarted before this check, so a missing material still
    // changes them.
    const HMaterial* material = FindMaterial(materialId);
    if (!material || !material->GetPerception(perception))
        return 1;
    // Only vibration has sample times here; the other perceptions end as when none result.
    if (perception != Vibration)
        return -1;
    const double step = 1.0 / maxRate;
    // The span covers at least the material's vibration length.
    maxLength = std::max(maxLength, material->GetVibrationLength());
    // The last cell's start relative to the event start, in seconds, clamped at 0: a start 2000 us
    // after the event start gives 0.002.
    double start = (static_cast<double>(lastStart) - static_cast<double>(lastEventUs)) / kMicroseconds;
    if (start < 0.0)
        start = 0.0;
    CreateSampleTimes(maxRate, start, maxLength, false, false, m_eventTimes);
    if (m_eventTimes.empty())
        return -1;

    // Groups, transients and samples all use the largest rate among the cells.
    GroupByDiscretisation(cells, maxRate, m_groups);
    RenderTransientsSpan(m_groups, *material, perception, m_eventTimes.front(), m_eventTimes.back(), intensity,
                         playing);
    RenderSamples(m_groups, m_eventTimes, step, *material, perception, playing, intensity);
    return CompletedLoops(m_eventTimes.back(), PerceptionLength(*material, perception));
}

void BodyTree::CollectTransients(const HMaterial& material, int perception, double start, double duration,
                                 double intensity, std::vector<double>& records) const
{
    // Cleared first, so a missing perception or too few values leave the output empty.
    records.clear();
    const Perception* p = material.GetPerception(perception);
    if (!p)
        return;
    p->AppendTransients(start, duration, &records);
    if (records.size() < kRecord)
        return;
    // A NaN product of gains (an infinite gain times 0) scales to silence.
    double scale = material.GetGain() * intensity;
    if (scale != scale)
        scale = 0.0;
    // Only the amplitude, the second value of each record, is scaled.
    for (std::size_t r = 0; r + kRecord <= records.size(); r += kRecord)
        records[r + 1] *= scale;
}

std::vector<double> BodyTree::CollectTransients(const HMaterial& material, int perception, double start,
                                                double duration, double intensity) const
{
    std::vector<double> records;
    CollectTransients(material, perception, start, duration, intensity, records);
    return records;
}

double BodyTree::RenderTransientsStep(DiscretisationGroups& groups, const HMaterial& material, int perception,
                                      double t, double lastTime, double lastTransientTime, double intensity)
{
    double ltt = lastTransientTime;
    bool collected = false;
    // Records are collected once, at the first need group that takes transients, and every such
    // group gets the same records; with no such group the last transient time comes back
    // unshifted.
    ForEachTransientNeed(groups, [&](const CellList& cells) {
        if (!collected) {
            collected = true;
            double dt = t - lastTime;
            // The last transient time was relative to the previous frame; make it relative to this one.
            if (ltt > kNoTransientTime)
                ltt -= dt;
            if (dt <= 0.0 || AlmostEqual(dt, 0.0, kTimeTolerance))
                dt = kDefaultWindow;
            // The window spans from one frame interval before t to one after: with t = 1.0 and
            // last time 0.99 it starts at 0.99 and lasts 0.02 s.
            CollectTransients(material, perception, t - dt, 2.0 * dt, intensity, m_records);
            // Shifting by dt puts times relative to t, so a record 0.005 s into the window becomes
            // -0.005.
            for (std::size_t r = 0; r + kRecord <= m_records.size(); r += kRecord)
                m_records[r] -= dt;
            // Records at or before the last one delivered were delivered by an earlier frame.
            std::size_t drop = 0;
            // Records are dropped only from the front, while each is at or before the last
            // delivered time.
            while (drop + kRecord <= m_records.size()
                   && (m_records[drop] < ltt || AlmostEqual(m_records[drop], ltt, kTimeTolerance)))
                drop += kRecord;
            m_records.erase(m_records.begin(), m_records.begin() + static_cast<std::ptrdiff_t>(drop));
            if (m_records.size() >= kRecord) {
                for (std::size_t r = 0; r + kRecord <= m_records.size(); r += kRecord)
                    if (m_records[r] < 0.0)
                        m_records[r] = 0.0;
                // Earlier times were clamped to 0 above, so they are delivered at once and the
                // first remaining record gives the new last time.
                ltt = m_records.front();
            }
        }
        for (Actuator* cell : cells)
            cell->AddRendered(m_records, TransientBuffer, true);
    });
    return ltt;
}

void BodyTree::RenderTransientsSpan(DiscretisationGroups& groups, const HMaterial& material, int perception,
                                    double start, double end, double intensity, bool playing)
{
    bool collected = false;
    ForEachTransientNeed(groups, [&](const CellList& cells) {
        if (!collected) {
            collected = true;
            double duration = end - start;
            // Only a duration of about zero is replaced by the default window; the records are
            // then added with the playing flag passed on.
            if (AlmostEqual(duration, 0.0, kTimeTolerance))
                duration = kDefaultWindow;
            CollectTransients(material, perception, start, duration, intensity, m_records);
        }
        for (Actuator* cell : cells)
            cell->AddRendered(m_records, TransientBuffer, playing);
    });
}

}} // namespace Pellora::HapticRenderer
