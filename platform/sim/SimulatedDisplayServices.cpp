/*
 * Keeps the simulated desktop's plugged displays in one list guarded by `mutex_` and answers every
 * display-services query from it, in plug order, with the first entry as the primary display.
 * `plug` and `unplug` change the list under the lock, collect the (display, flags) pairs to
 * report, and only after releasing the lock pass them to `announce`. `announce` queues the
 * registered callbacks on `reconfigurationQueue_`. Each entry keeps a calibrated table and a
 * current one: `setTransferTable` writes the current table and `restoreColorSyncSettings` copies
 * the calibrated one back. `knownIDs_` maps identities to the IDs they were given, so a replugged
 * display gets its old ID back.
 */
#include "platform/sim/SimulatedDisplayServices.hpp"

#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/DisplayIdentity.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace platform::sim {

using displays::DisplayError;
using displays::DisplayID;
namespace Flags = displays::ReconfigurationFlags;

namespace {

// Each display gets its own calibration: a power curve whose exponent depends on the display
// and differs slightly per channel, so no display shares a linear ramp, and the same display
// comes back with the same table.
GammaRamp calibrationFor(const DisplayIdentity& identity) {
    GammaRamp ramp;
    // The exponent depends only on the identity's calibration seed, so replugging the same
    // identity rebuilds an identical table.
    const double base = 0.82 + 0.11 * identity.calibrationSeed(); // below 1 in every channel
    // Green and blue run 0.03 and 0.06 above red, so the three channels of one display always
    // differ from each other.
    const double exponents[3] = {base, base + 0.03, base + 0.06};
    std::vector<float>* channels[3] = {&ramp.red, &ramp.green, &ramp.blue};
    for (int c = 0; c < 3; ++c) {
        // Every channel holds exactly kGammaTableCapacity samples; getTransferTable later clamps
        // reads to this count.
        channels[c]->resize(displays::kGammaTableCapacity);
        for (uint32_t i = 0; i < displays::kGammaTableCapacity; ++i) {
            // x runs from 0 at the first sample to 1 at the last, so every curve starts at 0 and
            // ends at 1 whatever its exponent. With an exponent below 1, a midpoint such as x =
            // 0.5 maps above 0.5, which is why the table is never a linear ramp.
            const double x = static_cast<double>(i) / (displays::kGammaTableCapacity - 1);
            (*channels[c])[i] = static_cast<float>(std::pow(x, exponents[c]));
        }
    }
    ramp.samples = displays::kGammaTableCapacity;
    return ramp;
}

bool validSide(double side) {
    // Both sides must be finite and lie between 1 and kMaxDisplaySide.
    return std::isfinite(side) && side >= 1 && side <= kMaxDisplaySide;
}

bool validCoordinate(double value) {
    // Allows a coordinate on either side of the origin as far as kMaxDisplays displays of the
    // largest side laid in a row.
    return std::isfinite(value) && std::fabs(value) <= kMaxDisplaySide * kMaxDisplays;
}

} // namespace

SimulatedDisplayServices::SimulatedDisplayServices() = default;

// Linear scan over the plugged entries; an ID that is not plugged gives null.
const SimulatedDisplayServices::Entry* SimulatedDisplayServices::find(DisplayID id) const {
    for (const auto& entry : entries_) {
        if (entry.spec.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

SimulatedDisplayServices::Entry* SimulatedDisplayServices::find(DisplayID id) {
    // Forwards to the const lookup so both overloads share one search.
    return const_cast<Entry*>(std::as_const(*this).find(id));
}

// Shared body of the three list queries: the count is reset first, so an injected error always
// reports zero displays. IDs go out in plug order. Any display that passes `keep` after `out` is
// full is dropped without error, so `count` never exceeds `out.size()`.
DisplayError SimulatedDisplayServices::list(Query query, std::span<DisplayID> out, uint32_t& count,
                                            const std::function<bool(const Entry&)>& keep) {
    std::lock_guard lock(mutex_);
    count = 0;
    if (auto error = errors_.find(query); error != errors_.end()) {
        return error->second;
    }
    for (const auto& entry : entries_) {
        // The size test comes first, so `keep` is no longer called once `out` is full.
        if (count < out.size() && keep(entry)) {
            out[count++] = *entry.spec.id;
        }
    }
    return DisplayError::success;
}

DisplayError SimulatedDisplayServices::onlineDisplayList(std::span<DisplayID> out,
                                                         uint32_t& count) {
    // Every plugged display counts as online, active or not.
    return list(Query::online, out, count, [](const Entry&) { return true; });
}

DisplayError SimulatedDisplayServices::activeDisplayList(std::span<DisplayID> out,
                                                         uint32_t& count) {
    return list(Query::active, out, count, [](const Entry& e) { return e.spec.active; });
}

DisplayError SimulatedDisplayServices::displaysWithPoint(Point point, std::span<DisplayID> out,
                                                         uint32_t& count) {
    // The point is tested against the unflipped frame, in the same coordinates as the displays'
    // positions; entryUnderPointer instead flips frames to match the bottom-left pointer.
    return list(Query::displaysWithPoint, out, count, [point](const Entry& e) {
        // Dereferencing the position is sound because plug resolves one for every entry it stores.
        const Rect frame{*e.spec.position, e.spec.size};
        return e.spec.active && mouseInRect(point, frame, true);
    });
}

// Reads one field under the lock. `absent` is what an unknown ID answers, so callers cannot tell
// an unplugged display from one whose field holds that same value.
template <class T, class Read>
T SimulatedDisplayServices::property(DisplayID id, T absent, Read read) const {
    std::lock_guard lock(mutex_);
    const auto* e = find(id);
    return e ? read(e->spec) : absent;
}

uint32_t SimulatedDisplayServices::isBuiltin(DisplayID id) {
    return property(id, 0u, [](const DisplaySetup& s) { return s.builtin ? 1u : 0u; });
}

uint32_t SimulatedDisplayServices::vendorNumber(DisplayID id) {
    return property(id, 0u, [](const DisplaySetup& s) { return s.vendor; });
}

uint32_t SimulatedDisplayServices::serialNumber(DisplayID id) {
    return property(id, 0u, [](const DisplaySetup& s) { return s.serial; });
}

int32_t SimulatedDisplayServices::isInMirrorSet(DisplayID id) {
    return property(id, 0, [](const DisplaySetup& s) { return s.mirrorSet; });
}

DisplayID SimulatedDisplayServices::mirrorsDisplay(DisplayID id) {
    return property(id, DisplayID{0}, [](const DisplaySetup& s) { return s.mirrorsDisplay; });
}

std::optional<std::string> SimulatedDisplayServices::uuid(DisplayID id) {
    return property(id, std::optional<std::string>{}, [](const DisplaySetup& s) { return s.uuid; });
}

Rect SimulatedDisplayServices::bounds(DisplayID id) {
    return property(id, Rect{}, [](const DisplaySetup& s) { return Rect{*s.position, s.size}; });
}

// The sample count is zeroed first, so an unknown ID or a display with no readable table reports
// zero samples.
DisplayError SimulatedDisplayServices::getTransferTable(DisplayID id, uint32_t capacity, float* red,
                                                        float* green, float* blue,
                                                        uint32_t& sampleCount) {
    std::lock_guard lock(mutex_);
    sampleCount = 0;
    const auto* e = find(id);
    if (!e) {
        return DisplayError::illegalArgument;
    }
    if (!e->spec.gammaReadable) {
        return DisplayError::success; // such a display answers, with no table
    }
    // Copies the smaller of the caller's capacity and the table's length. For example, a capacity
    // of 256 against a longer table yields its first 256 samples. Each of the three buffers must
    // hold at least `capacity` floats.
    const uint32_t n = std::min(capacity, e->current.samples);
    std::copy_n(e->current.red.begin(), n, red);
    std::copy_n(e->current.green.begin(), n, green);
    std::copy_n(e->current.blue.begin(), n, blue);
    sampleCount = n;
    return DisplayError::success;
}

DisplayError SimulatedDisplayServices::setTransferTable(DisplayID id, uint32_t sampleCount,
                                                        const float* red, const float* green,
                                                        const float* blue) {
    std::lock_guard lock(mutex_);
    auto* e = find(id);
    if (!e) {
        return DisplayError::illegalArgument;
    }
    // An oversized count is refused before anything is written, so the current table stays as it
    // was.
    if (sampleCount > displays::kGammaTableCapacity) {
        return DisplayError::rangeCheck;
    }
    // Reads exactly sampleCount floats from each pointer; a count of zero leaves an empty table.
    e->current.red.assign(red, red + sampleCount);
    e->current.green.assign(green, green + sampleCount);
    e->current.blue.assign(blue, blue + sampleCount);
    e->current.samples = sampleCount;
    // Counts every successful write, including one that repeats the current table.
    // restoreColorSyncSettings does not reset this count.
    ++e->writes;
    return DisplayError::success;
}

void SimulatedDisplayServices::restoreColorSyncSettings() {
    std::lock_guard lock(mutex_);
    for (auto& entry : entries_) {
        // Afterwards, isCalibrated is true for every plugged display.
        entry.current = entry.calibrated;
    }
}

std::optional<Point> SimulatedDisplayServices::cursorLocation() {
    std::lock_guard lock(mutex_);
    if (cursorFails_) {
        return std::nullopt;
    }
    // With no display plugged, the flip axis is 0. The stored bottom-left pointer is flipped
    // against the primary height into the top-left coordinates that callers of cursorLocation
    // receive.
    const double primary = entries_.empty() ? 0 : entries_.front().spec.size.height;
    return flipped(pointer_, primary);
}

displays::DisplayServices::CallbackToken
SimulatedDisplayServices::registerReconfigurationCallback(ReconfigurationCallback callback) {
    std::lock_guard lock(mutex_);
    // Tokens count up from 1 and are never reused.
    const auto token = nextToken_++;
    // Held by shared_ptr, so a snapshot taken by announce keeps the callback alive after it is
    // removed.
    callbacks_[token] = std::make_shared<ReconfigurationCallback>(std::move(callback));
    return token;
}

void SimulatedDisplayServices::removeReconfigurationCallback(CallbackToken token) {
    std::lock_guard lock(mutex_);
    // Affects only later announcements; a snapshot that is already queued still calls the removed
    // callback.
    callbacks_.erase(token);
}

// Runs every registered callback for every (display, flags) pair, in order, on the
// reconfiguration thread. The state has already changed when they run.
void SimulatedDisplayServices::announce(std::vector<std::pair<DisplayID, uint32_t>> calls) {
    // Callbacks are copied out under the lock and run without it, so a callback can call the query
    // methods, which take the same mutex.
    std::vector<std::shared_ptr<ReconfigurationCallback>> callbacks;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [token, callback] : callbacks_) {
            callbacks.push_back(callback);
        }
    }
    // With no callbacks registered, nothing is queued. afterAnnouncements and awaitAnnouncements
    // queue their own work and do not depend on this.
    if (callbacks.empty()) {
        return;
    }
    // Every callback sees each pair before the next pair is delivered. Because the state changed
    // before queuing, a callback may already see changes from a later plug or unplug.
    reconfigurationQueue_.async([calls = std::move(calls), callbacks = std::move(callbacks)] {
        for (const auto& [id, flags] : calls) {
            for (const auto& callback : callbacks) {
                (*callback)(id, flags);
            }
        }
    });
}

void SimulatedDisplayServices::afterAnnouncements(std::chrono::milliseconds settle,
                                                  std::function<void()> done) {
    // The main-thread timer starts only when this block runs on the reconfiguration queue, after
    // the announcements queued before it.
    reconfigurationQueue_.async([settle, done = std::move(done)]() mutable {
        runtime::MainExecutor::shared().scheduleAfter(settle, std::move(done));
    });
}

void SimulatedDisplayServices::awaitAnnouncements() {
    // An empty synchronous block returns only after earlier work on the queue has been taken off
    // it, provided the queue runs its work in order.
    reconfigurationQueue_.sync([] {});
}

// Refuses, before anything changes, what no display can be.
void SimulatedDisplayServices::check(const DisplaySetup& spec) const {
    // Runs under the lock, before plug changes anything; a throw here leaves the desktop
    // untouched.
    if (entries_.size() >= kMaxDisplays) {
        throw std::invalid_argument("the desktop takes at most " + std::to_string(kMaxDisplays) +
                                    " displays");
    }
    if (!validSide(spec.size.width) || !validSide(spec.size.height)) {
        throw std::invalid_argument("a display is 1 to " +
                                    std::to_string(static_cast<int>(kMaxDisplaySide)) +
                                    " points wide and high");
    }
    if (spec.position &&
        !(validCoordinate(spec.position->x) && validCoordinate(spec.position->y))) {
        throw std::invalid_argument("a display's position is out of range");
    }
    if (spec.name.size() > kMaxDisplayNameLength) {
        throw std::invalid_argument("a display's name is at most " +
                                    std::to_string(kMaxDisplayNameLength) + " bytes");
    }
}

// The first instance number no plugged display of the same identity has.
int SimulatedDisplayServices::instanceFor(const DisplaySetup& spec) const {
    // Finds the smallest instance number from 1 up whose identity key no plugged display holds.
    // For example, with two identical displays holding 1 and 2, unplugging the first lets the next
    // identical one take 1, and with it the first one's remembered ID.
    int instance = 1;
    const auto taken = [&](int n) {
        const auto key = DisplayIdentity(spec, n).key();
        return std::any_of(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.identity == key; });
    };
    while (taken(instance)) {
        ++instance;
    }
    return instance;
}

// The ID the display had before, else the one its identity asks for; the next free one when
// that is taken. IDs other unplugged displays had stay theirs while any other is free.
DisplayID SimulatedDisplayServices::idFor(const DisplaySetup& spec,
                                          const DisplayIdentity& identity) const {
    // An explicit ID is kept unless it is 0 or already plugged, in which case it is bumped upward.
    // For example, asking for 5 with 5 and 6 plugged gives 7. This path ignores reservations.
    if (spec.id) {
        DisplayID id = *spec.id;
        while (id == 0 || find(id)) {
            ++id;
        }
        return id;
    }
    const auto known = knownIDs_.find(identity.key());
    // A remembered ID wins over the one the identity prefers.
    const DisplayID wanted = known != knownIDs_.end() ? known->second : identity.preferredID();
    const auto reservedForAnother = [&](DisplayID id) {
        return std::any_of(knownIDs_.begin(), knownIDs_.end(), [&](const auto& k) {
            return k.second == id && k.first != identity.key();
        });
    };
    // The first pass skips IDs remembered for other identities. The second pass accepts them, but
    // only when every nearby ID is plugged or reserved.
    for (bool honourReservations : {true, false}) {
        DisplayID id = wanted;
        // The number of candidates exceeds the remembered IDs plus the plugged ones, so the first
        // pass always finds a free ID within the bound.
        for (size_t tries = 0; tries <= kMaxKnownDisplays + kMaxDisplays; ++tries) {
            if (id != 0 && !find(id) && !(honourReservations && reservedForAnother(id))) {
                return id;
            }
            // Wraps from UINT32_MAX to 1, never producing 0.
            id = id == UINT32_MAX ? 1 : id + 1;
        }
    }
    throw std::logic_error("no free display ID"); // cannot happen with at most 64 plugged
}

void SimulatedDisplayServices::remember(const std::string& identity, DisplayID id) {
    // When the table is full, identities whose ID no plugged display currently holds are dropped
    // before the new one is recorded.
    if (knownIDs_.size() >= kMaxKnownDisplays) {
        std::erase_if(knownIDs_, [this](const auto& k) { return !find(k.second); });
    }
    knownIDs_[identity] = id;
}

DisplayID SimulatedDisplayServices::plug(DisplaySetup spec) {
    std::vector<std::pair<DisplayID, uint32_t>> calls;
    DisplayID id = 0;
    {
        std::lock_guard lock(mutex_);
        // Validation, instance and ID choice, and the self-mirror test all come before `remember`
        // and the push, so a throw changes no state.
        check(spec);
        const DisplayIdentity identity(spec, instanceFor(spec));
        id = idFor(spec, identity);
        // Tested only here, because the display's own ID is unknown until idFor has chosen it.
        if (spec.mirrorsDisplay == id) {
            throw std::invalid_argument("a display cannot mirror itself");
        }
        remember(identity.key(), id);
        spec.id = id;
        // Mirroring a plugged display takes that display's position and size, overriding the spec.
        // An unknown mirrored ID, 0 included, falls through to the normal placement.
        if (const Entry* mirrored = find(spec.mirrorsDisplay)) {
            spec.position = mirrored->spec.position;
            spec.size = mirrored->spec.size;
        } else if (!spec.position) {
            // An unpositioned display is placed at y 0 beyond the rightmost edge. For example,
            // with displays at x 0 (1440 wide) and x 1440 (1920 wide), the new one lands at x
            // 3360. The first display lands at the origin.
            double right = 0;
            for (const auto& entry : entries_) {
                right = std::max(right, entry.spec.position->x + entry.spec.size.width);
            }
            spec.position = Point{right, 0};
        }
        // A display that has a UUID but was given none gets its identity's UUID; a display without
        // one loses any UUID the spec carried.
        if (spec.hasUUID && !spec.uuid) {
            spec.uuid = identity.uuid();
        } else if (!spec.hasUUID) {
            spec.uuid.reset();
        }
        // Order of announcements: beginConfiguration for every display already plugged and for the
        // new one, then the new display's added flags, then desktopShapeChanged for each of the
        // others.
        for (const auto& entry : entries_) {
            calls.emplace_back(*entry.spec.id, Flags::beginConfiguration);
        }
        calls.emplace_back(id, Flags::beginConfiguration);
        // The current table starts as a copy of the calibration, and the write count starts at
        // zero.
        Entry entry{spec, identity.key(), calibrationFor(identity), {}, 0};
        entry.current = entry.calibrated;
        entries_.push_back(std::move(entry));
        // If the pointer is on no active screen, it moves to the middle of the primary display.
        keepPointerOnAScreen();
        calls.emplace_back(id,
                           Flags::added | Flags::enabled | Flags::desktopShapeChanged |
                               (spec.mirrorSet != 0 && spec.mirrorSet != -1 ? Flags::mirrored : 0));
        for (const auto& e : entries_) {
            if (e.spec.id != id) {
                calls.emplace_back(*e.spec.id, Flags::desktopShapeChanged);
            }
        }
    }
    announce(std::move(calls));
    return id;
}

bool SimulatedDisplayServices::unplug(DisplayID id) {
    std::vector<std::pair<DisplayID, uint32_t>> calls;
    {
        std::lock_guard lock(mutex_);
        if (!find(id)) {
            // An unknown ID announces nothing.
            return false;
        }
        // beginConfiguration goes to every display, including the one being removed, before it
        // disappears.
        for (const auto& entry : entries_) {
            calls.emplace_back(*entry.spec.id, Flags::beginConfiguration);
        }
        std::erase_if(entries_, [id](const Entry& e) { return e.spec.id == id; });
        for (auto& entry : entries_) {
            if (entry.spec.mirrorsDisplay == id) { // nothing left to mirror: it stands alone
                entry.spec.mirrorsDisplay = 0;
                entry.spec.mirrorSet = 0;
            }
        }
        // The remembered ID in knownIDs_ is kept, so the ID stays reserved for this identity's
        // return.
        keepPointerOnAScreen();
        // The removed display is announced after it is gone, so queries about it from a callback
        // get the absent values.
        calls.emplace_back(id, Flags::removed | Flags::disabled | Flags::desktopShapeChanged);
        for (const auto& e : entries_) {
            calls.emplace_back(*e.spec.id, Flags::desktopShapeChanged);
        }
    }
    announce(std::move(calls));
    return true;
}

void SimulatedDisplayServices::setPointer(Point bottomLeft) {
    std::lock_guard lock(mutex_);
    // Not clamped: the pointer may be left on no screen until the next plug or unplug.
    pointer_ = bottomLeft;
}

Point SimulatedDisplayServices::pointer() const {
    std::lock_guard lock(mutex_);
    return pointer_;
}

// The caller holds the lock. Returns the first active display in plug order whose flipped frame
// holds the pointer.
const SimulatedDisplayServices::Entry* SimulatedDisplayServices::entryUnderPointer() const {
    const double primary = entries_.empty() ? 0 : entries_.front().spec.size.height;
    for (const auto& entry : entries_) {
        const Rect frame = flipped(Rect{*entry.spec.position, entry.spec.size}, primary);
        if (entry.spec.active && mouseInRect(pointer_, frame, false)) {
            return &entry;
        }
    }
    return nullptr;
}

std::optional<DisplayID> SimulatedDisplayServices::screenUnderPointer() const {
    std::lock_guard lock(mutex_);
    const auto* entry = entryUnderPointer();
    return entry ? entry->spec.id : std::nullopt;
}

void SimulatedDisplayServices::keepPointerOnAScreen() {
    // With no display plugged, the pointer stays where it is.
    if (entries_.empty() || entryUnderPointer()) {
        return;
    }
    const auto& primary = entries_.front().spec;
    const Rect frame = flipped(Rect{*primary.position, primary.size}, primary.size.height);
    pointer_ = {frame.midX(), frame.midY()};
}

void SimulatedDisplayServices::injectError(Query query, std::optional<DisplayError> error) {
    std::lock_guard lock(mutex_);
    // Passing no error clears the injected one for that query.
    if (error) {
        errors_[query] = *error;
    } else {
        errors_.erase(query);
    }
}

void SimulatedDisplayServices::setCursorLocationFails(bool fails) {
    std::lock_guard lock(mutex_);
    cursorFails_ = fails;
}

std::vector<DisplaySetup> SimulatedDisplayServices::displays() const {
    std::lock_guard lock(mutex_);
    std::vector<DisplaySetup> result;
    for (const auto& entry : entries_) {
        // Copies, in plug order, with IDs and positions already resolved by plug.
        result.push_back(entry.spec);
    }
    return result;
}

std::optional<DisplaySetup> SimulatedDisplayServices::display(DisplayID id) const {
    return property(id, std::optional<DisplaySetup>{}, [](const DisplaySetup& s) { return s; });
}

std::optional<GammaRamp> SimulatedDisplayServices::currentTable(DisplayID id) const {
    std::lock_guard lock(mutex_);
    const auto* e = find(id);
    return e ? std::optional(e->current) : std::nullopt;
}

std::optional<GammaRamp> SimulatedDisplayServices::calibratedTable(DisplayID id) const {
    std::lock_guard lock(mutex_);
    const auto* e = find(id);
    return e ? std::optional(e->calibrated) : std::nullopt;
}

bool SimulatedDisplayServices::isCalibrated(DisplayID id) const {
    std::lock_guard lock(mutex_);
    const auto* e = find(id);
    // False for an unknown ID. Equality compares all three channels and the sample count.
    return e && e->current == e->calibrated;
}

size_t SimulatedDisplayServices::gammaWrites(DisplayID id) const {
    std::lock_guard lock(mutex_);
    const auto* e = find(id);
    return e ? e->writes : 0;
}

std::string SimulatedDisplayServices::localizedName(DisplayID id) const {
    return property(id, std::string(), [](const DisplaySetup& s) { return s.name; });
}

double SimulatedDisplayServices::primaryHeight() const {
    std::lock_guard lock(mutex_);
    // The primary is whichever entry was plugged first. Unplugging it makes the next plugged
    // display primary and moves the flip axis.
    return entries_.empty() ? 0 : entries_.front().spec.size.height;
}

} // namespace platform::sim
