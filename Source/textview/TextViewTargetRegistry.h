#pragma once
// The panel targets of text views, one made per view on first asking and held
// here; a view going (kMsgTextViewGoingAway, or its broadcaster dying) takes
// its target with it. A registry lives for the process; main thread only.

#include "foundation/BroadcastMessages.h"
#include "foundation/CListener.h"
#include "textview/CTextView.h"

#include <map>
#include <memory>

template <class Target>
class TextViewTargetRegistry : public CListener {
public:
    // The view's target, made and listened for the first time; never null.
    Target* TargetFor(CTextView* view) {
        std::unique_ptr<Target>& target = fTargets[view];
        if (!target) {
            target = std::make_unique<Target>(view);
            view->AddListener(this);
        }
        return target.get();
    }
    void ListenToMessage(CFStringRef message, TObject*, void* param) override {
        if (CFEqual(message, kMsgTextViewGoingAway)) {
            auto* view = static_cast<CTextView*>(param);
            if (fTargets.erase(view))
                view->RemoveListener(this);
        } else if (CFEqual(message, kMsgBroadcasterDied)) {
            const auto* dying = static_cast<CBroadcaster* const*>(param);
            for (auto it = fTargets.begin(); dying && it != fTargets.end(); ++it)
                if (static_cast<CBroadcaster*>(it->first) == *dying) {
                    fTargets.erase(it);
                    break;
                }
        }
    }

private:
    std::map<CTextView*, std::unique_ptr<Target>> fTargets;
};
