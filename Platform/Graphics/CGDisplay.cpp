/*
 * Keeps the process-wide list of displays and their bounds, and tells registered callbacks when it
 * changes. Changes come from Qt's screen signals or from CGDisplayApplyArrangement; both end in
 * apply, which compares the lists, announces the start, swaps the list and announces the end.
 * Queries work on a copy of the list. One mutex guards the list, the callbacks and the screen
 * identifiers, and it is released while callbacks run, so a callback may use these functions
 * itself.
 */
#include "Graphics/CGDisplay.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace {

// The function and its userInfo identify a registration together: one function registered with two
// different pointers is called twice and has to be removed twice.
struct Registration {
    CGDisplayReconfigurationCallBack callback;
    void* userInfo;
    bool operator==(const Registration&) const = default;
};

// What happened to one display. These flags go out with the end call; the begin call carries just
// the begin flag.
struct Change {
    CGDirectDisplayID display;
    CGDisplayChangeSummaryFlags endFlags;
};

class DisplayRegistry {
public:
    static DisplayRegistry& shared() {
        static DisplayRegistry* const registry = new DisplayRegistry;  // lives as long as the process
        registry->watchScreens();
        return *registry;
    }

    std::vector<CGDisplayArrangementEntry> arrangement() {
        std::lock_guard lock(fMutex);
        return fArrangement;
    }

    CGError add(Registration registration) {
        std::lock_guard lock(fMutex);
        // Registering the same pair again succeeds but keeps one entry, so a single remove is
        // enough.
        if (std::find(fCallbacks.begin(), fCallbacks.end(), registration) == fCallbacks.end())
            fCallbacks.push_back(registration);
        return kCGErrorSuccess;
    }

    CGError remove(Registration registration) {
        std::lock_guard lock(fMutex);
        auto found = std::find(fCallbacks.begin(), fCallbacks.end(), registration);
        if (found == fCallbacks.end())
            return kCGErrorIllegalArgument;
        fCallbacks.erase(found);
        return kCGErrorSuccess;
    }

    // Begin calls, the new arrangement, end calls.
    void apply(std::vector<CGDisplayArrangementEntry> next) {
        // Worked out before anyone is called, so an arrangement with the same displays and bounds
        // disturbs nobody. If display 2 moves from (100, 0) to (0, 100) beside an unmoved display
        // 1, only display 2 is announced: begin, then moved together with the shape flag.
        std::vector<Change> changes = changesTo(next);
        if (changes.empty())
            return;
        // The list is still the old one here: callbacks that query during the begin calls see the
        // bounds from before, and those in the end calls see the new ones.
        for (const Change& change : changes)
            deliver(change.display, kCGDisplayBeginConfigurationFlag);
        bool shapeChanged = false;
        {
            std::lock_guard lock(fMutex);
            // Has to be compared before the move empties next. Two displays of equal size that
            // trade places are both reported as moved, but cover the same area, so the shape flag
            // stays off.
            shapeChanged = DesktopShape(fArrangement) != DesktopShape(next);
            fArrangement = std::move(next);
        }
        const CGDisplayChangeSummaryFlags shape =
            shapeChanged ? CGDisplayChangeSummaryFlags(kCGDisplayDesktopShapeChangedFlag) : 0;
        for (const Change& change : changes)
            deliver(change.display, change.endFlags | shape);
    }

private:
    DisplayRegistry() = default;

    // The union of the displays' bounds: what the desktop covers, whichever display is where.
    static QRegion DesktopShape(const std::vector<CGDisplayArrangementEntry>& arrangement) {
        QRegion shape;
        // toAlignedRect rounds outwards to whole pixels, because QRegion holds integers: x from
        // 0.5 to 10.2 counts as 0 to 11.
        for (const auto& entry : arrangement)
            shape += QRectF(entry.bounds.origin.x, entry.bounds.origin.y, entry.bounds.size.width,
                            entry.bounds.size.height)
                         .toAlignedRect();
        return shape;
    }

    // Matches displays by identifier, not by position in the list. A new display gets the add flag
    // alone, while a known one can get the moved and mode flags together. Removed displays follow
    // after all the others.
    std::vector<Change> changesTo(const std::vector<CGDisplayArrangementEntry>& next) {
        std::lock_guard lock(fMutex);
        std::vector<Change> changes;
        for (const auto& entry : next) {
            auto old = std::find_if(fArrangement.begin(), fArrangement.end(),
                                    [&](const auto& known) { return known.display == entry.display; });
            CGDisplayChangeSummaryFlags flags = 0;
            if (old == fArrangement.end()) {
                flags = kCGDisplayAddFlag;
            } else {
                if (!CGPointEqualToPoint(old->bounds.origin, entry.bounds.origin))
                    flags |= kCGDisplayMovedFlag;
                if (!CGSizeEqualToSize(old->bounds.size, entry.bounds.size))
                    flags |= kCGDisplaySetModeFlag;
            }
            if (flags)
                changes.push_back({entry.display, flags});
        }
        for (const auto& old : fArrangement)
            if (std::none_of(next.begin(), next.end(), [&](const auto& entry) { return entry.display == old.display; }))
                changes.push_back({old.display, kCGDisplayRemoveFlag});
        return changes;
    }

    // Calls every callback registered now that is still registered when its
    // turn comes (a callback may remove others or itself).
    void deliver(CGDirectDisplayID display, CGDisplayChangeSummaryFlags flags) {
        std::vector<Registration> callbacks;
        {
            std::lock_guard lock(fMutex);
            // Callbacks may register or remove while the loop runs, which would invalidate
            // iterators into fCallbacks. One added during the round is not in this copy and is
            // first called in the next delivery.
            callbacks = fCallbacks;
        }
        for (const Registration& registration : callbacks) {
            {
                // Held for the check only. The mutex is not recursive, so calling back with it
                // locked would deadlock as soon as the callback made a query.
                std::lock_guard lock(fMutex);
                if (std::find(fCallbacks.begin(), fCallbacks.end(), registration) == fCallbacks.end())
                    continue;
            }
            registration.callback(display, flags, registration.userInfo);
        }
    }

    // --- The toolkit's screens ---------------------------------------------------

    void watchScreens() {
        // Runs on the first use of the registry and not again, even if no application was found.
        // The QGuiApplication must therefore exist before the first display call for its screens
        // to be followed.
        std::call_once(fWatchOnce, [this] {
            auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
            if (!app)
                return;
            // Built before the lock is taken, since arrangementOfScreens locks the same mutex.
            std::vector<CGDisplayArrangementEntry> first = arrangementOfScreens(nullptr);
            {
                std::lock_guard lock(fMutex);
                // Stored directly and not through apply: the screens present at the start are not
                // reported as added.
                fArrangement = std::move(first);
            }
            for (QScreen* screen : QGuiApplication::screens())
                watchGeometry(screen);
            QObject::connect(app, &QGuiApplication::screenAdded, app, [this](QScreen* screen) {
                watchGeometry(screen);
                apply(arrangementOfScreens(nullptr));
            });
            QObject::connect(app, &QGuiApplication::screenRemoved, app, [this](QScreen* screen) {
                // The departing screen is passed along to be left out, whether or not Qt still
                // lists it. Its entry is erased afterwards because a later QScreen may get the
                // same address and would inherit the identifier.
                apply(arrangementOfScreens(screen));
                std::lock_guard lock(fMutex);
                fScreenIDs.erase(screen);
            });
        });
    }

    void watchGeometry(QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, screen,
                         [this](const QRect&) { apply(arrangementOfScreens(nullptr)); });
    }

    // Call with fMutex held. Identifiers count up from 1 and are not reused: if screen 2 of two
    // leaves and returns as a new QScreen, it becomes 3.
    CGDirectDisplayID identifierOf(const QScreen* screen) {
        auto [at, added] = fScreenIDs.try_emplace(screen, fNextID);
        if (added)
            ++fNextID;
        return at->second;
    }

    // The screens (but the one going away), the primary one first, relative
    // to its top-left corner.
    std::vector<CGDisplayArrangementEntry> arrangementOfScreens(const QScreen* leaving) {
        std::vector<QScreen*> screens;
        QScreen* primary = QGuiApplication::primaryScreen();
        if (primary && primary != leaving)
            screens.push_back(primary);
        for (QScreen* screen : QGuiApplication::screens())
            if (screen != primary && screen != leaving)
                screens.push_back(screen);
        std::vector<CGDisplayArrangementEntry> entries;
        if (screens.empty())
            return entries;
        // The front screen becomes the origin: with the primary at (1920, 0), a screen at (0, 0)
        // is listed at (-1920, 0). When the primary is the one leaving, the first remaining screen
        // takes its place.
        const QPoint origin = screens.front()->geometry().topLeft();
        std::lock_guard lock(fMutex);
        for (QScreen* screen : screens) {
            QRect frame = screen->geometry().translated(-origin);
            entries.push_back({identifierOf(screen), CGRectMake(frame.x(), frame.y(), frame.width(), frame.height())});
        }
        return entries;
    }

    std::mutex fMutex;
    std::once_flag fWatchOnce;
    std::vector<CGDisplayArrangementEntry> fArrangement;
    std::vector<Registration> fCallbacks;
    std::map<const QScreen*, CGDirectDisplayID> fScreenIDs;
    CGDirectDisplayID fNextID = 1;
};

}  // namespace

CGError CGGetActiveDisplayList(uint32_t maxDisplays, CGDirectDisplayID* activeDisplays, uint32_t* displayCount) {
    if (!displayCount)
        return kCGErrorIllegalArgument;
    std::vector<CGDisplayArrangementEntry> displays = DisplayRegistry::shared().arrangement();
    // Without an array the answer is the total, for sizing one. With an array it is the number
    // written: three displays and maxDisplays 2 give 2.
    if (!activeDisplays) {
        *displayCount = static_cast<uint32_t>(displays.size());
        return kCGErrorSuccess;
    }
    uint32_t count = std::min<uint32_t>(maxDisplays, static_cast<uint32_t>(displays.size()));
    for (uint32_t i = 0; i < count; ++i)
        activeDisplays[i] = displays[i].display;
    *displayCount = count;
    return kCGErrorSuccess;
}

CGDirectDisplayID CGMainDisplayID() {
    std::vector<CGDisplayArrangementEntry> displays = DisplayRegistry::shared().arrangement();
    // The main display is simply the first entry: the primary screen in lists built from Qt, or
    // the first one passed to CGDisplayApplyArrangement.
    return displays.empty() ? kCGNullDirectDisplay : displays.front().display;
}

CGRect CGDisplayBounds(CGDirectDisplayID display) {
    for (const auto& entry : DisplayRegistry::shared().arrangement())
        if (entry.display == display)
            return entry.bounds;
    // An unknown identifier, such as that of a removed display, has empty bounds and not an error.
    return CGRectZero;
}

CGError CGDisplayRegisterReconfigurationCallback(CGDisplayReconfigurationCallBack callback, void* userInfo) {
    if (!callback)
        return kCGErrorIllegalArgument;
    return DisplayRegistry::shared().add({callback, userInfo});
}

CGError CGDisplayRemoveReconfigurationCallback(CGDisplayReconfigurationCallBack callback, void* userInfo) {
    if (!callback)
        return kCGErrorIllegalArgument;
    return DisplayRegistry::shared().remove({callback, userInfo});
}

CGError CGDisplayApplyArrangement(const CGDisplayArrangementEntry* displays, uint32_t count) {
    if (count && !displays)
        return kCGErrorIllegalArgument;
    std::set<CGDirectDisplayID> seen;
    // The whole input is checked before anything is applied, so a null or repeated identifier
    // leaves the list alone and calls nobody. A count of 0 is valid and removes every display.
    for (uint32_t i = 0; i < count; ++i)
        if (displays[i].display == kCGNullDirectDisplay || !seen.insert(displays[i].display).second)
            return kCGErrorIllegalArgument;
    // The callbacks run on the calling thread and have finished when this returns.
    DisplayRegistry::shared().apply({displays, displays + count});
    return kCGErrorSuccess;
}
